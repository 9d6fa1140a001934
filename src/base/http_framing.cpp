/*
 * Writes one HTTP/1.1 request to an httpWire and reads one answer back under a deadline and a stop
 * token. exchangeHttp sends head and body, then readHttpAnswer pulls lines out of an answerReader,
 * which owns the received bytes, and feeds them to an httpAnswerChecker, which decides how the
 * body is framed. The matching body reader then fills the response up to its limit. Along the way
 * httpExchangeNotes records whether any answer bytes came and whether the connection can serve
 * again; httpShouldResend relies on the first of these.
 */
#include "base/http_framing.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace qv {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The -1 for a character that is no hex digit is how parseChunkSize finds the end of the number.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

bool isTokenChar(char c) {
  static constexpr std::string_view extra = "!#$%&'*+-.^_`|~";
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || isDigit(c) || extra.find(c) != std::string_view::npos;
}

bool isToken(std::string_view s) { return !s.empty() && std::all_of(s.begin(), s.end(), isTokenChar); }

// Control characters other than the tab never belong in a head line; a CR or
// LF on its own would let a line mean two different things to two readers.
bool hasControl(std::string_view s) {
  return std::any_of(s.begin(), s.end(), [](char c) {
    // Where char is signed, bytes from 0x80 up are negative and would pass for control characters;
    // the cast lets them through as ordinary text.
    const auto u = static_cast<unsigned char>(c);
    return (u < 0x20 && c != '\t') || u == 0x7f;
  });
}

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

std::string_view trimBlanks(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Calls `each` with every element of a comma-separated field value, trimmed.
template <typename F>
void forEachElement(std::string_view value, F each) {
  // Empty elements are reported too: an empty value gives one call, and "chunked," gives two, the
  // second with an empty string.
  while (true) {
    const std::size_t comma = value.find(',');
    each(trimBlanks(value.substr(0, comma)));
    if (comma == std::string_view::npos) return;
    value.remove_prefix(comma + 1);
  }
}

std::unexpected<error> badAnswer(std::string_view why) {
  return httpTransportError(std::string("bad answer: ") + std::string(why));
}

// A field line split at its colon, with the value's surrounding blanks gone.
struct headerField {
  std::string_view name;
  std::string_view value;
};

result<headerField> splitField(std::string_view text) {
  // front() needs a non-empty line; line() handles the empty one, which ends a head or the
  // trailers, before it gets here.
  if (isBlank(text.front())) return badAnswer("folded header line");
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) return badAnswer("header line without a colon");
  const std::string_view name = text.substr(0, colon);
  if (!isToken(name)) return badAnswer("header name with a blank or a separator");
  return headerField{name, trimBlanks(text.substr(colon + 1))};
}

}  // namespace

result<void> checkHttpLimits(const httpLimits& limits) {
  // Cancellation is tested first, so it is the reason given when the deadline has passed as well.
  if (limits.Stop.stop_requested()) return httpTransportError("cancelled");
  if (std::chrono::steady_clock::now() >= limits.Deadline) return httpTransportError("time limit");
  return {};
}

std::unexpected<error> httpTransportError(std::string_view why) {
  return fail(errTransport, "HTTPS: " + std::string(why));
}

// ---------------------------------------------------------------- heads

result<void> httpAnswerChecker::line(std::string_view text) {
  if (hasControl(text)) return badAnswer("control character in a head line");
  switch (stage_) {
    case answerStage::head: {
      // The 2 stands for the CRLF the reader has stripped. The sum runs over the whole head, so
      // many short lines hit the limit just as one long line does.
      headBytes_ += text.size() + 2;
      if (headBytes_ > kHttpMaxHead) return badAnswer("head too long");
      // An empty line before the status line goes to statusLine as well and is refused there as
      // too short.
      if (!sawStatus_) return statusLine(text);
      if (text.empty()) return endOfHead();
      return field(text);
    }
    case answerStage::body:
    case answerStage::trailers: {
      // Only a chunked body has trailers; they carry nothing we use, but
      // they must be well-formed and they must end.
      if (stage_ == answerStage::body && head_.Body != httpBodyKind::chunked) return badAnswer("lines after the body");
      // The first line after the last chunk still finds the stage at body. If it is empty the
      // answer is done at once; otherwise the stage moves to trailers until an empty line comes.
      trailerBytes_ += text.size() + 2;
      if (trailerBytes_ > kHttpMaxTrailers) return badAnswer("trailers too long");
      if (text.empty()) {
        stage_ = answerStage::done;
        return {};
      }
      stage_ = answerStage::trailers;
      // Only the shape is checked and the field is dropped, so a Content-Length among the trailers
      // cannot change the head already acted upon.
      if (auto f = splitField(text); !f) return std::unexpected(f.error());
      return {};
    }
    case answerStage::done: break;
  }
  return badAnswer("lines after the answer");
}

