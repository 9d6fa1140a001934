// Pins the process's time zone for one test and restores it afterwards.
// "EET-2" means two hours east of UTC both for POSIX and for the Windows C
// runtime.
#pragma once

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace qv::test {

class timeZone {
 public:
  explicit timeZone(const char* tz) {
    if (const char* old = std::getenv("TZ")) saved_ = old;
    set(tz);
  }
  ~timeZone() { set(saved_ ? saved_->c_str() : nullptr); }
  timeZone(const timeZone&) = delete;
  timeZone& operator=(const timeZone&) = delete;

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
