// Pins the process's time zone for one test and restores it afterwards.
// "EET-2" means two hours east of UTC both for POSIX and for the Windows C
// runtime.
#pragma once

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace qv::test {

class TimeZone {
 public:
  explicit TimeZone(const char* tz) {
    if (const char* old = std::getenv("TZ")) saved_ = old;
    set(tz);
  }
  ~TimeZone() { set(saved_ ? saved_->c_str() : nullptr); }
  TimeZone(const TimeZone&) = delete;
  TimeZone& operator=(const TimeZone&) = delete;

 private:
  static void set(const char* tz) {
#ifdef _WIN32
    _putenv_s("TZ", tz ? tz : "");
    _tzset();
#else
    if (tz) ::setenv("TZ", tz, 1);
    else ::unsetenv("TZ");
    ::tzset();
#endif
  }
  std::optional<std::string> saved_;
};

}  // namespace qv::test