result<void> httpAnswerChecker::statusLine(std::string_view text) {
  // "HTTP/1.1 200 OK": the version, three digits, then a reason or nothing.
  if (text.size() < 12 || text.substr(0, 7) != "HTTP/1." || (text[7] != '0' && text[7] != '1') || text[8] != ' ')
    return badAnswer("status line");
  // The length test above makes indexes up to 11 valid; index 12 needs its own. "HTTP/1.1 200"
  // passes without a reason, while "HTTP/1.1 2000" fails on its fourth digit.
  if (!isDigit(text[9]) || !isDigit(text[10]) || !isDigit(text[11]) || (text.size() > 12 && text[12] != ' '))
    return badAnswer("status code");
  const int status = (text[9] - '0') * 100 + (text[10] - '0') * 10 + (text[11] - '0');
  if (status < 100 || status > 599) return badAnswer("status code");
  head_ = httpHead{};
  head_.Status = status;
  head_.Http11 = text[7] == '1';
  sawStatus_ = true;
  return {};
}

result<void> httpAnswerChecker::field(std::string_view text) {
  auto f = splitField(text);
  if (!f) return std::unexpected(f.error());
  const auto [name, value] = *f;
  if (equalsNoCase(name, "Content-Length")) {
    // Eighteen digits stay below 10^18, so the sum below cannot overflow 64 bits. Signs, blanks
    // and lists such as "5, 5" fail the digit test.
    if (value.empty() || value.size() > 18 || !std::all_of(value.begin(), value.end(), isDigit))
      return badAnswer("Content-Length");
    std::uint64_t n = 0;
    for (char c : value) n = n * 10 + static_cast<std::uint64_t>(c - '0');
    // A repeated field with the same number is tolerated; a differing one would leave the end of
    // the body in doubt.
    if (sawLength_ && n != head_.Length) return badAnswer("two different Content-Length values");
    sawLength_ = true;
    head_.Length = n;
  } else if (equalsNoCase(name, "Transfer-Encoding")) {
    // We ask for no coding, so the only one a peer may apply is the chunked
    // framing itself, once. Anything else is a body we cannot read.
    int codings = 0;
    bool onlyChunked = true;
    forEachElement(value, [&](std::string_view coding) {
      ++codings;
      onlyChunked = onlyChunked && equalsNoCase(coding, "chunked");
    });
    // Both ways of repeating the coding are caught: "chunked, chunked" counts two codings, and a
    // second field finds sawCoding_ already set.
    if (sawCoding_ || codings != 1 || !onlyChunked) return badAnswer("transfer coding other than chunked");
    sawCoding_ = true;
  } else if (equalsNoCase(name, "Connection")) {
    // The flags add up over several Connection fields, and their meaning waits for endOfHead,
    // where the HTTP version decides which one matters.
    forEachElement(value, [&](std::string_view option) {
      if (equalsNoCase(option, "close")) closeAsked_ = true;
      if (equalsNoCase(option, "keep-alive")) keepAlive_ = true;
    });
  }
  return {};
}

result<void> httpAnswerChecker::endOfHead() {
  const int status = head_.Status;
  if (status < 200) {
    // Interim answers precede the real one; we never ask to switch protocols.
    if (status == 101) return badAnswer("protocol switch");
    // interim_ is not cleared with the rest below. As headBytes_ starts again for each head, this
    // count is what keeps a peer from sending interim answers without end.
    if (++interim_ > kHttpMaxInterim) return badAnswer("too many interim answers");
    sawStatus_ = sawLength_ = sawCoding_ = closeAsked_ = keepAlive_ = false;
    headBytes_ = 0;
    return {};
  }
  // Two framings for one body: the peer and a reader in between could
  // disagree on where it ends.
  if (sawLength_ && sawCoding_) return badAnswer("both Transfer-Encoding and Content-Length");
  if (sawCoding_ && !head_.Http11) return badAnswer("Transfer-Encoding in an HTTP/1.0 answer");
  // HTTP/1.1 keeps the connection unless told to close it; HTTP/1.0 closes unless told to keep it.
  head_.Closes = head_.Http11 ? closeAsked_ : !keepAlive_;
  // This must come before the framing fields are looked at: an answer to HEAD may state a
  // Content-Length although no body follows, and waiting for one would run into the time limit.
  if (bodyless_ || status == 204 || status == 304) {
    head_.Body = httpBodyKind::none;
  } else if (sawCoding_) {
    head_.Body = httpBodyKind::chunked;
  } else if (sawLength_) {
    head_.Body = httpBodyKind::length;
  } else {
    // Only the end of the connection marks the end of this body, so the connection cannot carry
    // another answer, whatever the Connection field said.
    head_.Body = httpBodyKind::untilClose;
    head_.Closes = true;
  }
  stage_ = head_.Body == httpBodyKind::none ? answerStage::done : answerStage::body;
  return {};
}

