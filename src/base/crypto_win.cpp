/*
 * Takes SHA-256 and random bytes from Windows BCrypt and turns a failed status into an error that
 * shows it in hexadecimal. The hash runs as open, create, feed and finish, with the handles held
 * by owning wrappers so that early returns release them.
 */
#include <windows.h>

#include <bcrypt.h>

#include "base/crypto.h"
#include "base/handle_win.h"
#include "base/text.h"

namespace qv {

namespace {

// Error and warning statuses have the top bit set, which makes them negative.
bool succeeded(NTSTATUS s) { return s >= 0; }

}  // namespace

result<std::string> sha256Hex(std::string_view bytes) {
  auto failure = [](NTSTATUS s) {
    return fail(stringPrintf("SHA-256 is not available (0x%08lx)", static_cast<unsigned long>(s)));
  };
  uniqueBcryptAlgorithm alg;
  NTSTATUS s = BCryptOpenAlgorithmProvider(alg.put(), BCRYPT_SHA256_ALGORITHM, nullptr, 0);
  if (!succeeded(s)) return failure(s);
  uniqueBcryptHash hash;
  unsigned char digest[32];
  s = BCryptCreateHash(alg.get(), hash.put(), nullptr, 0, nullptr, 0, 0);
  std::string_view rest = bytes;
  // Empty input skips the loop and is still finished into a valid digest.
  while (succeeded(s) && !rest.empty()) {
    // The length parameter is a 32-bit ULONG, so 2.5 GiB goes in as three calls.
    const ULONG chunk = rest.size() > 0x40000000 ? 0x40000000 : static_cast<ULONG>(rest.size());
    s = BCryptHashData(hash.get(), reinterpret_cast<PUCHAR>(const_cast<char*>(rest.data())), chunk, 0);
    rest.remove_prefix(chunk);
  }
  if (succeeded(s)) s = BCryptFinishHash(hash.get(), digest, sizeof digest, 0);
  if (!succeeded(s)) return failure(s);
  return hexLower(std::string_view(reinterpret_cast<const char*>(digest), sizeof digest));
}

result<std::string> randomBytes(std::size_t n) {
  std::string out(n, '\0');
  if (n == 0) return out;
  const NTSTATUS s = BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(out.data()), static_cast<ULONG>(n),
                                     BCRYPT_USE_SYSTEM_PREFERRED_RNG);
  if (!succeeded(s)) {
    return fail(stringPrintf("the system's random source is not available (0x%08lx)", static_cast<unsigned long>(s)));
  }
  return out;
}

}  // namespace qv
