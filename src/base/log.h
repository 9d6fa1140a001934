// The start-up log: one line per entry,
//   "pid=<pid> <YYYY/MM/DD hh:mm:ss.uuuuuu local time> <text>\n"
// in UTF-8. Until it is given an open file it discards everything, so every
// part of the program may log from the first instruction on. Writes from
// several threads are serialised; lines never interleave.
//
// Texts often quote what a peer sent (a certificate's subject, an error
// text): every text is escaped on its way in (escapeLogText), so an entry is
// always one line and nobody outside can write a line of their own, and cut
// so that a line is at most kLogLineLimit bytes. Outside events that may
// repeat without end go through a logRepeatLimit.
#pragma once

#include <chrono>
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

// A line of the log, its prefix and newline included, is at most this long:
// whatever a peer sends, one entry costs the bounded file little.
inline constexpr std::size_t kLogLineLimit = 1024;

// The text with everything that could break or disguise a line written out:
// a backslash as "\\\\" (so an escape always means an escape), CR as
// "\\r", LF as "\\n", tab as "\\t", the other ASCII controls and DEL as
// "\\xHH", the C1 controls, the Unicode line breaks and the invisible format
// characters (bidirectional marks and overrides such as U+202E, zero-width
// characters, the byte order mark, the soft hyphen, tag characters) as
// "\\uHHHH" ("\\UHHHHHHHH" above U+FFFF). Everything else, bytes that are
// not UTF-8 included, is kept as it is. At most room bytes: a longer result
// is cut between two characters (never inside one or inside an escape) and
// ends in "…".
std::string escapeLogText(std::string_view text, std::size_t room = SIZE_MAX);

// The texts last logged about one thing that may repeat (a refused
// certificate): one still among them is not news, so a peer alternating
// between a few of them adds no line after the first of each.
class logOnceSet {
 public:
  // True, and remembered, when text is not among the last kRoom ones.
  bool first(const std::string& text);
  // Whether text is among the last kRoom ones (nothing is remembered).
  bool holds(const std::string& text) const;
  // Everything is news again (the thing went back to normal).
  void clear() { recent_.clear(); }

 private:
  static constexpr std::size_t kRoom = 8;
  std::vector<std::string> recent_;
};

// What to log about one event of a kind that may repeat (logRepeatLimit).
enum class logVerdict {
  nothing,  // a repeat, or the kind is silent for now
  line,     // the event's own line
  notice,   // the limit's silenceNotice() instead
};

// Lines about one kind of outside event that may come back without end (a
// certificate refused on every poll of a port anyone may listen on). An event
// is logged when its text is news to a logOnceSet and the kind has logged
// fewer than kLinesPerHour lines in the hour that began with its first line;
// the next news within that hour logs one notice instead, and the kind is
// silent until the hour ends. However many texts a peer cycles through, the
// kind costs the log a few short lines an hour, and what was logged before
// them stays in the bounded file. The instants come from the caller's clock
// (each owner has an injectable one), so tests pin them.
class logRepeatLimit {
 public:
  static constexpr std::size_t kLinesPerHour = 5;
  static constexpr std::chrono::hours kHour{1};

  // kind names the events in the notice: "refused League client certificates".
  explicit logRepeatLimit(std::string kind);

  // What to log for an event named by text at instant now.
  logVerdict note(const std::string& text, timePoint now);
  // "further <kind> are not logged until 21:05:09" (local time): when the
  // current hour ends.
  std::string silenceNotice() const;
  // Every text is news again (the thing went back to normal). The hour's
  // count stays: going back and forth gains a peer no lines.
  void clear() { seen_.clear(); }

 private:
  std::string kind_;
  logOnceSet seen_;
  bool counting_ = false;  // an hour has begun
  timePoint hourStart_{};
  std::size_t lines_ = 0;  // logged in this hour
  bool silent_ = false;    // the notice was logged in this hour
};

class logWriter {
 public:
  logWriter();
  logWriter(wallClock clock, std::uint32_t pid);

  // Appends to an already-open file from now on (a previous file is closed).
  void writeTo(appendFile file);
  // Opens path for appending (created owner read/write only) and writes to it.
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
