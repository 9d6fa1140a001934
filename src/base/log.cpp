#include "base/log.h"

#include "base/text.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace qv {

std::string escapeLogText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7f) {
      out += stringPrintf("\\x%02X", c);
    } else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
      // C1 controls: NEL (U+0085) ends a line for some readers.
      out += stringPrintf("\\u%04X", static_cast<unsigned char>(text[++i]));
    } else if (c == 0xE2 && i + 2 < text.size() && text[i + 1] == '\x80' &&
               (text[i + 2] == '\xA8' || text[i + 2] == '\xA9')) {
      out += text[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
      i += 2;
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  return out;
}

bool logOnceSet::first(const std::string& text) {
  if (std::find(recent_.begin(), recent_.end(), text) != recent_.end()) return false;
  if (recent_.size() >= kRoom) recent_.erase(recent_.begin());
  recent_.push_back(text);
  return true;
}

logWriter::logWriter() : logWriter(systemClock(), currentProcessId()) {}

logWriter::logWriter(wallClock clock, std::uint32_t pid) : clock_(std::move(clock)), pid_(pid) {}

void logWriter::attach(appendFile file) {
  std::lock_guard lock(mutex_);
  file_ = std::move(file);
  path_.clear();
}

result<void> logWriter::attachPath(const std::string& path) {
  auto file = appendFile::open(path);
  if (!file) return fail(file.error());
  const std::uint64_t size = fileSize(path).value_or(0);
  std::lock_guard lock(mutex_);
  file_ = std::move(*file);
  path_ = path;
  size_ = size;
  return {};
}

void logWriter::rotateAbove(std::uint64_t limit, std::string previousSuffix) {
  std::lock_guard lock(mutex_);
  limit_ = limit;
  previousSuffix_ = std::move(previousSuffix);
}

void logWriter::detach() {
  std::lock_guard lock(mutex_);
  file_.close();
  path_.clear();
}

void logWriter::rotateIfFull() {
  if (limit_ == 0 || path_.empty() || size_ <= limit_) return;
  // Other writers of the file (a second copy starting) may have added to it
  // too: the file itself says how large it is.
  size_ = fileSize(path_).value_or(size_);
  if (size_ <= limit_) return;
  file_.close();
  // Losing the old log is better than a log without end.
  (void)replaceFile(path_, path_ + previousSuffix_);
  auto reopened = appendFile::open(path_);
  if (!reopened) {
    path_.clear();  // the log discards from now on
    return;
  }
  file_ = std::move(*reopened);
  size_ = fileSize(path_).value_or(0);
}

bool logWriter::attached() const {
  std::lock_guard lock(mutex_);
  return file_.isOpen();
}

std::string logWriter::formatLine(timePoint t, std::string_view text) const {
  std::string line = stringPrintf("pid=%lu ", static_cast<unsigned long>(pid_));
  line += formatLogTime(t);
  line.push_back(' ');
  line += escapeLogText(text);
  line.push_back('\n');
  return line;
}

void logWriter::log(std::string_view text) {
  std::lock_guard lock(mutex_);
  if (!file_.isOpen()) return;
  rotateIfFull();
  if (!file_.isOpen()) return;
  // One write call per line keeps lines whole even for other writers of the file.
  const std::string line = formatLine(clock_(), text);
  if (file_.write(line)) size_ += line.size();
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
  log.path_.clear();
  log.limit_ = 0;
  log.clock_ = std::move(clock);
  log.pid_ = pid;
}

}  // namespace qv
