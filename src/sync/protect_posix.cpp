// Without DPAPI the token is sealed with AES-256-GCM under a random key kept
// in a file only the current user can read:
//
//   $QV_PROTECT_KEY_DIR, else $XDG_CONFIG_HOME/quarvelin, else ~/.config/quarvelin
//   holding "token.key" (32 bytes, 0600, folder 0700).
//
// Blob: version byte 1, 12-byte nonce, ciphertext, 16-byte tag. The tag also
// covers the version byte, so any change to the blob, or another key, fails.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/evp.h>

#include "base/crypto.h"
#include "base/fd_posix.h"
#include "base/files.h"
#include "base/text.h"
#include "sync/protect.h"

namespace qv {

namespace {

// seal writes this byte first and unseal compares it before anything else, so raising it makes
// unprotect refuse the blobs stored under the old value.
constexpr unsigned char kBlobVersion = 1;
// Both the AES-256 key length and the exact size readKey demands of the key file.
constexpr std::size_t kKeySize = 32;
// seal and unseal both compute their offsets from this and kTagSize; changing either leaves stored
// blobs unreadable.
constexpr std::size_t kNonceSize = 12;
constexpr std::size_t kTagSize = 16;
constexpr const char* kKeyName = "token.key";

std::string keyFolder() {
  // An override set to an empty string counts as unset. Otherwise its value is the folder itself,
  // with no "quarvelin" appended.
  if (const char* dir = std::getenv("QV_PROTECT_KEY_DIR"); dir != nullptr && dir[0] != '\0') return dir;
  // A relative XDG_CONFIG_HOME is skipped, since the key's place would then depend on the working
  // directory.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && xdg[0] == '/') {
    return std::string(xdg) + "/quarvelin";
  }
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/') {
    // Looks up the effective user, the same id readKey compares the file's owner with. pw_dir
    // points into storage that getpwuid owns, so the path is copied into a string before
    // returning.
    if (const passwd* pw = ::getpwuid(::geteuid()); pw != nullptr) home = pw->pw_dir;
  }
  // The empty string means that no folder could be found; userKey turns it into an error.
  if (home == nullptr || home[0] == '\0') return "";
  return std::string(home) + "/.config/quarvelin";
}


// The key, or nothing when there is no key file yet. A key file that another
// user could read, or that is not exactly a key, is refused.
result<std::optional<std::string>> readKey(const std::string& path) {
  // O_NOFOLLOW makes the open fail when token.key itself is a symbolic link.
  uniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (!fd.ok()) {
    // Only a missing file counts as "no key yet". Any other failure must stay an error, or userKey
    // would go on to create a key although one may exist.
    if (errno == ENOENT) return std::optional<std::string>{};
    return fail(errProtectedKey);
  }
  struct stat st {};
  // fstat checks the descriptor that is read below, so the file cannot be swapped between check
  // and read. The mask 077 covers the group and other bits: 0600 leaves 0 and passes, 0640 leaves
  // 040 and is refused.
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0 ||
      st.st_size != static_cast<off_t>(kKeySize)) {
    return fail(errProtectedKey);
  }
  std::string key(kKeySize, '\0');
  std::size_t got = 0;
  while (got < kKeySize) {
    const ssize_t n = ::read(fd.get(), key.data() + got, kKeySize - got);
    if (n < 0 && errno == EINTR) continue;
    // A return of 0 means the file ended before 32 bytes, for instance because it was cut after
    // fstat; a short key is never returned.
    if (n <= 0) return fail(errProtectedKey);
    got += static_cast<std::size_t>(n);
  }
  return std::optional<std::string>(std::move(key));
}

// Creates the key once. Two processes may race here: each writes a private
// temporary file and links it to the final name, which only one link wins;
// the loser reads the winner's key.
result<std::string> createKey(const std::string& folder, const std::string& path) {
  if (auto made = createPrivateDirs(folder); !made) return fail(errProtectedKey);
  auto key = randomBytes(kKeySize);
  // The random suffix gives each process its own temporary name, so O_EXCL below does not make
  // racing processes fail on each other's file.
  auto tag = randomBytes(8);
  if (!key || !tag) return fail(errProtectedKey);
  const std::string tmp = path + "." + hexLower(*tag) + ".tmp";
  {
    uniqueFd fd(::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd.ok()) return fail(errProtectedKey);
    // A short write counts as a failure. The fsync comes before the link so that token.key does
    // not name a file whose bytes have not reached the disk.
    const bool written = ::write(fd.get(), key->data(), key->size()) == static_cast<ssize_t>(key->size()) &&
                         ::fsync(fd.get()) == 0;
    if (!written) {
      ::unlink(tmp.c_str());
      return fail(errProtectedKey);
    }
  }
  // link fails with EEXIST where rename would replace the file. Replacing a key would make every
  // blob sealed with it unreadable.
  const int linked = ::link(tmp.c_str(), path.c_str());
  // Saved now because the unlink below may change errno.
  const int linkErr = errno;
  ::unlink(tmp.c_str());
  if (linked != 0) {
    if (linkErr != EEXIST) return fail(errProtectedKey);
    // The winner's file passes the same owner, mode and size checks as on any other read.
    auto existing = readKey(path);
    if (!existing || !*existing) return fail(errProtectedKey);
    return std::move(**existing);
  }
  // Syncing the folder makes the new name itself durable. It is best effort: a failure here does
  // not fail the call.
  uniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.ok()) ::fsync(dir.get());
  return std::move(*key);
}

