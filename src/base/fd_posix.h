// A POSIX file descriptor that is closed on every path out.
#pragma once

#include <unistd.h>

namespace qv {

class uniqueFd {
 public:
  explicit uniqueFd(int fd) : fd_(fd) {}
  ~uniqueFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  uniqueFd(const uniqueFd&) = delete;
  uniqueFd& operator=(const uniqueFd&) = delete;
  int get() const { return fd_; }
  bool ok() const { return fd_ >= 0; }
  // Gives the descriptor up to the caller.
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  // Closes now and reports the result (a delayed write error shows here).
  int close() {
    const int r = ::close(fd_);
    fd_ = -1;
    return r;
  }

 private:
  int fd_;
};

}  // namespace qv
