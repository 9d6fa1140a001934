// Hashing, randomness and Base64. The hash and the random source come from the
// platform (BCrypt on Windows, OpenSSL elsewhere); Base64 is portable.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/error.h"

namespace qv {

// SHA-256 of the bytes as 64 lower-case hexadecimal digits.
[[nodiscard]] result<std::string> sha256Hex(std::string_view bytes);

// n bytes from the system's cryptographic random source.
[[nodiscard]] result<std::string> randomBytes(std::size_t n);

// Lower-case hexadecimal digits of the bytes, two per byte.
std::string hexLower(std::string_view bytes);

// Standard Base64 (RFC 4648 alphabet) with '=' padding.
std::string base64Encode(std::string_view bytes);
// Strict decoding: wrong characters, missing or misplaced padding and a
// truncated final group are errors. Line breaks (CR, LF) are skipped.
[[nodiscard]] result<std::string> base64Decode(std::string_view text);

}  // namespace qv
