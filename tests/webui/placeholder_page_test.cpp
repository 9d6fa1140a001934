/*
 * Tests the page shown in the real one's place, through its HTML and the queue behind its one
 * accepted action. Text given to message() is checked first, and an accepted "ready" is queued and
 * msgWebAction posted to the poster. handleActions() then empties the queue and runs the callback
 * given to the constructor once for each entry.
 */
#include "webui/placeholder_page.h"

#include <gtest/gtest.h>

#include "shell/messages.h"

namespace qv {
namespace {

struct Poster final : uiPoster {
  std::vector<unsigned> posted;
  void post(unsigned message) override { posted.push_back(message); }
};

TEST(PlaceholderPage, SaysReadyThroughTheWebViewBridge) {
  Poster poster;
  placeholderPage page(poster, {});
  const std::string html = page.html();
  EXPECT_TRUE(html.starts_with("<!doctype html>"));
  EXPECT_NE(html.find(R"(view.postMessage(JSON.stringify({action: "ready"})))"), std::string::npos);
  EXPECT_NE(html.find("window.quarvelinReady = ready"), std::string::npos);
  EXPECT_NE(html.find("setInterval"), std::string::npos);
}

TEST(PlaceholderPage, QueuesReadyAndNothingElse) {
  Poster poster;
  int live = 0;
  placeholderPage page(poster, [&] { ++live; });
  // In turn: another action, bare text, an array, a number as the action, and an object left
  // unclosed.
  for (const std::string& text : {std::string(R"({"action":"tab","value":"2"})"), std::string("ready"),
                                  std::string(R"(["ready"])"), std::string(R"({"action":1})"),
                                  std::string("{\"action\":\"ready\"") }) {
    page.message(text);
  }
  EXPECT_TRUE(poster.posted.empty());
  page.message(R"({"ACTION":"ready","extra":true})");
  EXPECT_EQ(poster.posted, std::vector<unsigned>{msgWebAction});
  page.handleActions();
  EXPECT_EQ(live, 1);
  EXPECT_EQ(page.queued(), 0u);
}

TEST(PlaceholderPage, LongMessagesAndAFullQueueAreDropped) {
  Poster poster;
  int live = 0;
  placeholderPage page(poster, [&] { ++live; });
  std::string atLimit = R"({"action":"ready","pad":")";
  // The 2 is the closing quote and brace. The space added below makes 4097 bytes of still valid
  // JSON, so only the length can refuse it.
  atLimit += std::string(4096 - atLimit.size() - 2, 'x') + "\"}";
  ASSERT_EQ(atLimit.size(), 4096u);
  page.message(atLimit + " ");
  EXPECT_EQ(page.queued(), 0u);
  page.message(atLimit);
  EXPECT_EQ(page.queued(), 1u);
  // One is queued already, so 15 of these fit and the last is dropped without a post.
  for (int i = 0; i < 16; ++i) page.message(R"({"action":"ready"})");
  EXPECT_EQ(page.queued(), 16u);
  EXPECT_EQ(poster.posted.size(), 16u);
  page.handleActions();
  EXPECT_EQ(live, 16);
}

}  // namespace
}  // namespace qv
