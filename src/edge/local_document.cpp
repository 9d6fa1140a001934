/*
 * Tracks one submitted document through its life. armDocument forgets the previous one,
 * guardAllows passes each navigation to allowNavigation, which learns the new URI, and messages
 * are then matched against that URI. navigationID is cleared here and otherwise only compared.
 */
#include "edge/local_document.h"

#include "base/text.h"

namespace qv {

namespace {

// Folds ASCII letters of the text only, so the prefix must already be lower case.
bool startsWithFolded(std::string_view text, std::string_view lowerPrefix) {
  if (text.size() < lowerPrefix.size()) return false;
  for (std::size_t i = 0; i < lowerPrefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lowerPrefix[i]) return false;
  }
  return true;
}

}  // namespace

void armDocument(localDocument& doc) {
  doc.pending = true;
  // Until a new URI is learned, the previous document can neither reload nor have its messages
  // accepted.
  doc.dataURI.clear();
  doc.navigationID = 0;
}

bool allowNavigation(localDocument& doc, std::string_view uri) {
  if (uri == kBlankURI) return true;
  // The empty test matters because dataURI is empty before learning and would equal an empty uri.
  if (!uri.empty() && uri == doc.dataURI) return true;
  if (!doc.pending) return false;
  if (!startsWithFolded(uri, "data:text/html,") && !startsWithFolded(uri, "data:text/html;")) return false;
  // Reached only by a matching URI: a refused navigation leaves the document pending. The next
  // different data URI is then refused.
  doc.pending = false;
  doc.dataURI = std::string(uri);
  return true;
}

bool guardAllows(bool closed, localDocument& doc, const std::optional<std::string>& uri) {
  // The closed test comes before allowNavigation because that call can change doc.
  return uri.has_value() && !closed && allowNavigation(doc, *uri);
}

std::string allowedNavigationTrace(std::string_view uri, std::uint64_t id) {
  const unsigned long long n = id;
  return uri == kBlankURI ? stringPrintf("WebView2 allowed embedded about:blank navigation %llu", n)
                          : stringPrintf("WebView2 allowed embedded HTML data navigation %llu", n);
}

bool messageSourceAccepted(const localDocument& doc, std::string_view source) {
  return source == kBlankURI || (!doc.dataURI.empty() && source == doc.dataURI);
}

bool completionCurrent(const localDocument& doc, std::optional<std::uint64_t> id) {
  // With navigationID 7, id 7 and an unread id pass and 8 does not; with 0, any id passes.
  return !(doc.navigationID != 0 && id.has_value() && *id != doc.navigationID);
}

}  // namespace qv
