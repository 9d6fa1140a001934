/*
 * Reads, replaces, appends to and deletes files through POSIX descriptors, and turns failures into
 * error values. A whole-file write goes to a sibling .tmp, is synced, and is then renamed over the
 * target before the folder itself is synced, so a reader finds the old content or the new, not a
 * mixture. Reads share one capped loop, whether the descriptor is dropped afterwards or kept in a
 * heldFile. The helpers report failure through errno, which must be picked up before another call
 * overwrites it.
 */
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/files.h"
#include "base/fd_posix.h"
#include "base/text.h"

namespace qv {

namespace {

error tooLarge(const std::string& path, std::size_t cap) {
  return error(errFileTooLarge, stringPrintf("read %s: larger than %zu bytes", path.c_str(), cap));
}

// err is passed by value, so the formatting here cannot disturb it. ENOENT gets its own code so
// that callers can tell a missing file or folder from other failures without parsing the text.
error systemError(const char* op, const std::string& path, int err) {
  std::string text = stringPrintf("%s %s: %s", op, path.c_str(), std::strerror(err));
  if (err == ENOENT) return error(errFileMissing, std::move(text));
  return error(std::move(text));
}


// A signal may interrupt open before it finishes, hence the retry. O_CLOEXEC keeps the descriptor
// from leaking into programs started with exec. mode matters when O_CREAT creates the file.
int openRetrying(const char* path, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = ::open(path, flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// write may accept part of the data: if 4 of 10 bytes go out, the next round offers the remaining
// 6. On false, errno is still that of the failed write, and some bytes may already be in the file.
bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Makes a rename in this folder durable.
result<void> syncFolder(const std::string& folder) {
  // parentPath gives "" for a bare file name, which means the current folder; open would refuse an
  // empty path.
  const std::string dir = folder.empty() ? "." : folder;
  uniqueFd fd(openRetrying(dir.c_str(), O_RDONLY | O_DIRECTORY));
  if (!fd.ok()) return fail(systemError("open", dir, errno));
  if (::fsync(fd.get()) != 0) return fail(systemError("sync", dir, errno));
  return {};
}

}  // namespace

// "a/b" gives "a", "/a" gives "/", and "a" gives "". A trailing slash counts as a separator, so
// "a/b/" gives "a/b"; createPrivateDirs trims first for that reason.
std::string parentPath(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return "";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

namespace {

// Moves a source whose data is already on the disk over the target.
result<void> moveSynced(const std::string& source, const std::string& target) {
  if (::rename(source.c_str(), target.c_str()) != 0) {
    return fail(error(stringPrintf("rename %s %s: %s", source.c_str(), target.c_str(), std::strerror(errno))));
  }
  // The rename has already happened here, so a failure of this sync reports an error although
  // target holds the new file.
  return syncFolder(parentPath(target));
}

}  // namespace

result<void> replaceFile(const std::string& source, const std::string& target) {
  {
    // The data must be on the disk before the name points at it.
    uniqueFd fd(openRetrying(source.c_str(), O_RDONLY));
    if (!fd.ok()) return fail(systemError("open", source, errno));
    // fsync flushes the file, not just what this descriptor wrote, so a fresh read-only one will
    // do.
    if (::fsync(fd.get()) != 0) return fail(systemError("sync", source, errno));
  }
  return moveSynced(source, target);
}

result<void> writeFileAtomic(const std::string& path, std::string_view bytes) {
  return writeFileAtomic(path, bytes, {});
}

// beforeReplace may be empty. When set, it runs once the new data is synced and closed but before
// path changes; if it throws, the rename is not reached and path keeps its old content.
result<void> writeFileAtomic(const std::string& path, std::string_view bytes,
                       const std::function<void()>& beforeReplace) {
  const std::string tmp = path + ".tmp";
  uniqueFd fd(openRetrying(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600));
  if (!fd.ok()) return fail(systemError("open", tmp, errno));
  // A stray .tmp from an earlier run may have been created more open.
  if (::fchmod(fd.get(), 0600) != 0) return fail(systemError("chmod", tmp, errno));
  if (!writeAll(fd.get(), bytes)) return fail(systemError("write", tmp, errno));
  if (::fsync(fd.get()) != 0) return fail(systemError("sync", tmp, errno));
  // Closed by hand because close can still report a write error, which must stop the rename.
  if (fd.close() != 0) return fail(systemError("close", tmp, errno));
  if (beforeReplace) beforeReplace();
  return moveSynced(tmp, path);
}

// Works upwards until it meets a folder that exists, then creates on the way back: for "a/b/c"
// with just "a" present it makes "a/b", then "a/b/c". Mode 0700 applies to folders made here;
// existing ones keep theirs.
result<void> createPrivateDirs(const std::string& path) {
  if (path.empty()) return {};
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return {};
    return fail(error(stringPrintf("mkdir %s: not a directory", path.c_str())));
  }
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  const std::string parent = parentPath(trimmed);
  if (!parent.empty() && parent != trimmed) {
    if (auto s = createPrivateDirs(parent); !s) return s;
  }
  // EEXIST is accepted because another process may create the folder between the stat and this
  // call.
  if (::mkdir(trimmed.c_str(), 0700) != 0 && errno != EEXIST) return fail(systemError("mkdir", trimmed, errno));
  return {};
}

namespace {

// The rest of an open file, at most cap bytes.
result<std::string> readOpen(int fd, const std::string& path, std::size_t cap) {
  std::string out;
  struct stat st {};
  // The size is a hint that allows an early refusal and a single allocation. It may be 0 for
  // special files or change during the read, so the loop below enforces the cap itself.
  if (::fstat(fd, &st) == 0 && st.st_size > 0) {
    if (static_cast<std::uint64_t>(st.st_size) > cap) return fail(tooLarge(path, cap));
    out.reserve(static_cast<std::size_t>(st.st_size));
  }
  char buf[65536];
  for (;;) {
    // One byte past the cap tells a file at the cap from a larger one.
    const std::size_t want = std::min(sizeof buf, cap + 1 - out.size());
    // With a cap of 10, a 10-byte file is read with room for 11, then with room for 1, which
    // returns 0 and ends the loop. An 11-byte file trips the check after the append.
    const ssize_t n = ::read(fd, buf, want);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(systemError("read", path, errno));
    }
    if (n == 0) break;
    out.append(buf, static_cast<std::size_t>(n));
    if (out.size() > cap) return fail(tooLarge(path, cap));
  }
  return out;
}

}  // namespace

result<std::string> readFile(const std::string& path, std::size_t cap) {
  uniqueFd fd(openRetrying(path.c_str(), O_RDONLY));
  if (!fd.ok()) return fail(systemError("open", path, errno));
  return readOpen(fd.get(), path, cap);
}

// The source is left at -1, so its destructor does not close the descriptor that moved here.
heldFile::heldFile(heldFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)), bytes_(std::move(other.bytes_)) {}

heldFile& heldFile::operator=(heldFile&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = std::exchange(other.fd_, -1);
    bytes_ = std::move(other.bytes_);
  }
  return *this;
}

