// The start-up log: one line per entry,
//   "pid=<pid> <YYYY/MM/DD hh:mm:ss.uuuuuu local time> <text>\n"
// in UTF-8. Until it is given an open file it discards everything, so every
// part of the program may log from the first instruction on. Writes from
// several threads are serialised; lines never interleave.
//
// Texts often quote what a peer sent (a certificate's subject, an error
// text): every text is escaped on its way in (escapeLogText), so an entry is
// always one line and nobody outside can write a line of their own.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/files.h"
#include "base/text.h"
#include "base/time_format.h"

namespace qv {

// The id of the running process.
std::uint32_t currentProcessId() noexcept;

// The text with every control character written out: CR as "\\r", LF as
// "\\n", tab as "\\t", the other ASCII controls and DEL as "\\xHH", and
// the Unicode line breaks and C1 controls as "\\uHHHH". Everything else,
// bytes that are not UTF-8 included, is kept as it is.
std::string escapeLogText(std::string_view text);

// The texts last logged about one thing that may repeat (a refused
// certificate): one still among them is not news, so a peer alternating
// between a few of them adds no line after the first of each.
class logOnceSet {
 public:
  // True, and remembered, when text is not among the last kRoom ones.
  bool first(const std::string& text);
  // Everything is news again (the thing went back to normal).
  void clear() { recent_.clear(); }

 private:
  static constexpr std::size_t kRoom = 8;
  std::vector<std::string> recent_;
};

class logWriter {
 public:
  logWriter();
  logWriter(wallClock clock, std::uint32_t pid);

  // Appends to an already-open file from now on (a previous file is closed).
  void attach(appendFile file);
  // Opens path for appending (created owner read/write only) and attaches it.
  // On failure the log keeps its previous destination.
  [[nodiscard]] result<void> attachPath(const std::string& path);
  // While the file attached by path runs: once it has grown larger than
  // limit bytes, it is moved to its name + previousSuffix (replacing an older
  // one) before the next line, which starts a new file. 0: never.
  void rotateAbove(std::uint64_t limit, std::string previousSuffix);
  // Closes the file; the log discards again.
  void detach();
  bool attached() const;

  // Writes one line. A failed write is dropped: logging never fails its caller.
  // The text is escaped first (escapeLogText).
  void log(std::string_view text);
  // printf-style convenience.
  void logf(const char* format, ...) QV_PRINTF_FORMAT(2, 3);

  // The full line log(text) would write at instant t (without writing it).
  std::string formatLine(timePoint t, std::string_view text) const;

 private:
  friend void resetStartupLog(wallClock clock, std::uint32_t pid);

  mutable std::mutex mutex_;
  wallClock clock_;
  void rotateIfFull();

  std::uint32_t pid_;
  appendFile file_;
  std::string path_;        // when attached by path
  std::uint64_t size_ = 0;  // of the file at path_, as far as this writer knows
  std::uint64_t limit_ = 0;
  std::string previousSuffix_;
};

// The process-wide start-up log.
logWriter& startupLog();
// Tests: detach the process-wide log and give it this clock and pid.
void resetStartupLog(wallClock clock = systemClock(), std::uint32_t pid = currentProcessId());

}  // namespace qv
