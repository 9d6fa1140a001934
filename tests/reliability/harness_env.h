// What the reliability harnesses share: short or full mode, a random source
// whose seed is printed (and can be given back), processes to start and kill,
// the resident memory and open descriptors of this process, and a search for
// a secret in the files a run wrote.
//
// Each harness runs briefly inside the test suite (ctest label "reliability")
// so it cannot rot, and at full length by hand (`make reliability`, which
// sets QV_RELIABILITY=full). Any count can be given through its own
// environment variable instead.
#pragma once

#include <fcntl.h>
#include <malloc.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

extern char** environ;

namespace qv::test {

inline bool fullMode() {
  const char* mode = std::getenv("QV_RELIABILITY");
  return mode != nullptr && std::string_view(mode) == "full";
}

// The count named by the variable, else the short or the full default.
inline long harnessCount(const char* variable, long shortValue, long fullValue) {
  if (const char* v = std::getenv(variable); v != nullptr && *v != '\0') return std::atol(v);
  return fullMode() ? fullValue : shortValue;
}

// A random source whose seed is printed, so a failing run can be replayed
// with QV_RELIABILITY_SEED.
inline std::mt19937_64 seededRandom(const char* harness) {
  std::uint64_t seed = std::random_device{}();
  if (const char* v = std::getenv("QV_RELIABILITY_SEED"); v != nullptr && *v != '\0') seed = std::strtoull(v, nullptr, 10);
  std::printf("%s: random seed %llu (QV_RELIABILITY_SEED replays it)\n", harness,
              static_cast<unsigned long long>(seed));
  return std::mt19937_64(seed);
}

// A process started from a program path, with this process's environment.
class childProcess {
 public:
  explicit childProcess(const std::vector<std::string>& args) {
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Its status lines are not ours to print.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    if (posix_spawn(&pid_, copy[0].c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~childProcess() {
    if (pid_ > 0 && !status_) kill();
  }
  childProcess(const childProcess&) = delete;
  childProcess& operator=(const childProcess&) = delete;

  bool started() const { return pid_ > 0; }

  // Its exit status once it has ended by itself, without waiting.
  std::optional<int> poll() {
    if (!status_ && pid_ > 0) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) status_ = decode(status);
    }
    return status_;
  }
  // Waits for its end.
  int wait() {
    if (!status_ && pid_ > 0) {
      int status = 0;
      while (waitpid(pid_, &status, 0) < 0) {
      }
      status_ = decode(status);
    }
    return status_.value_or(-1);
  }
  // SIGKILL, then reaps it; true when it was still running.
  bool kill() {
    if (pid_ <= 0 || poll()) return false;
    ::kill(pid_, SIGKILL);
    wait();
    return true;
  }

 private:
  static int decode(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }
  pid_t pid_ = -1;
  std::optional<int> status_;
};

// Resident memory of this process in bytes, and its open descriptors.
inline long residentBytes() {
  std::ifstream in("/proc/self/statm");
  long pages = 0, resident = 0;
  in >> pages >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}
// Bytes the allocator has handed out and not had back, over all its arenas:
// a leak grows it, fragmentation only grows the resident memory.
inline long heapInUse() { return static_cast<long>(mallinfo2().uordblks); }
inline int openDescriptors() {
  int n = 0;
  std::error_code ec;
  for (auto it = std::filesystem::directory_iterator("/proc/self/fd", ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec))
    ++n;
  return n;
}

// The files under folder whose bytes hold the secret as it is.
inline std::vector<std::string> filesHolding(const std::string& folder, std::string_view secret) {
  std::vector<std::string> found;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (!it->is_regular_file()) continue;
    std::ifstream in(it->path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.find(secret) != std::string::npos) found.push_back(it->path().string());
  }
  return found;
}

// What identifies one version of a file: a new write changes it.
struct fileStamp {
  bool exists = false;
  ino_t inode = 0;
  long long modified = 0;
  off_t size = 0;
  bool operator==(const fileStamp&) const = default;
};
inline fileStamp stampOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {};
  return {true, st.st_ino, st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec, st.st_size};
}

}  // namespace qv::test