// Reads the key and creates it only when create is set, which is the case for protect alone. A new
// key could not open an existing blob, so unprotect fails instead. A key file that readKey refuses
// is an error too and is not replaced.
result<std::string> userKey(bool create) {
  const std::string folder = keyFolder();
  if (folder.empty()) return fail(errProtectedKey);
  const std::string path = folder + "/" + kKeyName;
  auto key = readKey(path);
  if (!key) return fail(key.error());
  if (*key) return std::move(**key);
  if (!create) return fail(errProtectedKey);
  return createKey(folder, path);
}

// Releases the context on every return path of seal and unseal.
struct cipherFree {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using uniqueCipher = std::unique_ptr<EVP_CIPHER_CTX, cipherFree>;

// OpenSSL takes unsigned char pointers. The overload for a non-const string gives the writable
// one; both are valid only until the string is resized.
const unsigned char* bytesOf(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }
unsigned char* bytesOf(std::string& s) { return reinterpret_cast<unsigned char*>(s.data()); }

// Builds the blob in one buffer. With 40 clear bytes head is 13, the ciphertext takes bytes 13 to
// 52, the tag starts at 53 and the blob is 69 bytes long. The nonce is drawn anew for each call,
// because GCM must not repeat one under the same key.
result<std::string> seal(const std::string& key, std::string_view clear) {
  auto nonce = randomBytes(kNonceSize);
  if (!nonce) return fail(errProtectedKey);
  uniqueCipher c(EVP_CIPHER_CTX_new());
  std::string blob(1, static_cast<char>(kBlobVersion));
  blob += *nonce;
  const std::size_t head = blob.size();
  blob.resize(head + clear.size() + kTagSize);
  int n = 0, m = 0;
  // The order matters: cipher, nonce length, key and nonce, authenticated byte, data, final, and
  // only then the tag. The chain stops at the first failure, including a context that could not be
  // allocated. The second update overwrites the n that the version byte set.
  const bool ok =
      c && EVP_EncryptInit_ex(c.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
      EVP_CIPHER_CTX_ctrl(c.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1 &&
      EVP_EncryptInit_ex(c.get(), nullptr, nullptr, bytesOf(key), bytesOf(*nonce)) == 1 &&
      EVP_EncryptUpdate(c.get(), nullptr, &n, bytesOf(blob), 1) == 1 &&  // the version byte, authenticated
      EVP_EncryptUpdate(c.get(), bytesOf(blob) + head, &n, bytesOf(clear), static_cast<int>(clear.size())) == 1 &&
      EVP_EncryptFinal_ex(c.get(), bytesOf(blob) + head + n, &m) == 1 &&
      EVP_CIPHER_CTX_ctrl(c.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, bytesOf(blob) + head + clear.size()) == 1;
  if (!ok || static_cast<std::size_t>(n + m) != clear.size()) return fail(errProtectedKey);
  return blob;
}

result<std::string> unseal(const std::string& key, std::string_view blob) {
  // The shortest blob accepted is 1 + 12 + 16 = 29 bytes; the check also keeps the subtraction
  // below from wrapping around.
  if (blob.size() < 1 + kNonceSize + kTagSize || static_cast<unsigned char>(blob[0]) != kBlobVersion) {
    return fail(errProtectedKey);
  }
  const std::string_view nonce = blob.substr(1, kNonceSize);
  // For a 45-byte blob this is 45 - 1 - 12 - 16 = 16 bytes, starting at offset 13.
  const std::string_view sealed = blob.substr(1 + kNonceSize, blob.size() - 1 - kNonceSize - kTagSize);
  // Copied because the control call that sets the tag takes a non-const pointer.
  std::string tag(blob.substr(blob.size() - kTagSize));
  std::string clear(sealed.size(), '\0');
  uniqueCipher c(EVP_CIPHER_CTX_new());
  int n = 0, m = 0;
  unsigned char last[16];
  // The version byte must be fed in just as seal did, or the tag will not match. The decrypted
  // bytes are unverified until the final call succeeds, so they are not returned before that.
  const bool ok =
      c && EVP_DecryptInit_ex(c.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
      EVP_CIPHER_CTX_ctrl(c.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1 &&
      EVP_DecryptInit_ex(c.get(), nullptr, nullptr, bytesOf(key), bytesOf(nonce)) == 1 &&
      EVP_DecryptUpdate(c.get(), nullptr, &n, bytesOf(blob), 1) == 1 &&
      EVP_DecryptUpdate(c.get(), bytesOf(clear), &n, bytesOf(sealed), static_cast<int>(sealed.size())) == 1 &&
      EVP_CIPHER_CTX_ctrl(c.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, bytesOf(tag)) == 1 &&
      EVP_DecryptFinal_ex(c.get(), last, &m) == 1;  // checks the tag
  if (!ok || m != 0) return fail(errProtectedKey);
  clear.resize(static_cast<std::size_t>(n));
  return clear;
}

result<std::string> withUserKey(std::string_view bytes, bool unprotect) {
  if (bytes.empty()) return fail(errEmptyKey);
  // The limit of 1073741824 bytes keeps the size casts to int in seal and unseal in range.
  if (bytes.size() > (1u << 30)) return fail(errProtectedKey);
  auto key = userKey(!unprotect);
  if (!key) return fail(key.error());
  return unprotect ? unseal(*key, bytes) : seal(*key, bytes);
}

}  // namespace

// Creates the key file on first use. Protecting the same bytes twice gives different blobs, so
// blobs cannot be compared to see whether the token changed.
result<std::string> protect(std::string_view bytes) { return withUserKey(bytes, false); }

result<std::string> unprotect(std::string_view blob) { return withUserKey(blob, true); }

}  // namespace qv
