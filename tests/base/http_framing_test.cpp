// The HTTP/1.1 framing against byte streams a broken or hostile peer could
// send, delivered in pieces of every size, plus the request head and the
// resend rule. The same answers over real TLS are in http_test.cpp.
#include "base/http_framing.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qv {
namespace {

using namespace std::chrono_literals;
using readOutcome = httpWire::readOutcome;

// A connection whose answer is scripted: `answer` in pieces of `step` bytes,
// then `repeat` again and again (when set), else the end given.
class scriptedWire final : public httpWire {
 public:
  std::string answer;
  // The default hands over everything that is left in one read.
  std::size_t step = SIZE_MAX;
  std::optional<std::string> repeat;  // an empty string: empty records forever
  // closed is a proper TLS close, cut a connection that ended without one. The difference decides
  // whether a body without a length is complete.
  readOutcome end = readOutcome::closed;
  std::function<void(int reads)> onRead;  // called before every read
  std::string written;
  // Counts each call, including those that deliver no bytes or only report the end.
  int reads = 0;

  // Appends to the caller's buffer and leaves what is already there, so the reader can keep an
  // unfinished line between calls. The script goes through answer, then repeat, then end; with an
  // empty answer the first read is already at repeat or end.
  result<readOutcome> readMore(std::string& into) override {
    ++reads;
    if (onRead) onRead(reads);
    if (sent_ < answer.size()) {
      // The last piece may be shorter: 10 bytes in steps of 7 arrive as 7 and then 3.
      const std::size_t n = std::min(step, answer.size() - sent_);
      into.append(answer, sent_, n);
      sent_ += n;
      return readOutcome::data;
    }
    if (repeat) {
      // Still reported as data when repeat is empty. The reader then makes no progress but is
      // never told that the stream ended.
      into += *repeat;
      return readOutcome::data;
    }
    return end;
  }

  result<void> write(std::string_view bytes) override {
    written += bytes;
    return {};
  }

