// The start-up log: one line per entry,
//   "pid=<pid> <YYYY/MM/DD hh:mm:ss.uuuuuu local time> <text>\n"
// in UTF-8. Until it is given an open file it discards everything, so every
// part of the program may log from the first instruction on. Writes from
// several threads are serialised; lines never interleave.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/files.h"
#include "base/text.h"
#include "base/time_format.h"

namespace qv {

// The id of the running process.
std::uint32_t currentProcessId() noexcept;

class logWriter {
 public:
  logWriter();
  logWriter(wallClock clock, std::uint32_t pid);

  // Appends to an already-open file from now on (a previous file is closed).
  void attach(appendFile file);
  // Opens path for appending (created owner read/write only) and attaches it.
  // On failure the log keeps its previous destination.
  [[nodiscard]] result<void> attachPath(const std::string& path);
  // Closes the file; the log discards again.
  void detach();
  bool attached() const;

  // Writes one line. A failed write is dropped: logging never fails its caller.
  void log(std::string_view text);
  // printf-style convenience.
  void logf(const char* format, ...) QV_PRINTF_FORMAT(2, 3);

  // The full line log(text) would write at instant t (without writing it).
  std::string formatLine(timePoint t, std::string_view text) const;

 private:
  friend void resetStartupLog(wallClock clock, std::uint32_t pid);

  mutable std::mutex mutex_;
  wallClock clock_;
  std::uint32_t pid_;
  appendFile file_;
};

// The process-wide start-up log.
logWriter& startupLog();
// Tests: detach the process-wide log and give it this clock and pid.
void resetStartupLog(wallClock clock = systemClock(), std::uint32_t pid = currentProcessId());

}  // namespace qv
