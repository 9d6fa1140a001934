#include "base/log.h"

#include "base/text.h"

#include <cstdarg>
#include <cstdio>

namespace qv {

Log::Log() : Log(systemClock(), currentProcessId()) {}

Log::Log(Clock clock, std::uint32_t pid) : clock_(std::move(clock)), pid_(pid) {}

void Log::attach(AppendFile file) {
  std::lock_guard lock(mutex_);
  file_ = std::move(file);
}

Status Log::attachPath(const std::string& path) {
  auto file = AppendFile::open(path);
  if (!file) return fail(file.error());
  attach(std::move(*file));
  return {};
}

void Log::detach() {
  std::lock_guard lock(mutex_);
  file_.close();
}

bool Log::attached() const {
  std::lock_guard lock(mutex_);
  return file_.isOpen();
}

std::string Log::formatLine(TimePoint t, std::string_view text) const {
  std::string line = stringPrintf("pid=%lu ", static_cast<unsigned long>(pid_));
  line += formatLogTime(t);
  line.push_back(' ');
  line.append(text);
  line.push_back('\n');
  return line;
}

void Log::log(std::string_view text) {
  std::lock_guard lock(mutex_);
  if (!file_.isOpen()) return;
  // One write call per line keeps lines whole even for other writers of the file.
  (void)file_.write(formatLine(clock_(), text));
}

void Log::logf(const char* format, ...) {
  if (!attached()) return;
  std::va_list args;
  va_start(args, format);
  std::string text = stringPrintfV(format, args);
  va_end(args);
  log(text);
}

namespace {

Log& globalLog() {
  static Log log;
  return log;
}

}  // namespace

Log& startupLog() { return globalLog(); }

void resetStartupLog(Clock clock, std::uint32_t pid) {
  Log& log = globalLog();
  std::lock_guard lock(log.mutex_);
  log.file_.close();
  log.clock_ = std::move(clock);
  log.pid_ = pid;
}

}  // namespace qv
