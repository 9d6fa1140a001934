/*
 * Takes SHA-256 and random bytes from OpenSSL, whose calls used here return 1 on success; any
 * other result becomes an error.
 */
#include <openssl/evp.h>
#include <openssl/rand.h>

#include "base/crypto.h"

namespace qv {

result<std::string> sha256Hex(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr) != 1) {
    return fail("SHA-256 is not available");
  }
  // size is the length actually written, 32 for SHA-256, which leaves out the rest of the larger
  // buffer.
  return hexLower(std::string_view(reinterpret_cast<const char*>(digest), size));
}

result<std::string> randomBytes(std::size_t n) {
  std::string out(n, '\0');
  if (n > 0 && RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(n)) != 1) {
    return fail("the system's random source is not available");
  }
  return out;
}

}  // namespace qv