result<std::uint64_t> parseChunkSize(std::string_view line) {
  std::size_t i = 0;
  std::uint64_t size = 0;
  for (; i < line.size() && hexValue(line[i]) >= 0; ++i) {
    // Sixteen hex digits fill 64 bits, and a seventeenth would shift the top ones out. Leading
    // zeros count as digits too.
    if (i == 16) return badAnswer("chunk size too long");
    size = (size << 4) | static_cast<std::uint64_t>(hexValue(line[i]));
  }
  if (i == 0) return badAnswer("chunk size");
  while (i < line.size() && isBlank(line[i])) ++i;
  if (i == line.size()) return size;
  // Anything after the size must be an extension, which is checked for control characters and then
  // ignored: "1a;x=1" gives 26.
  if (line[i] != ';' || hasControl(line.substr(i))) return badAnswer("chunk size");
  return size;
}

// ---------------------------------------------------------------- requests

std::string httpRequestHead(const httpRequest& request, const httpsUrl& url) {
  // parseHttpsUrl stores an IPv6 address without brackets, and a colon in the host is how it is
  // recognised here. Host ::1 with port 8443 becomes "[::1]:8443".
  std::string host = url.Host.find(':') != std::string::npos ? "[" + url.Host + "]" : url.Host;
  if (url.Port != 443) host += ":" + std::to_string(url.Port);
  std::string head = request.Method + " " + url.Target + " HTTP/1.1\r\nHost: " + host + "\r\n";
  // Names and values are pasted in unchecked, so the request must have passed checkHttpHeader
  // before; a CR or LF here would begin a new line.
  for (const httpHeader& h : request.Headers) head += h.Name + ": " + h.Value + "\r\n";
  // A POST without a body still states a length of 0, so the server does not have to guess. A GET
  // gets the field only if Body is set, even to an empty string.
  if (request.Body || request.Method == "POST")
    head += "Content-Length: " + std::to_string(request.Body ? request.Body->size() : 0) + "\r\n";
  head += "\r\n";
  return head;
}

bool httpMethodMayBeResent(std::string_view method) {
  // Repeating these has the same intended effect on the server as sending them once. POST is left
  // out, since the first copy may have been acted upon. The comparison is case-sensitive, as
  // methods are.
  for (std::string_view m : {"GET", "HEAD", "PUT", "DELETE", "OPTIONS"}) {
    if (method == m) return true;
  }
  return false;
}

bool httpShouldResend(std::string_view method, bool keptConnection, const httpExchangeNotes& notes,
                      const httpLimits& limits) {
  // A kept connection may have been closed by the peer while idle, which shows only on use. A
  // fresh connection that fails is a real failure, and once answer bytes have arrived the server
  // has plainly received something.
  return keptConnection && !notes.AnswerBegun && httpMethodMayBeResent(method) && checkHttpLimits(limits).has_value();
}

// ---------------------------------------------------------------- answers

namespace {

// The received bytes of one answer and the position read up to.
class answerReader {
 public:
  answerReader(httpWire& wire, const httpLimits& limits, httpExchangeNotes& notes)
      : wire_(wire), limits_(limits), notes_(notes) {}

  // One more read. False when the stream has ended; ended() says how.
  result<bool> more() {
    if (auto ok = checkHttpLimits(limits_); !ok) return std::unexpected(ok.error());
    if (end_) return false;
    // Waiting until half the buffer is consumed keeps the cost of moving bytes low. With 100
    // bytes, pos_ 60 and scan_ 62, 40 bytes remain and scan_ becomes 2. The erase is also why a
    // view from line() does not outlive the next read.
    if (pos_ > 0 && pos_ >= buffer_.size() / 2) {  // drop what was consumed
      buffer_.erase(0, pos_);
      scan_ = scan_ > pos_ ? scan_ - pos_ : 0;
      pos_ = 0;
    }
    const std::size_t before = buffer_.size();
    auto r = wire_.readMore(buffer_);
    if (!r) return std::unexpected(r.error());
    // Judged by growth of the buffer and not by the outcome, so bytes that arrive along with the
    // end of the stream count as well.
    if (buffer_.size() > before) notes_.AnswerBegun = true;
    if (*r != httpWire::readOutcome::data) {
      end_ = *r;
      return false;
    }
    return true;
  }

