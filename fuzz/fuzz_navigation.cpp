// Any sequence of URIs through the navigation guard (one per line; a line
// "!arm" submits a new document): once a document is learned nothing but it
// and about:blank may load, and only its messages count.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "edge/local_document.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  qv::localDocument doc;
  while (true) {
    const std::size_t cut = rest.find('\n');
    const std::string_view uri = rest.substr(0, cut);
    if (uri == "!arm") {
      qv::armDocument(doc);
    } else {
      const qv::localDocument before = doc;
      const bool allowed = qv::allowNavigation(doc, uri);
      const bool known = uri == qv::kBlankURI || (!before.dataURI.empty() && uri == before.dataURI);
      // Only a pending document can be learned, and only from an HTML data URI.
      if (allowed && !known) {
        if (!before.pending || doc.pending || doc.dataURI != uri) std::abort();
        std::string head(uri.substr(0, 15));
        for (char& c : head) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        if (head != "data:text/html," && head != "data:text/html;") std::abort();
      }
      if (!allowed && (doc.pending != before.pending || doc.dataURI != before.dataURI)) std::abort();
      if (known && !allowed) std::abort();
      if (qv::messageSourceAccepted(doc, uri) != (uri == qv::kBlankURI || (!doc.dataURI.empty() && uri == doc.dataURI))) {
        std::abort();
      }
    }
    if (cut == std::string_view::npos) break;
    rest.remove_prefix(cut + 1);
  }
  return 0;
}
