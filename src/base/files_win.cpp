/*
 * Does the same file work through the Windows API, converting each path to wide characters first
 * and refusing one that cannot be converted. A whole-file write fills and flushes a .tmp, closes
 * it, then moves it over the target. The share modes decide what others may do meanwhile: readFile
 * and appendFile let them write and delete, heldFile lets them read, and the .tmp is exclusive.
 * Handles sit in uniqueFileHandle inside a function and as a plain pointer, null for none, inside
 * the classes.
 */
#include <windows.h>

#include <algorithm>
#include <utility>

#include "base/files.h"
#include "base/handle_win.h"
#include "base/system_error.h"
#include "base/text.h"

namespace qv {

namespace {

// A missing file and a missing folder on the way to it are separate codes in Windows; both become
// errFileMissing.
error systemError(const char* op, const std::string& path, DWORD err) {
  std::string text = stringPrintf("%s %s: %s", op, path.c_str(), systemErrorText(err).c_str());
  if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND) return error(errFileMissing, std::move(text));
  return error(std::move(text));
}

error tooLarge(const std::string& path, std::size_t cap) {
  return error(errFileTooLarge, stringPrintf("read %s: larger than %zu bytes", path.c_str(), cap));
}

// %s stops at the first NUL, so the message shows just the part of the path before it.
error nulInPath(const std::string& path) {
  return error(stringPrintf("invalid path %s: contains a NUL character", path.c_str()));
}

// WriteFile takes a 32-bit count, so large data goes out in pieces of at most 0x40000000 bytes (1
// GiB): 2.5 GiB takes pieces of 1, 1 and 0.5. On false, GetLastError still belongs to the failed
// write.
bool writeAll(HANDLE h, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD chunk = bytes.size() > 0x40000000 ? 0x40000000 : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    if (!WriteFile(h, bytes.data(), chunk, &written, nullptr)) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

bool isSeparator(char c) { return c == '/' || c == '\\'; }

// "C:", "C:\", "\", "\\server\share" and the like: nothing to create.
bool isRoot(const std::string& path) {
  if (path.size() <= 1) return true;
  if (path.size() <= 3 && path[1] == ':') return true;
  if (path.size() > 2 && isSeparator(path[0]) && isSeparator(path[1])) {
    // \\server\share: the share itself is the root.
    const std::size_t server = path.find_first_of("/\\", 2);
    if (server == std::string::npos) return true;
    const std::size_t share = path.find_first_of("/\\", server + 1);
    // In "\\server\share" no separator follows the share, and in "\\server\share\" it is the last
    // character; both are roots. "\\server\share\dir" has more after it and is not.
    return share == std::string::npos || share + 1 == path.size();
  }
  return false;
}

}  // namespace

// Either slash separates. "C:\a" gives "C:\" with its separator, because a bare "C:" means the
// current folder of that drive. "\a" gives "\", and a name without separators gives "".
std::string parentPath(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  if (slash == std::string::npos) return "";
  if (slash == 0) return path.substr(0, 1);
  if (slash == 2 && path[1] == ':') return path.substr(0, 3);
  return path.substr(0, slash);
}

result<void> replaceFile(const std::string& source, const std::string& target) {
  const auto from = wide(source);
  if (!from) return fail(nulInPath(source));
  const auto to = wide(target);
  if (!to) return fail(nulInPath(target));
  // Without MOVEFILE_REPLACE_EXISTING the move would fail whenever target exists.
  // MOVEFILE_WRITE_THROUGH makes the call wait until the move has reached the disk.
  if (!MoveFileExW(from->c_str(), to->c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    // Saved at once, since building the message makes further calls that could change the last
    // error.
    const DWORD err = GetLastError();
    return fail(error(stringPrintf("rename %s %s: %s", source.c_str(), target.c_str(), systemErrorText(err).c_str())));
  }
  return {};
}

result<void> writeFileAtomic(const std::string& path, std::string_view bytes) {
  return writeFileAtomic(path, bytes, {});
}

// beforeReplace, if set, runs when the .tmp is complete and closed and path is still the old file.
result<void> writeFileAtomic(const std::string& path, std::string_view bytes,
                       const std::function<void()>& beforeReplace) {
  const std::string tmp = path + ".tmp";
  const auto name = wide(tmp);
  if (!name) return fail(nulInPath(tmp));
  // CREATE_ALWAYS empties a .tmp left from an earlier run. Share mode 0 means a second writer of
  // the same path fails to open it instead of mixing its bytes in.
  uniqueFileHandle h(CreateFileW(name->c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h) return fail(systemError("open", tmp, GetLastError()));
  if (!writeAll(h.get(), bytes)) return fail(systemError("write", tmp, GetLastError()));
  if (!FlushFileBuffers(h.get())) return fail(systemError("sync", tmp, GetLastError()));
  // Must come before the move: the handle shares nothing, so while open it would block the rename
  // of its own file. The explicit close also reports a failure that the destructor would swallow.
  if (!h.close()) return fail(systemError("close", tmp, GetLastError()));
  if (beforeReplace) beforeReplace();
  return replaceFile(tmp, path);
}

// Climbs until it reaches a root or an existing folder, then creates downwards. For "C:\a\b" with
// neither folder present, the recursion stops at "C:\", then "C:\a" and "C:\a\b" are made.
result<void> createPrivateDirs(const std::string& path) {
  if (path.empty() || isRoot(path)) return {};
  const auto name = wide(path);
  if (!name) return fail(nulInPath(path));
  const DWORD attrs = GetFileAttributesW(name->c_str());
  // A failed query is taken as "not there yet"; if the cause was something else, CreateDirectoryW
  // below runs into it and reports it.
  if (attrs != INVALID_FILE_ATTRIBUTES) {
    if (attrs & FILE_ATTRIBUTE_DIRECTORY) return {};
    return fail(error(stringPrintf("mkdir %s: not a directory", path.c_str())));
  }
  std::string trimmed = path;
  while (trimmed.size() > 1 && isSeparator(trimmed.back()) && !isRoot(trimmed)) trimmed.pop_back();
  const std::string parent = parentPath(trimmed);
  if (!parent.empty() && parent != trimmed) {
    if (auto s = createPrivateDirs(parent); !s) return s;
  }
  // The folder inherits the user profile's access list, which already
  // keeps other users out of the local application data.
  const auto folder = wide(trimmed);
  // folder is used unchecked because trimmed is path without trailing separators, and path has
  // already been converted successfully.
  if (!CreateDirectoryW(folder->c_str(), nullptr)) {
    const DWORD err = GetLastError();
    // Another process may have made the folder since the attributes were queried.
    if (err != ERROR_ALREADY_EXISTS) return fail(systemError("mkdir", trimmed, err));
  }
  return {};
}

namespace {

// The rest of an open file, at most cap bytes.
result<std::string> readOpen(HANDLE h, const std::string& path, std::size_t cap) {
  std::string out;
  LARGE_INTEGER size{};
  if (GetFileSizeEx(h, &size) && size.QuadPart > 0) {
    // Compared as 64 bits before the size is narrowed for reserve, so a huge file cannot wrap to a
    // small number where size_t has 32 bits.
    if (static_cast<std::uint64_t>(size.QuadPart) > cap) return fail(tooLarge(path, cap));
    out.reserve(static_cast<std::size_t>(size.QuadPart));
  }
  char buf[65536];
  for (;;) {
    // One byte past the cap tells a file at the cap from a larger one.
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(sizeof buf, cap + 1 - out.size()));
    DWORD n = 0;
    if (!ReadFile(h, buf, want, &n, nullptr)) return fail(systemError("read", path, GetLastError()));
    // At the end of a file ReadFile succeeds with a count of zero; that, not the size asked for
    // earlier, ends the loop.
    if (n == 0) break;
    out.append(buf, n);
    if (out.size() > cap) return fail(tooLarge(path, cap));
  }
  return out;
}

}  // namespace

result<std::string> readFile(const std::string& path, std::size_t cap) {
  const auto name = wide(path);
  if (!name) return fail(nulInPath(path));
  // Sharing delete lets a writer replace the file while it is being read.
  uniqueFileHandle h(CreateFileW(name->c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h) return fail(systemError("open", path, GetLastError()));
  return readOpen(h.get(), path, cap);
}

// The source is set to null so that one object closes the handle.
heldFile::heldFile(heldFile&& other) noexcept : handle_(other.handle_), bytes_(std::move(other.bytes_)) {
  other.handle_ = nullptr;
}

heldFile& heldFile::operator=(heldFile&& other) noexcept {
  if (this != &other) {
    close();
    handle_ = std::exchange(other.handle_, nullptr);
    bytes_ = std::move(other.bytes_);
  }
  return *this;
}

heldFile::~heldFile() { close(); }

// The open fails if someone already has the file open for writing, an appendFile for example.
// While the result is held, replaceFile onto this path and removeFile of it fail too.
result<heldFile> heldFile::read(const std::string& path, std::size_t cap) {
  const auto name = wide(path);
  if (!name) return fail(nulInPath(path));
  // Read sharing only: nobody writes, deletes or renames it while held.
  uniqueFileHandle h(
      CreateFileW(name->c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h) return fail(systemError("open", path, GetLastError()));
  auto bytes = readOpen(h.get(), path, cap);
  if (!bytes) return fail(bytes.error());
  heldFile f;
  f.handle_ = h.release();
  f.bytes_ = std::move(*bytes);
  return f;
}

bool heldFile::isOpen() const noexcept { return handle_ != nullptr; }

void heldFile::close() noexcept {
  // handle_ uses null for "none", uniqueFileHandle uses INVALID_HANDLE_VALUE, so null is
  // translated to keep CloseHandle from being called on it. The handle is closed when owned goes
  // out of scope, with GetLastError preserved.
  uniqueFileHandle owned(handle_ != nullptr ? static_cast<HANDLE>(handle_) : INVALID_HANDLE_VALUE);
  handle_ = nullptr;
}

result<std::uint64_t> fileSize(const std::string& path) {
  const auto name = wide(path);
  if (!name) return fail(nulInPath(path));
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(name->c_str(), GetFileExInfoStandard, &data)) {
    return fail(systemError("stat", path, GetLastError()));
  }
  // The high half is widened before the shift, as shifting a 32-bit value by 32 is undefined. High
  // 1 and low 5 give 4294967301.
  return (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

result<void> removeFile(const std::string& path) {
  const auto name = wide(path);
  if (!name) return fail(nulInPath(path));
  if (!DeleteFileW(name->c_str())) return fail(systemError("remove", path, GetLastError()));
  return {};
}

appendFile::appendFile(appendFile&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }

appendFile& appendFile::operator=(appendFile&& other) noexcept {
  if (this != &other) {
    close();
    handle_ = other.handle_;
    other.handle_ = nullptr;
  }
  return *this;
}

appendFile::~appendFile() { close(); }

// FILE_APPEND_DATA without general write access makes each write land at the end of the file.
// OPEN_ALWAYS creates a missing file, but not a missing folder.
result<appendFile> appendFile::open(const std::string& path) {
  const auto name = wide(path);
  if (!name) return fail(nulInPath(path));
  uniqueFileHandle h(CreateFileW(name->c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h) return fail(systemError("open", path, GetLastError()));
  appendFile f;
  f.handle_ = h.release();
  return f;
}

bool appendFile::isOpen() const noexcept { return handle_ != nullptr; }

// Data goes to the system without a flush to disk. A failure partway leaves the earlier pieces in
// the file.
result<void> appendFile::write(std::string_view bytes) {
  if (handle_ == nullptr) return fail("write: file is not open");
  if (!writeAll(static_cast<HANDLE>(handle_), bytes)) {
    return fail(error(stringPrintf("write: %s", systemErrorText(GetLastError()).c_str())));
  }
  return {};
}

void appendFile::close() noexcept {
  // Owned again for the moment it takes to give it back.
  uniqueFileHandle owned(handle_ != nullptr ? static_cast<HANDLE>(handle_) : INVALID_HANDLE_VALUE);
  handle_ = nullptr;
}

}  // namespace qv
