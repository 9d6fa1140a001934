#include "base/url.h"

namespace qv {

namespace {

bool isUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

void appendEscape(std::string& out, unsigned char c) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += '%';
  out += kHex[c >> 4];
  out += kHex[c & 15];
}

}  // namespace

std::string escapePathSegment(std::string_view text) {
  // "." and ".." as a whole segment are dot-segments: a client or a server
  // resolves them to this folder or the one above, so a name spelled so would
  // ask for another resource. Escaped, they are only a name.
  if (text == "." || text == "..") return text.size() == 1 ? "%2E" : "%2E%2E";
  std::string out;
  for (unsigned char c : text) {
    if (isUnreserved(c) || std::string_view("$&+,:;=@").find(static_cast<char>(c)) != std::string_view::npos) {
      out += static_cast<char>(c);
    } else {
      appendEscape(out, c);
    }
  }
  return out;
}

std::string escapeQueryValue(std::string_view text) {
  std::string out;
  for (unsigned char c : text) {
    if (isUnreserved(c)) {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += '+';
    } else {
      appendEscape(out, c);
    }
  }
  return out;
}

}  // namespace qv
