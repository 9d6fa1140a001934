// The page's side of the web interface as the lifecycle sees it: the document
// to load, where the host's message and key callbacks go (the page actions and
// their queue), and the state publication. The lifecycle starts, stops and
// hands over; what the page shows and asks for lives behind this seam.
#pragma once

#include <string>

namespace qv {

class webPage {
 public:
  virtual ~webPage() = default;

  // The HTML document NavigateToString loads.
  virtual std::string html() = 0;
  // MessageCallback of the host: runs inside a WebView2 event, so it may only
  // queue the action and post msgWebAction.
  virtual void message(const std::string& text) = 0;
  // AcceleratorKeyCallback: true when the key was handled for the page.
  virtual bool key(unsigned virtualKey) = 0;
  // Sends the current state when it changed (publishWebUI).
  virtual void publish() = 0;
  // Forgets the last state sent, so the next page gets the whole state.
  virtual void forgetPublished() = 0;
};

}  // namespace qv
