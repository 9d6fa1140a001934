/*
 * Keeps one file on disk whose name and content both follow from the digest of the given bytes. An
 * existing file is accepted only after hashing; otherwise the bytes go to a temporary file, which
 * is moved over the final name, read back and hashed again. Both paths return the file still held
 * from the read that was hashed.
 */
#include "edge/loader_file.h"

#include <cstdint>
#include <cstring>

#include "base/crypto.h"
#include "base/files.h"
#include "base/text.h"

namespace qv {

namespace {

std::string inFolder(const std::string& folder, const std::string& name) {
#ifdef _WIN32
  constexpr char kSeparator = '\\';
#else
  constexpr char kSeparator = '/';
#endif
  if (folder.empty() || folder.back() == '/' || folder.back() == kSeparator) return folder + name;
  return folder + kSeparator + name;
}

result<std::string> temporaryName(const std::string& folder) {
  // Eight bytes fill n exactly. The random name keeps two writers in the same folder from sharing
  // a temporary file.
  auto random = randomBytes(8);
  if (!random) return std::unexpected(random.error());
  std::uint64_t n = 0;
  std::memcpy(&n, random->data(), sizeof n);
  return inFolder(folder, stringPrintf("loader-%llu.tmp", static_cast<unsigned long long>(n)));
}

result<void> writeNew(const std::string& path, std::string_view bytes) {
  // A left-over file of the same name must not be appended to.
  if (auto gone = removeFile(path); !gone && !gone.error().is(errFileMissing)) return gone;
  auto file = appendFile::open(path);
  if (!file) return std::unexpected(file.error());
  if (auto written = file->write(bytes); !written) return written;
  // Closed before the caller moves the file, since an open handle can block a move on Windows.
  file->close();
  return {};
}

}  // namespace

std::string loaderFileName(std::string_view sha256HexDigest) {
  return "WebView2Loader-" + std::string(sha256HexDigest.substr(0, 16)) + ".dll";
}

result<loaderFile> ensureLoaderFile(const std::string& folder, std::string_view bytes) {
  auto digest = sha256Hex(bytes);
  if (!digest) return std::unexpected(digest.error());
  if (auto made = createPrivateDirs(folder); !made) return std::unexpected(made.error());
  const std::string path = inFolder(folder, loaderFileName(*digest));

  // Only a file of exactly these bytes can be the one carried here.
  if (auto existing = heldFile::read(path, bytes.size())) {
    // A failed read, a failed hash and a different digest are not reported: each falls through to
    // writing a fresh copy.
    if (auto seen = sha256Hex(existing->bytes()); seen && *seen == *digest) {
      return loaderFile{path, false, std::move(*existing)};
    }
  }

  // Lies in the same folder as the final name, so the move does not cross volumes.
  auto temp = temporaryName(folder);
  if (!temp) return std::unexpected(temp.error());
  result<void> done = writeNew(*temp, bytes);
  if (done) done = replaceFile(*temp, path);
  if (!done) {
    (void)removeFile(*temp);
    // Reports the step that failed; the outcome of the clean-up is dropped so that it cannot hide
    // the cause.
    return std::unexpected(done.error());
  }
  // Held from here; what was written is checked once more, held.
  auto written = heldFile::read(path, bytes.size());
  // No fallback is left at this point, so an unreadable file is an error here, unlike in the first
  // read.
  if (!written) return std::unexpected(written.error());
  if (auto seen = sha256Hex(written->bytes()); !seen || *seen != *digest) {
    return fail(stringPrintf("%s changed while it was written", path.c_str()));
  }
  return loaderFile{path, true, std::move(*written)};
}

}  // namespace qv
