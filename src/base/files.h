// Files in the data folder. Paths are UTF-8; the Windows build converts them to
// UTF-16 at the call. Failures carry the system's own error text.
//
// Whole-file writes go through writeFileAtomic: the bytes are written to
// "<path>.tmp", flushed to the disk, and then moved over <path> in one step.
// A reader sees either the previous complete file or the new complete file;
// a crash or failure at any point leaves the previous file intact.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace qv {

// The file (or a folder on its path) does not exist. Its text is replaced by
// the system's message; compare with is(errFileMissing).
QV_FIXED_ERROR(errFileMissing, "file does not exist");

// Moves source over target, replacing target, and makes the move durable
// (Windows: MoveFileExW with MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
// POSIX: rename, then fsync of the file and of its folder).
[[nodiscard]] result<void> replaceFile(const std::string& source, const std::string& target);

// Writes bytes to path + ".tmp" (created or truncated, owner read/write only),
// flushes it and replaces path with it. A stray ".tmp" from an earlier failure
// is simply overwritten.
[[nodiscard]] result<void> writeFileAtomic(const std::string& path, std::string_view bytes);
// The same, calling beforeReplace once the ".tmp" is written and flushed and
// before it replaces path: tests stand a crash at that point.
[[nodiscard]] result<void> writeFileAtomic(const std::string& path, std::string_view bytes,
                                     const std::function<void()>& beforeReplace);

// Creates the folder and any missing parents, owner-only (0700) where the
// platform has permissions. Folders that already exist are left as they are.
[[nodiscard]] result<void> createPrivateDirs(const std::string& path);

// The file is larger than its reader takes. Its text names the file and the cap.
QV_FIXED_ERROR(errFileTooLarge, "file too large");

// No file the program reads comes near this; readers of files that another
// party can plant give a cap that fits what they hold.
inline constexpr std::size_t kReadFileCap = 64u << 20;

// The whole file; errFileMissing when it does not exist, errFileTooLarge when
// it holds more than cap bytes (whatever its size claims: it may grow while
// read). Never holds more than cap + 1 bytes in memory.
[[nodiscard]] result<std::string> readFile(const std::string& path, std::size_t cap = kReadFileCap);

// A file read whole (as readFile) and kept open until closed or destroyed,
// others meanwhile allowed only to read it: on Windows neither written nor
// deleted nor renamed, so what was checked is what is used. POSIX has no
// such lock; there the descriptor is only kept.
class heldFile {
 public:
  heldFile() noexcept = default;
  heldFile(heldFile&& other) noexcept;
  heldFile& operator=(heldFile&& other) noexcept;
  heldFile(const heldFile&) = delete;
  heldFile& operator=(const heldFile&) = delete;
  ~heldFile();

  [[nodiscard]] static result<heldFile> read(const std::string& path, std::size_t cap = kReadFileCap);

  const std::string& bytes() const { return bytes_; }
  bool isOpen() const noexcept;
  void close() noexcept;

 private:
#ifdef _WIN32
  void* handle_ = nullptr;  // HANDLE; INVALID_HANDLE_VALUE is never stored
#else
  int fd_ = -1;
#endif
  std::string bytes_;
};

// Size in bytes; errFileMissing when it does not exist.
[[nodiscard]] result<std::uint64_t> fileSize(const std::string& path);

// Deletes a file; errFileMissing when it was already gone.
[[nodiscard]] result<void> removeFile(const std::string& path);

// A file or folder name inside a folder, with the platform's separator
// (none added when the folder already ends in one; the bare name for an
// empty folder).
std::string joinPath(std::string_view folder, std::string_view name);

// The folder part of a path ("" when there is none), accepting '/' and, on
// Windows, '\\' as separators.
std::string parentPath(const std::string& path);

// A file opened for appending (created owner read/write only when missing).
// Each write goes to the end of the file as one call.
class appendFile {
 public:
  appendFile() noexcept = default;
  appendFile(appendFile&& other) noexcept;
  appendFile& operator=(appendFile&& other) noexcept;
  appendFile(const appendFile&) = delete;
  appendFile& operator=(const appendFile&) = delete;
  ~appendFile();

  [[nodiscard]] static result<appendFile> open(const std::string& path);

  bool isOpen() const noexcept;
  [[nodiscard]] result<void> write(std::string_view bytes);
  void close() noexcept;

 private:
#ifdef _WIN32
  void* handle_ = nullptr;  // HANDLE; INVALID_HANDLE_VALUE is never stored
#else
  int fd_ = -1;
#endif
};

}  // namespace qv