  std::optional<httpWire::readOutcome> ended() const { return end_; }
  std::size_t available() const { return buffer_.size() - pos_; }
  bool drained() const { return pos_ == buffer_.size(); }

  // The error for a stream that ended before the answer did.
  std::unexpected<error> lost() const {
    if (!notes_.AnswerBegun) return httpTransportError("connection closed before the answer");
    return httpTransportError(end_ == httpWire::readOutcome::closed ? "answer cut short" : "connection lost in the answer");
  }

  // The next line without its CRLF; valid until the next call.
  result<std::string_view> line(std::size_t max) {
    while (true) {
      if (auto ok = checkHttpLimits(limits_); !ok) return std::unexpected(ok.error());
      const std::size_t found = buffer_.find("\r\n", std::max(pos_, scan_));
      if (found != std::string::npos) {
        if (found - pos_ > max) return badAnswer("line too long");
        const std::string_view text(buffer_.data() + pos_, found - pos_);
        // Consuming only moves the indexes; the bytes stay in place, which keeps the returned view
        // readable.
        pos_ = scan_ = found + 2;
        return text;
      }
      // One byte beyond max may be the CR of a line that just fits. With max 10, 11 waiting bytes
      // can still turn out valid, but 12 without a CRLF cannot.
      if (available() > max + 1) return badAnswer("line too long");
      // Bytes already searched are not searched again, except the last: after "abc\r" the search
      // resumes at 3 and finds the CRLF when the LF arrives.
      scan_ = std::max(pos_, buffer_.size() - (buffer_.empty() ? 0 : 1));  // a CR may end the buffer
      auto m = more();
      if (!m) return std::unexpected(m.error());
      if (!*m) return lost();
    }
  }

  // Moves up to `want` bytes into the body, never past `limit`.
  std::uint64_t take(std::string& body, std::size_t limit, std::uint64_t want) {
    // The body must not be longer than `limit` on entry, or the subtraction would wrap. Since this
    // never appends past the limit, callers that start with an empty body keep to that.
    const std::size_t n = static_cast<std::size_t>(
        std::min<std::uint64_t>({want, static_cast<std::uint64_t>(available()), limit - body.size()}));
    body.append(buffer_, pos_, n);
    pos_ += n;
    return n;
  }

  // Exactly CRLF next (the end of a chunk's data).
  result<void> crlf() {
    // The CR and the LF may come in separate reads, so both must be there before they are
    // compared.
    while (available() < 2) {
      auto m = more();
      if (!m) return std::unexpected(m.error());
      if (!*m) return lost();
    }
    if (buffer_.compare(pos_, 2, "\r\n") != 0) return badAnswer("chunk longer than its size");
    pos_ += 2;
    scan_ = std::max(scan_, pos_);
    return {};
  }

