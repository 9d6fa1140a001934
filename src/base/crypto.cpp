/*
 * Converts bytes to hexadecimal and to and from Base64 without any platform call. Base64 packs
 * three bytes into a 24-bit number and cuts it into four 6-bit indexes into kAlphabet; decoding
 * reverses this through sextet, one group of four characters at a time. Decoding errors carry the
 * byte offset in the input, skipped line breaks included.
 */
#include "base/crypto.h"

#include "base/text.h"

namespace qv {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int sextet(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

std::unexpected<error> illegal(std::size_t at) {
  return fail(stringPrintf("illegal base64 data at input byte %zu", at));
}

}  // namespace

std::string hexLower(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const char c : bytes) {
    // char may be signed; without the cast a byte from 0x80 up could give a negative index.
    const auto b = static_cast<unsigned char>(c);
    out.push_back(kHex[b >> 4]);
    out.push_back(kHex[b & 0xF]);
  }
  return out;
}

std::string base64Encode(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t v = (static_cast<unsigned char>(bytes[i]) << 16) |
                            (static_cast<unsigned char>(bytes[i + 1]) << 8) | static_cast<unsigned char>(bytes[i + 2]);
    out.push_back(kAlphabet[(v >> 18) & 63]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    out.push_back(kAlphabet[(v >> 6) & 63]);
    out.push_back(kAlphabet[v & 63]);
  }
  const std::size_t rest = bytes.size() - i;
  if (rest > 0) {
    // The missing bytes count as zero bits: "M" (0x4D) gives v = 0x4D0000, indexes 19 and 16, and
    // so "TQ==".
    std::uint32_t v = static_cast<unsigned char>(bytes[i]) << 16;
    if (rest == 2) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out.push_back(kAlphabet[(v >> 18) & 63]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    out.push_back(rest == 2 ? kAlphabet[(v >> 6) & 63] : '=');
    out.push_back('=');
  }
  return out;
}

result<std::string> base64Decode(std::string_view text) {
  std::string out;
  out.reserve(text.size() / 4 * 3);
  int group[4];
  int filled = 0;       // characters of the current group
  int padding = 0;      // '=' seen in the current group
  bool ended = false;   // a padded group closed the data
  std::size_t lastAt = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') continue;
    // After a padded group only line breaks may follow.
    if (ended) return illegal(i);
    lastAt = i;
    if (c == '=') {
      // Only the last one or two characters of a group may be padding.
      if (filled < 2) return illegal(i);
      ++padding;
      // Padding fills its place with zero bits, so the group still combines as usual; the padding
      // count then decides how many bytes are kept, one for "TQ==".
      group[filled++] = 0;
    } else {
      const int v = sextet(c);
      if (v < 0 || padding > 0) return illegal(i);
      group[filled++] = v;
    }
    if (filled == 4) {
      const std::uint32_t v = (group[0] << 18) | (group[1] << 12) | (group[2] << 6) | group[3];
      out.push_back(static_cast<char>((v >> 16) & 0xFF));
      if (padding < 2) out.push_back(static_cast<char>((v >> 8) & 0xFF));
      if (padding < 1) out.push_back(static_cast<char>(v & 0xFF));
      ended = padding > 0;
      filled = 0;
      padding = 0;
    }
  }
  // An incomplete group is reported at its last '=' if it has one, else at the end of the input:
  // offset 2 for "TQ=", 3 for "TWE".
  if (filled != 0) return illegal(padding > 0 ? lastAt : text.size());
  return out;
}

}  // namespace qv