 private:
  // How much of answer has been delivered. It only grows, so a second answer needs a new wire.
  std::size_t sent_ = 0;
};

std::string repeated(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// Limits that stay out of the way: a deadline far beyond what a scripted answer takes, and an
// empty stop token, which can never be triggered.
httpLimits roomy() { return httpLimits{std::chrono::steady_clock::now() + 60s, {}}; }

struct outcome {
  result<httpResponse> response;
  httpExchangeNotes notes;
};

// The notes are filled in place, so they can be checked after a failed answer as well. The limits
// are a copy here; a test that changes them during the exchange has to call readHttpAnswer itself.
outcome readFrom(scriptedWire& wire, httpLimits limits, bool bodyless = false, std::size_t cap = 1 << 20) {
  outcome o{httpResponse{}, {}};
  o.response = readHttpAnswer(wire, limits, bodyless, cap, o.notes);
  return o;
}

// ---------------------------------------------------------------- sound answers

TEST(HttpFraming, SoundAnswersInPiecesOfAnySize) {
  // Most of these end in cut although they succeed: the reader must stop where the framing says
  // the answer ends, since one read more would meet a lost connection. The answers that end in
  // closed have no length, so the close itself marks their end and the connection cannot be used
  // again.
  struct framingCase {
    const char* what;
    std::string answer;
    readOutcome end;
    int status;
    std::string body;
    // Whether the connection may carry another request. HTTP/1.1 keeps it unless close is asked
    // for, HTTP/1.0 only when keep-alive is stated.
    bool reusable;
  } cases[] = {
      {"length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", readOutcome::cut, 200, "hello", true},
      {"length zero", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", readOutcome::cut, 200, "", true},
      {"same length twice", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\ncontent-length:2\r\n\r\nok", readOutcome::cut, 200, "ok",
       true},
      {"no reason phrase", "HTTP/1.1 204\r\n\r\n", readOutcome::cut, 204, "", true},
      {"204 ignores a length", "HTTP/1.1 204 No Content\r\nContent-Length: 9\r\n\r\n", readOutcome::cut, 204, "", true},
      {"chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n",
       readOutcome::cut, 200, "hello world", true},
      {"chunk sizes in any case, blanks and extensions",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: Chunked\r\n\r\nA \t;name=\"v\"\r\n0123456789\r\n00000001;x\r\n!\r\n0\r\n\r\n",
       readOutcome::cut, 200, "0123456789!", true},
      {"trailers", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nok\r\n0\r\nX-A: 1\r\nX-B:\r\n\r\n",
       readOutcome::cut, 200, "ok", true},
      {"interim answers", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 103 Early Hints\r\nLink: </a>\r\n\r\nHTTP/1.1 201 Created\r\nContent-Length: 1\r\n\r\nx",
       readOutcome::cut, 201, "x", true},
      {"ten interim answers",
       [] {
         std::string s;
         // Exactly the number of interim answers allowed. The hostile table sends one more, which
         // must fail.
         for (int i = 0; i < kHttpMaxInterim; ++i) s += "HTTP/1.1 100 Continue\r\n\r\n";
         return s + "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n";
       }(),
       readOutcome::cut, 200, "", true},
      {"close asked", "HTTP/1.1 200 OK\r\nConnection: keep-alive, Close\r\nContent-Length: 1\r\n\r\nx", readOutcome::cut, 200,
       "x", false},
      {"HTTP/1.0 closes", "HTTP/1.0 200 OK\r\nContent-Length: 1\r\n\r\nx", readOutcome::cut, 200, "x", false},
      {"HTTP/1.0 kept alive", "HTTP/1.0 200 OK\r\nConnection: keep-alive\r\nContent-Length: 1\r\n\r\nx", readOutcome::cut, 200,
       "x", true},
      {"until the TLS close", "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n\r\n{\"players\":[1,2]}",
       readOutcome::closed, 200, "{\"players\":[1,2]}", false},
      {"empty until the TLS close", "HTTP/1.0 404 Not Found\r\n\r\n", readOutcome::closed, 404, "", false},
      {"blanks around values, tab in a value, bytes past ASCII",
       "HTTP/1.1 200 \xc8\x98tiu\r\nX-Note: \t a\tb \t\r\nContent-Length:  2 \r\n\r\nok", readOutcome::cut, 200, "ok", true},
  };
  for (const framingCase& c : cases) {
    // Single bytes split every CR LF pair and every chunk size across reads, while SIZE_MAX puts
    // head and body into the same buffer. The outcome must not depend on either.
    for (std::size_t step : {std::size_t{1}, std::size_t{2}, std::size_t{7}, SIZE_MAX}) {
      scriptedWire wire;
      wire.answer = c.answer;
      wire.step = step;
      wire.end = c.end;
      auto [res, notes] = readFrom(wire, roomy());
      // Stops the test on failure, because the lines below read the response through res.
      ASSERT_TRUE(res) << c.what << " in pieces of " << step << ": " << res.error().text();
      EXPECT_EQ(res->Status, c.status) << c.what;
      EXPECT_EQ(res->Body, c.body) << c.what << " in pieces of " << step;
      EXPECT_FALSE(res->Truncated) << c.what;
      EXPECT_EQ(notes.Reusable, c.reusable) << c.what << " in pieces of " << step;
      EXPECT_TRUE(notes.AnswerBegun) << c.what;
    }
  }
}

TEST(HttpFraming, TheCapPlusOneByteAndWhatIsLeftUnread) {
  // A body over the cap is kept up to one byte past it, which is how the excess shows: with a cap
  // of 3, "abcdefgh" becomes "abcd" and Truncated is set. A body of exactly 3 bytes is whole.
  struct framingCase {
    const char* what;
    std::string answer;
    readOutcome end;
    std::size_t cap;
    std::string body;
    bool truncated;
    // Independent of truncated. A body of 4 bytes with a cap of 3 is over the cap, yet it was read
    // to its end, so the next answer would start cleanly. With more left unread, those bytes would
    // be taken for the next answer.
    bool reusable;
  } cases[] = {
      {"length at the cap", "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabc", readOutcome::cut, 3, "abc", false, true},
      {"length one over", "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nabcd", readOutcome::cut, 3, "abcd", true, true},
      {"length far over", "HTTP/1.1 200 OK\r\nContent-Length: 999999999999\r\n\r\nabcdefgh", readOutcome::cut, 3, "abcd",
       true, false},
      {"chunks over", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nab\r\n4\r\ncdef\r\n0\r\n\r\n",
       readOutcome::cut, 3, "abcd", true, false},
      {"no length over", "HTTP/1.1 200 OK\r\n\r\nabcdefgh", readOutcome::cut, 3, "abcd", true, false},
      {"cap zero", "HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\nx", readOutcome::cut, 0, "x", true, true},
  };
  for (const framingCase& c : cases) {
    // In one piece, the bytes past the cap arrive together with the head and must still be kept
    // out of the body.
    for (std::size_t step : {std::size_t{1}, SIZE_MAX}) {
      scriptedWire wire;
      wire.answer = c.answer;
      wire.step = step;
      wire.end = c.end;
      auto [res, notes] = readFrom(wire, roomy(), false, c.cap);
      ASSERT_TRUE(res) << c.what << ": " << res.error().text();
      EXPECT_EQ(res->Body, c.body) << c.what;
      EXPECT_EQ(res->Truncated, c.truncated) << c.what;
      EXPECT_EQ(notes.Reusable, c.reusable) << c.what;
    }
  }
}

TEST(HttpFraming, AnAnswerToHeadHasNoBody) {
  scriptedWire wire;
  // Describes a body in two contradictory ways.
  wire.answer = "HTTP/1.1 200 OK\r\nContent-Length: 50\r\nTransfer-Encoding: chunked\r\n\r\n";
  auto [res, notes] = readFrom(wire, roomy(), /*bodyless=*/true);
  // Both framing headers stay refused, even without a body to frame.
  ASSERT_FALSE(res);
  // A new wire starts again at the first byte; changing only answer would leave the old position.
  wire = scriptedWire{};
  wire.answer = "HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\n";
  auto [head, headNotes] = readFrom(wire, roomy(), true);
  ASSERT_TRUE(head) << head.error().text();
  // The announced 50 bytes must not be waited for: this wire reports closed next, which would turn
  // the answer into an error.
  EXPECT_EQ(head->Body, "");
  EXPECT_TRUE(headNotes.Reusable);
}

// ---------------------------------------------------------------- hostile answers

TEST(HttpFraming, HostileAnswersEndInTheTransportError) {
  // Has no blank line yet, so a case can go on with header fields. The chunked string below ends
  // its head, so what follows it is chunk data.
  const std::string ok = "HTTP/1.1 200 OK\r\n";
  const std::string chunked = ok + "Transfer-Encoding: chunked\r\n\r\n";
  // In many cases the bytes after the flaw are well formed, so a lenient reader would produce an
  // answer and be caught. "+3" is followed by three bytes and a proper last chunk, for example.
  // Other flaws are in the digit count alone: 00000000000000003 is a small number but has 17
  // digits, one more than a chunk size may have.
  struct framingCase {
    const char* what;
    std::string answer;
    // The same short body reads as "lost" after cut and as "cut short" after closed. Without a
    // length, only a TLS close proves that the body is whole, so half a JSON text followed by cut
    // must not pass as an answer.
    readOutcome end;
    const char* reason;  // part of the error text
  } cases[] = {
      // chunk sizes
      {"chunk size of spaces", chunked + "   \r\nabc\r\n0\r\n\r\n", readOutcome::closed, "chunk size"},
      {"chunk size of tabs", chunked + "\t\t\r\nabc\r\n0\r\n\r\n", readOutcome::closed, "chunk size"},
      {"empty chunk size", chunked + "\r\nabc\r\n0\r\n\r\n", readOutcome::closed, "chunk size"},
      {"two numbers", chunked + "1 2\r\nx\r\n0\r\n\r\n", readOutcome::closed, "chunk size"},
      {"blank first", chunked + " 3\r\nabc\r\n0\r\n\r\n", readOutcome::closed, "chunk size"},
      {"sign", chunked + "+3\r\nabc\r\n0\r\n\r\n", readOutcome::closed, "chunk size"},
      {"hex prefix", chunked + "0x3\r\nabc\r\n0\r\n\r\n", readOutcome::closed, "chunk size"},
      {"17 digits", chunked + "00000000000000003\r\nabc\r\n0\r\n\r\n", readOutcome::closed, "chunk size"},
      {"too big for 64 bits", chunked + "fffffffffffffffff\r\nabc\r\n0\r\n\r\n", readOutcome::closed, "chunk size"},
      {"control in an extension", chunked + "3;a\x01\r\nabc\r\n0\r\n\r\n", readOutcome::closed, "chunk size"},
      {"chunk longer than its size", chunked + "2\r\nabc\r\n0\r\n\r\n", readOutcome::closed, "chunk longer"},
      {"chunk line without end", chunked + std::string(kHttpMaxChunkLine + 10, '1'), readOutcome::closed, "line too long"},
      // framing headers
      {"both framing headers", ok + "Content-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n",
       readOutcome::closed, "both"},
      {"both, length last", ok + "Transfer-Encoding: chunked\r\nContent-Length: 3\r\n\r\n3\r\nabc\r\n0\r\n\r\n",
       readOutcome::closed, "both"},
      {"chunked not final", ok + "Transfer-Encoding: chunked, gzip\r\n\r\n", readOutcome::closed, "transfer coding"},
      {"another coding before chunked", ok + "Transfer-Encoding: gzip, chunked\r\n\r\n", readOutcome::closed,
       "transfer coding"},
      {"chunked as a substring", ok + "Transfer-Encoding: xchunked\r\n\r\n", readOutcome::closed, "transfer coding"},
      {"chunked twice", ok + "Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n\r\n", readOutcome::closed,
       "transfer coding"},
      {"empty coding", ok + "Transfer-Encoding:\r\n\r\n", readOutcome::closed, "transfer coding"},
      {"coding in HTTP/1.0", "HTTP/1.0 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", readOutcome::closed,
       "HTTP/1.0"},
      {"two lengths", ok + "Content-Length: 3\r\nContent-Length: 4\r\n\r\nabcd", readOutcome::closed, "Content-Length"},
      {"length list", ok + "Content-Length: 3, 3\r\n\r\nabc", readOutcome::closed, "Content-Length"},
      {"signed length", ok + "Content-Length: +3\r\n\r\nabc", readOutcome::closed, "Content-Length"},
      {"empty length", ok + "Content-Length:\r\n\r\nabc", readOutcome::closed, "Content-Length"},
      {"length of 19 digits", ok + "Content-Length: 1000000000000000000\r\n\r\n", readOutcome::closed, "Content-Length"},
      // field lines
      {"space before the colon", ok + "Content-Length : 3\r\n\r\nabc", readOutcome::closed, "header name"},
      {"tab before the colon", ok + "Content-Length\t: 3\r\n\r\nabc", readOutcome::closed, "header name"},
      {"space inside a name", ok + "Content Length: 3\r\n\r\nabc", readOutcome::closed, "header name"},
      {"empty name", ok + ": x\r\nContent-Length: 0\r\n\r\n", readOutcome::closed, "header name"},
      {"no colon", ok + "Content-Length 3\r\n\r\nabc", readOutcome::closed, "colon"},
      {"folded line", ok + "X-A: 1\r\n 2\r\nContent-Length: 0\r\n\r\n", readOutcome::closed, "folded"},
      {"bare LF inside a line", ok + "X-A: 1\nContent-Length: 3\r\n\r\nabc", readOutcome::closed, "control"},
      {"bare CR inside a line", ok + "X-A: 1\rContent-Length: 3\r\n\r\nabc", readOutcome::closed, "control"},
      {"NUL in a value", ok + std::string("X-A: a\0b\r\n\r\n", 12), readOutcome::closed, "control"},
      {"head too long", ok + "X-A: " + std::string(kHttpMaxHead, 'a') + "\r\n\r\n", readOutcome::closed, "too long"},
      {"many short fields too long", ok + [] {
         std::string s;
         // Each field takes 8 bytes with its line end, so this count just exceeds the limit. No
         // single line is long, which shows that the limit covers the head as a whole.
         for (std::size_t i = 0; i < kHttpMaxHead / 8 + 1; ++i) s += "X-A: 1\r\n";
         return s;
       }() + "\r\n", readOutcome::closed, "too long"},
      {"bad trailer", chunked + "0\r\nX-A : 1\r\n\r\n", readOutcome::closed, "header name"},
      {"trailers too long", chunked + "0\r\nX-A: " + std::string(kHttpMaxTrailers, 'a') + "\r\n\r\n", readOutcome::closed,
       "too long"},
      // status lines
      {"no status line", "hello\r\n\r\n", readOutcome::closed, "status line"},
      {"HTTP/2", "HTTP/2 200 OK\r\n\r\n", readOutcome::closed, "status line"},
      {"HTTP/1.2", "HTTP/1.2 200 OK\r\n\r\n", readOutcome::closed, "status line"},
      {"two-digit status", "HTTP/1.1 20 OK\r\n\r\n", readOutcome::closed, "status"},
      {"status glued to the reason", "HTTP/1.1 200OK\r\n\r\n", readOutcome::closed, "status code"},
      {"status 600", "HTTP/1.1 600 X\r\n\r\n", readOutcome::closed, "status code"},
      {"status 099", "HTTP/1.1 099 X\r\n\r\n", readOutcome::closed, "status code"},
      {"protocol switch", "HTTP/1.1 101 Switching Protocols\r\nUpgrade: x\r\n\r\n", readOutcome::closed, "switch"},
      {"eleven interim answers",
       [] {
         std::string s;
         // The <= makes this one more than the limit.
         for (int i = 0; i <= kHttpMaxInterim; ++i) s += "HTTP/1.1 100 Continue\r\n\r\n";
         return s + "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n";
       }(),
       readOutcome::closed, "interim"},
      // ends
      {"nothing at all", "", readOutcome::cut, "before the answer"},
      {"nothing, cleanly closed", "", readOutcome::closed, "before the answer"},
      {"head cut", "HTTP/1.1 200 OK\r\nContent-Le", readOutcome::cut, "lost"},
      {"length cut", ok + "Content-Length: 10\r\n\r\nabc", readOutcome::cut, "lost"},
      {"length closed early", ok + "Content-Length: 10\r\n\r\nabc", readOutcome::closed, "cut short"},
      {"chunk cut", chunked + "a\r\nabc", readOutcome::cut, "lost"},
      {"last chunk without trailers' end", chunked + "0\r\n", readOutcome::closed, "cut short"},
      {"no length, cut without the TLS close", ok + "Content-Type: application/json\r\n\r\n{\"players\":[1,2",
       readOutcome::cut, "TLS close"},
  };
  for (const framingCase& c : cases) {
    // The refusal and its reason must be the same wherever the reads happen to split the bytes.
    for (std::size_t step : {std::size_t{1}, std::size_t{5}, SIZE_MAX}) {
      scriptedWire wire;
      wire.answer = c.answer;
      wire.step = step;
      wire.end = c.end;
      auto [res, notes] = readFrom(wire, roomy());
      // An accepted answer has no error to look at. What was read from it is printed and the
      // remaining cases still run.
      if (res) {
        ADD_FAILURE() << c.what << " in pieces of " << step << ": answered " << res->Status << " with \"" << res->Body
                      << "\"";
        continue;
      }
      EXPECT_TRUE(res.error().is(errTransport)) << c.what;
      EXPECT_NE(res.error().text().find(c.reason), std::string::npos)
          << c.what << " in pieces of " << step << ": " << res.error().text();
      // After a refusal nobody knows where the next answer would begin, so the connection must not
      // be kept.
      EXPECT_FALSE(notes.Reusable) << c.what;
    }
  }
}

// A peer that keeps talking: each stream is endless, so only a cap, the time
// limit or the stop request can end it, and each must be looked at while
// data keeps arriving, not only when a read would have to wait.
TEST(HttpFraming, EndlessStreamsEndAtACapOrTheLimits) {
  const std::string chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
  // With none, a size or count limit of the reader has to end the stream. The other two are set
  // off from the read hook.
  enum class stopKind { none, deadline, request };
  struct framingCase {
    const char* what;
    std::string answer;
    std::string repeat;
    stopKind stop;           // what the stream triggers after 200 reads
    const char* reason;  // part of the error text
  } cases[] = {
      {"trailers", chunked + "3\r\nabc\r\n0\r\n", repeated("X-More: 1\r\n", 100), stopKind::none, "trailers too long"},
      {"100 Continue", "", "HTTP/1.1 100 Continue\r\n\r\n", stopKind::none, "interim"},
      {"empty records in the head", "", "", stopKind::deadline, "time limit"},
      {"empty records in the body", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nab", "", stopKind::request, "cancelled"},
      {"a body of single bytes", "HTTP/1.1 200 OK\r\n\r\n", "x", stopKind::deadline, "time limit"},
      {"chunks of one byte", chunked, "1\r\nx\r\n", stopKind::request, "cancelled"},
      {"empty records after the last chunk", chunked + "0\r\n", "", stopKind::deadline, "time limit"},
  };
  for (const framingCase& c : cases) {
    std::stop_source source;
    // The hook below moves this deadline while the exchange runs, so the object must outlive the
    // call and cannot be const.
    httpLimits limits{std::chrono::steady_clock::now() + 60s, source.get_token()};
    scriptedWire wire;
    wire.answer = c.answer;
    wire.step = 7;
    wire.repeat = c.repeat;
    int stoppedAt = 0;
    // Runs before the 200th read delivers its bytes, so the limit passes in the middle of a stream
    // that never pauses. The deadline is put a second into the past to leave no doubt that it is
    // over.
    wire.onRead = [&](int reads) {
      if (reads != 200) return;
      stoppedAt = reads;
      if (c.stop == stopKind::deadline) limits.Deadline = std::chrono::steady_clock::now() - 1s;
      if (c.stop == stopKind::request) source.request_stop();
    };
    httpExchangeNotes notes;
    // Called directly, since readFrom would hand over a copy of the limits that the hook cannot
    // change. The cap of 2^30 bytes keeps the body cap from ending a stream first.
    auto res = readHttpAnswer(wire, limits, false, std::size_t{1} << 30, notes);
    ASSERT_FALSE(res) << c.what << ": answered " << res->Status;
    EXPECT_TRUE(res.error().is(errTransport)) << c.what;
    EXPECT_NE(res.error().text().find(c.reason), std::string::npos) << c.what << ": " << res.error().text();
    // Reaching read 200 shows that nothing else ended the stream early, and at most one further
    // read may follow. Streams without a stop have to hit their own cap before the hook would act.
    if (c.stop != stopKind::none) {
      // The very next pass noticed.
      EXPECT_EQ(stoppedAt, 200) << c.what;
      EXPECT_LE(wire.reads, 201) << c.what;
    } else {
      EXPECT_LT(wire.reads, 200) << c.what << ": the cap came late";
    }
  }
}

// A complete answer is waiting, yet the limits are looked at before the first read. As neither
// call reads anything, both can share one wire.
TEST(HttpFraming, NothingIsReadOncePastTheLimits) {
  scriptedWire wire;
  wire.answer = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n";
  httpExchangeNotes notes;
  auto late = readHttpAnswer(wire, httpLimits{std::chrono::steady_clock::now() - 1ms, {}}, false, 10, notes);
  ASSERT_FALSE(late);
  EXPECT_NE(late.error().text().find("time limit"), std::string::npos);
  std::stop_source stopped;
  stopped.request_stop();
  auto cancelled = readHttpAnswer(wire, httpLimits{std::chrono::steady_clock::now() + 60s, stopped.get_token()}, false,
                                  10, notes);
  ASSERT_FALSE(cancelled);
  EXPECT_NE(cancelled.error().text().find("cancelled"), std::string::npos);
  EXPECT_EQ(wire.reads, 0);
}

TEST(HttpFraming, ChunkSizesAreReadStrictly) {
  // No size means the line must be refused. Blanks may follow the digits but not precede them.
  // Leading zeros count as digits: 0000000000000010 has 16 of them and reads as hexadecimal 10,
  // which is 16, while 10000000000000000 has 17 and is refused.
  struct framingCase {
    const char* line;
    std::optional<std::uint64_t> size;
  } cases[] = {
      {"0", 0},
      {"a", 10},
      {"FF", 255},
      {"ffffffffffffffff", UINT64_MAX},
      {"0000000000000010", 16},
      {"5 ", 5},
      {"5\t \t", 5},
      {"5;", 5},
      {"5 ;ext=\"a b\"", 5},
      {"", std::nullopt},
      {" ", std::nullopt},
      {"\t", std::nullopt},
      {" 5", std::nullopt},
      {"1 2", std::nullopt},
      {"5x", std::nullopt},
      {"5 x", std::nullopt},
      {"-1", std::nullopt},
      {"0x5", std::nullopt},
      {";5", std::nullopt},
      {"10000000000000000", std::nullopt},
  };
  for (const framingCase& c : cases) {
    auto size = parseChunkSize(c.line);
    if (c.size) {
      ASSERT_TRUE(size) << "\"" << c.line << "\": " << size.error().text();
      EXPECT_EQ(*size, *c.size) << c.line;
    } else {
      // The value is streamed only when the assertion fails, which is when there is one.
      ASSERT_FALSE(size) << "\"" << c.line << "\" read as " << *size;
      EXPECT_TRUE(size.error().is(errTransport));
    }
  }
}

// ---------------------------------------------------------------- requests

TEST(HttpFraming, TheRequestHead) {
  httpRequest r;
  r.Method = "POST";
  r.Headers = {{"Authorization", "Basic cmlvdDpwdw=="}, {"X-Empty", ""}};
  r.Body = "{}";
  // The port appears in Host because it is not 443. The cases below leave 443 out and put the IPv6
  // address in brackets.
  httpsUrl url{"127.0.0.1", 2999, "/liveclientdata/allgamedata?x=1"};
  EXPECT_EQ(httpRequestHead(r, url),
            "POST /liveclientdata/allgamedata?x=1 HTTP/1.1\r\nHost: 127.0.0.1:2999\r\n"
            "Authorization: Basic cmlvdDpwdw==\r\nX-Empty: \r\nContent-Length: 2\r\n\r\n");
  // Without a body, POST still states a length of 0, while the GET further down sends no
  // Content-Length at all.
  r.Body.reset();
  r.Headers.clear();
  EXPECT_EQ(httpRequestHead(r, httpsUrl{"::1", 443, "/"}), "POST / HTTP/1.1\r\nHost: [::1]\r\nContent-Length: 0\r\n\r\n");
  r.Method = "GET";
  EXPECT_EQ(httpRequestHead(r, httpsUrl{"example.org", 443, "/a"}), "GET /a HTTP/1.1\r\nHost: example.org\r\n\r\n");
}

TEST(HttpFraming, AnExchangeWritesTheRequestThenReadsTheAnswer) {
  scriptedWire wire;
  wire.answer = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
  httpRequest r;
  r.Method = "PUT";
  r.Body = "body";
  httpExchangeNotes notes;
  auto res = exchangeHttp(wire, r, httpsUrl{"h", 8443, "/p"}, roomy(), notes);
  ASSERT_TRUE(res) << res.error().text();
  EXPECT_EQ(res->Body, "ok");
  // The body follows the blank line directly, and its length is the 4 bytes of "body".
  EXPECT_EQ(wire.written, "PUT /p HTTP/1.1\r\nHost: h:8443\r\nContent-Length: 4\r\n\r\nbody");
}

TEST(HttpFraming, OnlyRepeatableRequestsAreResentAndOnlyBeforeAnyAnswer) {
  const httpLimits open = roomy();
  const httpLimits late{std::chrono::steady_clock::now() - 1ms, {}};
  std::stop_source stopped;
  stopped.request_stop();
  const httpLimits cancelled{std::chrono::steady_clock::now() + 60s, stopped.get_token()};
  // The first flag is AnswerBegun: no byte of an answer has arrived.
  const httpExchangeNotes silent{false, false};
  const httpExchangeNotes begun{true, false};

  // Repeating one of these has the same effect as sending it once. The second argument of
  // httpShouldResend tells whether the connection had been used before: a kept one may have been
  // closed by the peer while idle, so its silence says little about the request. Each false line
  // changes a single condition.
  for (const char* m : {"GET", "HEAD", "PUT", "DELETE", "OPTIONS"}) {
    EXPECT_TRUE(httpMethodMayBeResent(m)) << m;
    EXPECT_TRUE(httpShouldResend(m, true, silent, open)) << m;
    EXPECT_FALSE(httpShouldResend(m, false, silent, open)) << m << ": a fresh connection that failed";
    EXPECT_FALSE(httpShouldResend(m, true, begun, open)) << m << ": part of the answer came";
    EXPECT_FALSE(httpShouldResend(m, true, silent, late)) << m;
    EXPECT_FALSE(httpShouldResend(m, true, silent, cancelled)) << m;
  }
  // A repeated POST could take effect twice. Methods are compared with case, so "get" is not GET,
  // and TRACE is refused even though HTTP counts it as idempotent.
  for (const char* m : {"POST", "PATCH", "CONNECT", "get", "TRACE", ""}) {
    EXPECT_FALSE(httpMethodMayBeResent(m)) << m;
    EXPECT_FALSE(httpShouldResend(m, true, silent, open)) << m;
  }
}

// ---------------------------------------------------------------- curl's lines

TEST(HttpFraming, TheCheckerTakesCurlsLinesOneByOne) {
  // What the libcurl transport feeds it: every head line, then trailers.
  httpAnswerChecker c;
  // Lines come without their CR LF, and an empty one ends a head. The first empty line only closes
  // the interim answer, so the checker expects another status line; the second leads to the body.
  for (std::string_view line : {"HTTP/1.1 100 Continue", "", "HTTP/1.1 200 OK", "Transfer-Encoding: chunked", ""}) {
    ASSERT_TRUE(c.line(line)) << line;
  }
  EXPECT_EQ(c.stage(), httpAnswerChecker::answerStage::body);
  EXPECT_EQ(c.head().Body, httpBodyKind::chunked);
  // Chunk data does not pass through the checker, so the next line it gets after the head is
  // already a trailer.
  ASSERT_TRUE(c.line("X-T: 1"));
  EXPECT_EQ(c.stage(), httpAnswerChecker::answerStage::trailers);
  ASSERT_TRUE(c.line(""));
  EXPECT_EQ(c.stage(), httpAnswerChecker::answerStage::done);
  // Once the trailers have ended, a further line is an error.
  EXPECT_FALSE(c.line("X-Late: 1"));

  httpAnswerChecker lengthOnly;
  for (std::string_view line : {"HTTP/1.1 200 OK", "Content-Length: 1", ""}) ASSERT_TRUE(lengthOnly.line(line));
  EXPECT_FALSE(lengthOnly.line("X-T: 1")) << "trailers without a chunked body";

  // Goes straight to done after the head, past the body stage, although a length of 9 was
  // announced.
  httpAnswerChecker head(/*bodyless=*/true);
  for (std::string_view line : {"HTTP/1.1 200 OK", "Content-Length: 9", ""}) ASSERT_TRUE(head.line(line));
  EXPECT_EQ(head.stage(), httpAnswerChecker::answerStage::done);
}

}  // namespace
}  // namespace qv