 private:
  httpWire& wire_;
  const httpLimits& limits_;
  httpExchangeNotes& notes_;
  std::string buffer_;
  std::size_t pos_ = 0;   // first byte not consumed
  std::size_t scan_ = 0;  // where the search for the next CRLF resumes
  std::optional<httpWire::readOutcome> end_;
};

// `full` is a success, not an error: the body was cut at its limit and the rest of the answer was
// left unread.
enum class bodyEnd { complete, full };

// `count` bytes into the body; Full when the body reached its limit first.
result<bodyEnd> readCounted(answerReader& in, const httpLimits& limits, std::string& body, std::size_t limit,
                            std::uint64_t count) {
  // The count is tested before the limit. With a limit of 11, a body of 11 bytes ends as complete,
  // while one of 20 stops with 9 outstanding and reports full.
  while (count > 0) {
    if (auto ok = checkHttpLimits(limits); !ok) return std::unexpected(ok.error());
    if (body.size() >= limit) return bodyEnd::full;
    if (in.available() == 0) {
      auto m = in.more();
      if (!m) return std::unexpected(m.error());
      if (!*m) return in.lost();
      // Go round again after a read, so that the stop token and the deadline are looked at before
      // the new bytes are taken.
      continue;
    }
    count -= in.take(body, limit, count);
  }
  return bodyEnd::complete;
}

result<bodyEnd> readChunked(answerReader& in, const httpLimits& limits, httpAnswerChecker& checker, std::string& body,
                            std::size_t limit) {
  while (true) {
    auto sizeLine = in.line(kHttpMaxChunkLine);
    if (!sizeLine) return std::unexpected(sizeLine.error());
    auto size = parseChunkSize(*sizeLine);
    if (!size) return std::unexpected(size.error());
    // The zero-size chunk has no data and no CRLF of its own; what follows it is trailers or the
    // empty line that ends them.
    if (*size == 0) break;
    auto part = readCounted(in, limits, body, limit, *size);
    // Passes on an error as well as a full body. The chunk's CRLF is not looked for then, because
    // the rest of its data is still unread.
    if (!part || *part == bodyEnd::full) return part;
    if (auto ok = in.crlf(); !ok) return std::unexpected(ok.error());
  }
  // The checker is still at its body stage when this starts. It counts the trailer bytes, so the
  // loop ends even if the peer never sends the empty line.
  while (checker.stage() != httpAnswerChecker::answerStage::done) {
    auto trailer = in.line(kHttpMaxTrailers);
    if (!trailer) return std::unexpected(trailer.error());
    if (auto ok = checker.line(*trailer); !ok) return std::unexpected(ok.error());
  }
  return bodyEnd::complete;
}

result<bodyEnd> readUntilClose(answerReader& in, const httpLimits& limits, std::string& body, std::size_t limit) {
  while (true) {
    if (auto ok = checkHttpLimits(limits); !ok) return std::unexpected(ok.error());
    // Taking comes before reading because the read that brought the end of the head may have
    // brought part of the body too.
    in.take(body, limit, in.available());
    if (body.size() >= limit) return bodyEnd::full;
    auto m = in.more();
    if (!m) return std::unexpected(m.error());
    if (*m) continue;
    // Without a length only the peer's clean close says the body is whole;
    // a connection that just stops may have lost any part of it.
    if (in.ended() == httpWire::readOutcome::closed) return bodyEnd::complete;
    return httpTransportError("connection cut before the TLS close: the answer may be incomplete");
  }
}

}  // namespace

result<httpResponse> readHttpAnswer(httpWire& wire, const httpLimits& limits, bool bodyless, std::size_t bodyCap,
                                    httpExchangeNotes& notes) {
  notes = httpExchangeNotes{};
  answerReader in(wire, limits, notes);
  httpAnswerChecker checker(bodyless);
  // An interim answer leaves the stage at head, so this loop reads past it and goes on to the
  // final answer.
  while (checker.stage() == httpAnswerChecker::answerStage::head) {
    auto text = in.line(kHttpMaxHead);
    if (!text) return std::unexpected(text.error());
    if (auto ok = checker.line(*text); !ok) return std::unexpected(ok.error());
  }
  const httpHead& head = checker.head();
  httpResponse response;
  response.Status = head.Status;
  // The extra byte tells a body that just fits from one that is too large: with a cap of 10, 10
  // bytes are whole and 11 set Truncated. At SIZE_MAX adding one would wrap to a limit of 0.
  const std::size_t limit = bodyCap == SIZE_MAX ? bodyCap : bodyCap + 1;

  result<bodyEnd> end = bodyEnd::complete;
  switch (head.Body) {
    case httpBodyKind::none: break;
    case httpBodyKind::length: end = readCounted(in, limits, response.Body, limit, head.Length); break;
    case httpBodyKind::chunked: end = readChunked(in, limits, checker, response.Body, limit); break;
    case httpBodyKind::untilClose: end = readUntilClose(in, limits, response.Body, limit); break;
  }
  if (!end) return std::unexpected(end.error());
  response.Truncated = response.Body.size() > bodyCap;
  // Every condition matters: an unfinished body or stray bytes in the buffer would be read as the
  // start of the next answer, and a stream that has ended or is to be closed cannot carry one.
  notes.Reusable = *end == bodyEnd::complete && !head.Closes && !in.ended() && in.drained();
  return response;
}

result<httpResponse> exchangeHttp(httpWire& wire, const httpRequest& request, const httpsUrl& url,
                                  const httpLimits& limits, httpExchangeNotes& notes) {
  // readHttpAnswer clears the notes too, but a write may fail before it is reached, and the caller
  // would then judge a resend by an earlier exchange.
  notes = httpExchangeNotes{};
  // Checked before the first write, so a request already cancelled or out of time sends nothing
  // through this function.
  if (auto ok = checkHttpLimits(limits); !ok) return std::unexpected(ok.error());
  if (auto ok = wire.write(httpRequestHead(request, url)); !ok) return std::unexpected(ok.error());
  if (request.Body && !request.Body->empty()) {
    if (auto ok = wire.write(*request.Body); !ok) return std::unexpected(ok.error());
  }
  return readHttpAnswer(wire, limits, request.Method == "HEAD", request.BodyCap, notes);
}

}  // namespace qv
