/*
 * Checks which navigations the embedded page may make, on a plain record of its state. Arming
 * clears the record and sets pending; the first HTML data URI allowed after that is stored and
 * ends pending, and from then on only that exact text and about:blank pass. Messages are judged by
 * the stored URI and completions by the stored navigation id, so a message from the page is
 * accepted only after its navigation was.
 */
#include "edge/local_document.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// The prefix is in mixed case: it is recognised whatever its case, but stored and compared exactly
// as it stands.
constexpr const char* kDocument = "DATA:Text/HTML;Charset=UTF-8;BASE64,PCFkb2N0eXBlIGh0bWw+";

// Starts from the leftovers of an earlier document, so a field that arming failed to clear would
// show.
localDocument armed() {
  localDocument doc;
  doc.navigationID = 7;
  doc.dataURI = "data:text/html,old";
  armDocument(doc);
  return doc;
}

TEST(AllowNavigation, ArmingForgetsTheOldDocument) {
  const localDocument doc = armed();
  EXPECT_TRUE(doc.pending);
  EXPECT_EQ(doc.dataURI, "");
  EXPECT_EQ(doc.navigationID, 0u);
}

TEST(AllowNavigation, LearnsTheFirstHtmlDataUriInItsOwnLetterCase) {
  localDocument doc = armed();
  EXPECT_TRUE(allowNavigation(doc, kDocument));
  EXPECT_FALSE(doc.pending);
  EXPECT_EQ(doc.dataURI, kDocument);
  // A reload of the same document.
  EXPECT_TRUE(allowNavigation(doc, kDocument));
  // Nothing else once it is known.
  EXPECT_FALSE(allowNavigation(doc, "data:text/html,<p>other</p>"));
  EXPECT_FALSE(allowNavigation(doc, "https://192.168.1.10/"));
  EXPECT_FALSE(allowNavigation(doc, "data:text/html;charset=utf-8;base64,PCFkb2N0eXBlIGh0bWw+"));  // case differs
  EXPECT_TRUE(allowNavigation(doc, "about:blank"));
  // Neither the refusals nor about:blank touched the stored URI.
  EXPECT_EQ(doc.dataURI, kDocument);
}

TEST(AllowNavigation, WhatAPendingDocumentMayBe) {
  struct row {
    const char* uri;
    bool allowed;
  };
  // A pending document is known by its prefix: data:text/html in any letter case, followed at once
  // by a comma or semicolon. So data:text/htmlx fails, and a leading blank fails because nothing
  // is trimmed.
  for (const row& r : {
           row{"data:text/html,<p>x</p>", true},
           row{"data:text/html;base64,AAAA", true},
           row{"Data:TEXT/html,x", true},
           row{"data:text/html", false},           // neither ',' nor ';'
           row{"data:text/htmlx,x", false},
           row{"data:text/plain,x", false},
           row{"data:image/svg+xml,<svg/>", false},
           row{" data:text/html,x", false},
           row{"https://example.com/", false},
           row{"http://127.0.0.1:47443/", false},
           row{"file:///C:/Windows/win.ini", false},
           row{"", false},
           row{"about:blank", true},
           row{"ABOUT:BLANK", false},              // exact text only
       }) {
    // A fresh record for each row, since an allowed data URI would end pending and spoil the rows
    // after it.
    localDocument doc = armed();
    EXPECT_EQ(allowNavigation(doc, r.uri), r.allowed) << r.uri;
    // Only an HTML data URI ends the pending state.
    const bool learned = r.allowed && std::string_view(r.uri) != "about:blank";
    EXPECT_EQ(doc.pending, !learned) << r.uri;
    EXPECT_EQ(doc.dataURI, learned ? r.uri : "") << r.uri;
  }
}

TEST(AllowNavigation, NothingPendingAndUnknownIsCancelled) {
  localDocument doc;
  EXPECT_FALSE(allowNavigation(doc, "data:text/html,x"));
  // The stored URI is empty too, so a bare comparison would let this through as a reload.
  EXPECT_FALSE(allowNavigation(doc, ""));
  EXPECT_TRUE(allowNavigation(doc, "about:blank"));
}

TEST(GuardAllows, NeedsAReadUriAndAnOpenHost) {
  localDocument doc = armed();
  // The first argument says whether the host is closed. Once it is, even about:blank is refused.
  // Neither refusal uses up the pending state, so the last call can still learn its document.
  EXPECT_FALSE(guardAllows(false, doc, std::nullopt));
  EXPECT_FALSE(guardAllows(true, doc, std::string("about:blank")));
  EXPECT_TRUE(doc.pending);
  EXPECT_TRUE(guardAllows(false, doc, std::string("data:text/html,x")));
}

TEST(AllowedNavigationTrace, NamesTheKind) {
  EXPECT_EQ(allowedNavigationTrace("about:blank", 3), "WebView2 allowed embedded about:blank navigation 3");
  // The largest 64-bit id, which a signed conversion would print as -1.
  EXPECT_EQ(allowedNavigationTrace("data:text/html,x", 18446744073709551615ull),
            "WebView2 allowed embedded HTML data navigation 18446744073709551615");
}

TEST(MessageSource, OnlyTheEmbeddedPage) {
  localDocument doc = armed();
  EXPECT_TRUE(messageSourceAccepted(doc, "about:blank"));
  // Again both texts are empty, and being equal must not be enough.
  EXPECT_FALSE(messageSourceAccepted(doc, ""));  // no document learned yet
  ASSERT_TRUE(allowNavigation(doc, kDocument));
  EXPECT_TRUE(messageSourceAccepted(doc, kDocument));
  EXPECT_FALSE(messageSourceAccepted(doc, "data:text/html,evil"));
  EXPECT_FALSE(messageSourceAccepted(doc, "https://example.com/"));
  // The whole text counts: a source that merely begins with the document's URI is refused.
  EXPECT_FALSE(messageSourceAccepted(doc, std::string(kDocument) + "x"));
}

TEST(CompletionCurrent, SupersededIdsAreIgnored) {
  localDocument doc;
  EXPECT_TRUE(completionCurrent(doc, 5));  // no navigation stored yet
  doc.navigationID = 9;
  EXPECT_TRUE(completionCurrent(doc, 9));
  EXPECT_FALSE(completionCurrent(doc, 8));
  // An id that could not be read cannot be shown to be stale, so it passes even while 9 is stored.
  EXPECT_TRUE(completionCurrent(doc, std::nullopt));  // unreadable ids pass
}

}  // namespace
}  // namespace qv
