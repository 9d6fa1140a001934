// Any bytes as a peer's answer: the HTTP/1.1 framing never crashes or
// throws, ends every answer (the stream here is finite, so every loop must
// come to an end by itself), keeps the body within its cap, and reads the
// same answer the same way whether the bytes come at once or in pieces
// (all but whether the connection looks reusable: bytes after the answer
// that have not arrived yet cannot be seen, which is why the transport
// probes a connection again before it keeps it). The
// head lines also go through the checker alone, as the libcurl transport
// feeds them.
//
// Input: three bytes of settings, then the answer.
//   byte 0  size of the pieces the stream hands out (0: all at once)
//   byte 1  bit 0: the request was HEAD; bit 1: the stream ends without the
//           TLS close
//   byte 2  body cap in units of 4 bytes (255: no cap to speak of)
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/http_framing.h"

namespace {

class fuzzWire final : public qv::httpWire {
 public:
  fuzzWire(std::string_view answer, std::size_t step, readOutcome end) : answer_(answer), step_(step), end_(end) {}

  qv::result<readOutcome> readMore(std::string& into) override {
    if (answer_.empty()) return end_;
    const std::size_t n = std::min(step_, answer_.size());
    into.append(answer_.substr(0, n));
    answer_.remove_prefix(n);
    return readOutcome::data;
  }
  qv::result<void> write(std::string_view) override { return {}; }

 private:
  std::string_view answer_;
  std::size_t step_;
  readOutcome end_;
};

struct seenAnswer {
  bool ok = false;
  int status = 0;
  std::string body;
  bool truncated = false;
  std::string error;
};

seenAnswer readOnce(std::string_view answer, std::size_t step, qv::httpWire::readOutcome end, bool bodyless, std::size_t cap) {
  fuzzWire wire(answer, step, end);
  const qv::httpLimits limits{std::chrono::steady_clock::now() + std::chrono::hours(1), {}};
  qv::httpExchangeNotes notes;
  auto res = qv::readHttpAnswer(wire, limits, bodyless, cap, notes);
  seenAnswer seen;
  seen.ok = res.has_value();
  if (!res) {
    if (!res.error().is(qv::errTransport) || notes.Reusable) std::abort();
    seen.error = res.error().text();
    return seen;
  }
  if (res->Status < 200 || res->Status > 599) std::abort();
  if (res->Body.size() > cap + 1 || res->Truncated != (res->Body.size() > cap)) std::abort();
  if (bodyless && !res->Body.empty()) std::abort();
  if (!notes.AnswerBegun) std::abort();
  seen.status = res->Status;
  seen.body = std::move(res->Body);
  seen.truncated = res->Truncated;
  return seen;
}

void checkLines(std::string_view answer, bool bodyless) {
  qv::httpAnswerChecker checker(bodyless);
  while (!answer.empty()) {
    const std::size_t end = answer.find("\r\n");
    if (!checker.line(answer.substr(0, end))) return;
    if (end == std::string_view::npos) return;
    answer.remove_prefix(end + 2);
    (void)qv::parseChunkSize(answer.substr(0, answer.find("\r\n")));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const std::size_t step = data[0] == 0 ? SIZE_MAX : data[0];
  const bool bodyless = (data[1] & 1) != 0;
  const auto end = (data[1] & 2) ? qv::httpWire::readOutcome::cut : qv::httpWire::readOutcome::closed;
  const std::size_t cap = data[2] == 255 ? (std::size_t{1} << 20) : std::size_t{data[2]} * 4;
  const std::string_view answer(reinterpret_cast<const char*>(data) + 3, size - 3);
  try {
    const seenAnswer pieces = readOnce(answer, step, end, bodyless, cap);
    const seenAnswer whole = readOnce(answer, SIZE_MAX, end, bodyless, cap);
    if (pieces.ok != whole.ok || pieces.status != whole.status || pieces.body != whole.body ||
        pieces.truncated != whole.truncated || pieces.error != whole.error)
      std::abort();
    checkLines(answer, bodyless);
  } catch (...) {
    std::abort();  // the transport must not throw
  }
  return 0;
}