heldFile::~heldFile() { close(); }

// The descriptor stays open after the read, which keeps the file itself alive even if its name is
// renamed or unlinked. No lock is taken.
result<heldFile> heldFile::read(const std::string& path, std::size_t cap) {
  uniqueFd fd(openRetrying(path.c_str(), O_RDONLY));
  if (!fd.ok()) return fail(systemError("open", path, errno));
  auto bytes = readOpen(fd.get(), path, cap);
  if (!bytes) return fail(bytes.error());
  heldFile f;
  // release hands over ownership; otherwise both fd and f would close the same number.
  f.fd_ = fd.release();
  f.bytes_ = std::move(*bytes);
  return f;
}

bool heldFile::isOpen() const noexcept { return fd_ >= 0; }

void heldFile::close() noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

result<std::uint64_t> fileSize(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return fail(systemError("stat", path, errno));
  return static_cast<std::uint64_t>(st.st_size);
}

result<void> removeFile(const std::string& path) {
  if (::unlink(path.c_str()) != 0) return fail(systemError("remove", path, errno));
  return {};
}

appendFile::appendFile(appendFile&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

appendFile& appendFile::operator=(appendFile&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

appendFile::~appendFile() { close(); }

// O_APPEND makes the system place each write at the current end of the file, even if someone else
// has extended it. Mode 0600 applies when the file is created here.
result<appendFile> appendFile::open(const std::string& path) {
  const int fd = openRetrying(path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  if (fd < 0) return fail(systemError("open", path, errno));
  appendFile f;
  f.fd_ = fd;
  return f;
}

bool appendFile::isOpen() const noexcept { return fd_ >= 0; }

// Does not sync. After a failure, part of bytes may already have been appended.
result<void> appendFile::write(std::string_view bytes) {
  if (fd_ < 0) return fail("write: file is not open");
  if (!writeAll(fd_, bytes)) return fail(error(stringPrintf("write: %s", std::strerror(errno))));
  return {};
}

// Setting -1 makes a second close, or the destructor after a close, do nothing.
void appendFile::close() noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace qv
