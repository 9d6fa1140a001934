#include "base/log.h"
#include "base/log_paced.h"

#include "base/text.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace qv {

namespace {

// Characters that show nothing, or turn the text around them, in an editor or
// a terminal: a peer's text could use them to look like something else.
bool invisibleFormat(char32_t cp) {
  return cp == 0x00AD ||                       // soft hyphen
         cp == 0x061C ||                       // Arabic letter mark
         cp == 0x180E ||                       // Mongolian vowel separator
         (cp >= 0x200B && cp <= 0x200F) ||     // zero-width characters, LRM, RLM
         (cp >= 0x202A && cp <= 0x202E) ||     // bidirectional embeddings and overrides
         (cp >= 0x2060 && cp <= 0x206F) ||     // word joiner, invisible operators, isolates
         cp == 0xFEFF ||                       // byte order mark
         (cp >= 0xFFF9 && cp <= 0xFFFB) ||     // interlinear annotation
         (cp >= 0xE0000 && cp <= 0xE007F);     // tag characters
}

// Appends the escaped form of one character, whose bytes in the text are raw.
void appendEscaped(std::string& out, char32_t cp, std::string_view raw) {
  if (cp == kReplacementChar && raw != "\xEF\xBF\xBD") {
    out += raw;  // not UTF-8: kept as it is
  } else if (cp == '\\') {
    out += "\\\\";
  } else if (cp == '\r') {
    out += "\\r";
  } else if (cp == '\n') {
    out += "\\n";
  } else if (cp == '\t') {
    out += "\\t";
  } else if (cp < 0x20 || cp == 0x7f) {
    out += stringPrintf("\\x%02X", static_cast<unsigned>(cp));
  } else if ((cp >= 0x80 && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029 || invisibleFormat(cp)) {
    // C1 controls (NEL ends a line for some readers), the Unicode line and
    // paragraph separators, the invisible ones.
    out += cp > 0xFFFF ? stringPrintf("\\U%08X", static_cast<unsigned>(cp))
                       : stringPrintf("\\u%04X", static_cast<unsigned>(cp));
  } else {
    out += raw;
  }
}

}  // namespace

std::string escapeLogText(std::string_view text, std::size_t room) {
  static constexpr std::string_view kCutMark = "\xE2\x80\xA6";  // …
  std::string out;
  out.reserve(std::min(text.size(), room));
  std::size_t fits = 0;  // the longest escaped start that leaves room for the mark
  std::string one;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t start = pos;
    const char32_t cp = decodeUtf8(text, pos);
    one.clear();
    appendEscaped(one, cp, text.substr(start, pos - start));
    if (one.size() > room - out.size()) {
      out.resize(fits);
      if (kCutMark.size() <= room) out += kCutMark;
      return out;
    }
    out += one;
    if (kCutMark.size() <= room - out.size()) fits = out.size();
  }
  return out;
}

bool logOnceSet::first(const std::string& text) {
  if (holds(text)) return false;
  if (recent_.size() >= kRoom) recent_.erase(recent_.begin());
  recent_.push_back(text);
  return true;
}

bool logOnceSet::holds(const std::string& text) const {
  return std::find(recent_.begin(), recent_.end(), text) != recent_.end();
}

logRepeatLimit::logRepeatLimit(std::string kind) : kind_(std::move(kind)) {}

logVerdict logRepeatLimit::note(const std::string& text, timePoint now) {
  if (seen_.holds(text)) return logVerdict::nothing;
  // A clock set back ends the hour too: it must not leave the kind silent
  // for longer.
  if (!counting_ || now < hourStart_ || now - hourStart_ >= kHour) {
    counting_ = true;
    hourStart_ = now;
    lines_ = 0;
    silent_ = false;
  }
  if (lines_ < kLinesPerHour) {
    ++lines_;
    (void)seen_.first(text);
    return logVerdict::line;
  }
  if (silent_) return logVerdict::nothing;
  silent_ = true;
  return logVerdict::notice;
}

std::string logRepeatLimit::silenceNotice() const {
  return "further " + kind_ + " are not logged until " + formatHourMinuteSecond(hourStart_ + kHour);
}

void logPaced(logWriter& log, logRepeatLimit& limit, const std::string& text, timePoint now,
              const std::function<std::string()>& line) {
  switch (limit.note(text, now)) {
    case logVerdict::line: log.log(line()); return;
    case logVerdict::notice: log.log(limit.silenceNotice()); return;
    case logVerdict::nothing: return;
  }
}

logWriter::logWriter() : logWriter(systemClock(), currentProcessId()) {}

logWriter::logWriter(wallClock clock, std::uint32_t pid) : clock_(std::move(clock)), pid_(pid) {}

void logWriter::writeTo(appendFile file) {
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
  const std::size_t used = line.size() + 1;  // the newline too
  line += escapeLogText(text, kLogLineLimit > used ? kLogLineLimit - used : 0);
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
