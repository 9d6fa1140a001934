// HTTP/1.1 on one connection: the request head we write and the answer we
// read back, for the transports that speak HTTP themselves (the Schannel
// client for a pinned root) and the checks the libcurl transport applies to
// the heads curl hands it.
//
// The peer is trusted for nothing here. Every rule below either ends the
// exchange with errTransport or bounds what the peer can make us hold or
// loop over:
//   - a head (status line and fields) is at most kHttpMaxHead bytes, and so
//     are a chunked body's trailers together;
//   - at most kHttpMaxInterim interim (1xx) answers precede the real one;
//   - field names are tokens (no space before the colon), values hold no
//     control characters, folded lines are refused;
//   - Content-Length is digits only, and repeated only with the same value;
//   - Transfer-Encoding must be exactly `chunked` (we ask for no other
//     coding) and never comes together with Content-Length;
//   - a chunk size is hex digits, optional blanks, then `;` or the line's
//     end: nothing else, and never more than 16 digits;
//   - a body without length ends only at the peer's clean close (the TLS
//     close_notify); a connection that just stops has lost the answer;
//   - the time limit and the stop request are looked at on every pass of
//     every loop, so a peer that keeps talking cannot keep us past them.
// Nothing here throws.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <stop_token>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/http.h"

namespace qv {

inline constexpr std::size_t kHttpMaxHead = 64 * 1024;
inline constexpr std::size_t kHttpMaxTrailers = kHttpMaxHead;
inline constexpr int kHttpMaxInterim = 10;
inline constexpr std::size_t kHttpMaxChunkLine = 4096;

// The time limit and the stop request of one exchange.
struct httpLimits {
  std::chrono::steady_clock::time_point Deadline;
  std::stop_token Stop;
};

// errTransport once the stop was requested or the deadline has passed.
[[nodiscard]] result<void> checkHttpLimits(const httpLimits& limits);

// errTransport with "HTTPS: " and the reason, the transports' one form.
[[nodiscard]] std::unexpected<error> httpTransportError(std::string_view why);

// One connection's bytes as the framing sees them: the transport below does
// the waiting (within the limits it was given) and the encryption.
class httpWire {
 public:
  enum class readOutcome {
    data,    // something arrived; possibly nothing usable (an empty record)
    closed,  // the peer ended the stream cleanly (TLS close_notify)
    cut,     // the stream ended without that: a lost connection
  };
  virtual ~httpWire() = default;
  // Appends what arrived to `into`. `closed` and `cut` append nothing.
  [[nodiscard]] virtual result<readOutcome> readMore(std::string& into) = 0;
  [[nodiscard]] virtual result<void> write(std::string_view bytes) = 0;
};

// How the body of an answer is delimited.
enum class httpBodyKind { none, length, chunked, untilClose };

struct httpHead {
  int Status = 0;
  bool Http11 = false;
  bool Closes = false;  // the connection ends after this answer
  httpBodyKind Body = httpBodyKind::none;
  std::uint64_t Length = 0;  // for httpBodyKind::length
};

// Checks an answer's lines outside its body, one at a time and without the
// CRLF: interim heads, the real head, and a chunked body's trailers. The
// Schannel client reads through it; the libcurl transport feeds it the lines
// curl passes to its header callback, so both refuse the same answers.
class httpAnswerChecker {
 public:
  enum class answerStage { head, body, trailers, done };

  // `bodyless`: the request was HEAD, so no body follows any head.
  explicit httpAnswerChecker(bool bodyless = false) : bodyless_(bodyless) {}

  [[nodiscard]] result<void> line(std::string_view text);

  answerStage stage() const { return stage_; }
  const httpHead& head() const { return head_; }  // the real head, from answerStage::body on

 private:
  result<void> statusLine(std::string_view text);
  result<void> field(std::string_view text);
  result<void> endOfHead();

  bool bodyless_;
  answerStage stage_ = answerStage::head;
  httpHead head_;
  bool sawStatus_ = false;
  bool sawLength_ = false;
  bool sawCoding_ = false;
  bool closeAsked_ = false;
  bool keepAlive_ = false;
  std::size_t headBytes_ = 0;
  std::size_t trailerBytes_ = 0;
  int interim_ = 0;
};

// The size on a chunk's first line: hex digits, optional blanks, then an
// extension after `;` or nothing.
[[nodiscard]] result<std::uint64_t> parseChunkSize(std::string_view line);

// What a transport needs to know about an exchange besides its outcome.
struct httpExchangeNotes {
  bool AnswerBegun = false;  // a byte of the answer arrived
  bool Reusable = false;     // the answer ended cleanly and the connection stays open
};

// The request head: request line, Host, the caller's headers, Content-Length
// when a body goes out (or for a POST without one), and the blank line.
[[nodiscard]] std::string httpRequestHead(const httpRequest& request, const httpsUrl& url);

// Reads one answer. The body keeps at most bodyCap + 1 bytes; once it holds
// that many the rest is left unread (and the connection is not reusable).
[[nodiscard]] result<httpResponse> readHttpAnswer(httpWire& wire, const httpLimits& limits, bool bodyless,
                                                  std::size_t bodyCap, httpExchangeNotes& notes);

// Writes the request and reads its answer.
[[nodiscard]] result<httpResponse> exchangeHttp(httpWire& wire, const httpRequest& request, const httpsUrl& url,
                                                const httpLimits& limits, httpExchangeNotes& notes);

// Methods whose request may go out a second time when a kept connection
// turns out to be dead: repeating them has the effect of sending them once.
[[nodiscard]] bool httpMethodMayBeResent(std::string_view method);

// Whether a failed exchange on a kept connection should be tried once more
// on a fresh one: nothing of the answer came, the method may be repeated,
// and there is still time.
[[nodiscard]] bool httpShouldResend(std::string_view method, bool keptConnection, const httpExchangeNotes& notes,
                                    const httpLimits& limits);

}  // namespace qv
