#include "base/log.h"

#include "base/text.h"

#include <cstdarg>
#include <cstdio>

namespace qv {

logWriter::logWriter() : logWriter(systemClock(), currentProcessId()) {}

logWriter::logWriter(wallClock clock, std::uint32_t pid) : clock_(std::move(clock)), pid_(pid) {}

void logWriter::attach(appendFile file) {
  std::lock_guard lock(mutex_);
  file_ = std::move(file);
}

result<void> logWriter::attachPath(const std::string& path) {
  auto file = appendFile::open(path);
  if (!file) return fail(file.error());
  attach(std::move(*file));
  return {};
}

void logWriter::detach() {
  std::lock_guard lock(mutex_);
  file_.close();
}

bool logWriter::attached() const {
  std::lock_guard lock(mutex_);
  return file_.isOpen();
}

std::string logWriter::formatLine(timePoint t, std::string_view text) const {
  std::string line = stringPrintf("pid=%lu ", static_cast<unsigned long>(pid_));
  line += formatLogTime(t);
  line.push_back(' ');
  line.append(text);
  line.push_back('\n');
  return line;
}

void logWriter::log(std::string_view text) {
  std::lock_guard lock(mutex_);
  if (!file_.isOpen()) return;
  // One write call per line keeps lines whole even for other writers of the file.
  (void)file_.write(formatLine(clock_(), text));
}

void logWriter::logf(const char* format, ...) {
  if (!attached()) return;
  std::va_list args;
  va_start(args, format);
  std::string text = stringPrintfV(format, args);
  va_end(args);
  log(text);
}

namespace {

logWriter& globalLog() {
  static logWriter log;
  return log;
}

}  // namespace

logWriter& startupLog() { return globalLog(); }

void resetStartupLog(wallClock clock, std::uint32_t pid) {
  logWriter& log = globalLog();
  std::lock_guard lock(log.mutex_);
  log.file_.close();
  log.clock_ = std::move(clock);
  log.pid_ = pid;
}

}  // namespace qv
