// The one document a host may show, and the rules that keep the web view on
// it: which navigations may start, whose messages count, which completions
// belong to the current document. Plain decisions; the COM handlers only read
// the event's values and apply the answer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

inline constexpr std::string_view kBlankURI = "about:blank";

struct localDocument {
  // NavigateToString was submitted and its document has not been seen in a
  // navigation yet.
  bool pending = false;
  // The URI under which WebView2 shows the submitted document, learned from the
  // first navigation after the submission; empty until then.
  std::string dataURI;
  // The last navigation the guard allowed; 0 is none.
  std::uint64_t navigationID = 0;
};

// A new document is on its way: the next HTML data navigation is taken for it.
void armDocument(localDocument& doc);

// Whether a navigation to uri may start. While a document is pending, the
// first HTML data URI ("data:text/html," or "data:text/html;" in any letter
// case) is learned as the document and ends the pending state. about:blank and
// the learned document itself (a reload) are always allowed.
bool allowNavigation(localDocument& doc, std::string_view uri);

// The guard as a whole: nothing is allowed on a closed host or when the URI
// could not be read.
bool guardAllows(bool closed, localDocument& doc, const std::optional<std::string>& uri);

// The trace line of an allowed navigation.
std::string allowedNavigationTrace(std::string_view uri, std::uint64_t id);

// A page message counts only from about:blank or the learned document.
bool messageSourceAccepted(const localDocument& doc, std::string_view source);

// A completion belongs to the current document unless its id was read and
// differs from the last allowed navigation's. An unreadable id passes.
bool completionCurrent(const localDocument& doc, std::optional<std::uint64_t> id);

}  // namespace qv
