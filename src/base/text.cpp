/*
 * Formats text, converts between UTF-8 and UTF-16, and compares names without regard to case.
 * UTF-8 beyond ASCII is read through decodeUtf8, which moves the caller's byte position past one
 * code point, and written through appendUtf8, so broken input turns into U+FFFD in one of these
 * two. Case mapping walks the text the same way and looks up each non-ASCII code point in the
 * shared run tables. Nothing here keeps state between calls.
 */
#include "base/text.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "base/unicode_tables.h"

namespace qv {

// Formats twice: the first pass only measures and uses up its own copy of the arguments, so args
// is still fresh for the second. An empty result or a formatting error (n below 0) gives an empty
// string.
std::string stringPrintfV(const char* format, std::va_list args) {
  std::va_list copy;
  va_copy(copy, args);
  const int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string out;
  if (n > 0) {
    // One extra byte for the NUL that vsnprintf writes; the second resize drops it.
    out.resize(static_cast<std::size_t>(n) + 1);
    std::vsnprintf(out.data(), out.size(), format, args);
    out.resize(static_cast<std::size_t>(n));
  }
  return out;
}

std::string stringPrintf(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::string out = stringPrintfV(format, args);
  va_end(args);
  return out;
}

// pos must be below text.size(), as the lead byte is read unchecked. The bytes E2 82 AC build up
// 0x2, then 0x82, then 0x20AC, six bits joining per continuation byte.
char32_t decodeUtf8(std::string_view text, std::size_t& pos) noexcept {
  const auto b0 = static_cast<unsigned char>(text[pos]);
  if (b0 < 0x80) {
    ++pos;
    return b0;
  }
  // Well-formed sequences per the Unicode standard (table 3-7): the lead byte
  // fixes the length and narrows the range of the second byte.
  int need = 0;
  char32_t cp = 0;
  unsigned char lo = 0x80, hi = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1;
    cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2;
    cp = b0 & 0x0F;
    if (b0 == 0xE0) lo = 0xA0;       // no overlongs
    else if (b0 == 0xED) hi = 0x9F;  // no surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3;
    cp = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;       // no overlongs
    else if (b0 == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
  } else {
    ++pos;
    return kReplacementChar;
  }
  std::size_t i = pos + 1;
  for (int k = 0; k < need; ++k, ++i) {
    if (i >= text.size()) {
      pos = i;
      return kReplacementChar;
    }
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < lo || b > hi) {
      pos = i;  // the offending byte starts the next sequence
      return kReplacementChar;
    }
    lo = 0x80;
    hi = 0xBF;
    cp = (cp << 6) | (b & 0x3F);
  }
  pos = i;
  return cp;
}

bool isValidUtf8(std::string_view text) noexcept {
  std::size_t pos = 0;
  while (pos < text.size()) {
    const auto b = static_cast<unsigned char>(text[pos]);
    if (b < 0x80) {
      ++pos;
      continue;
    }
    const std::size_t start = pos;
    const char32_t cp = decodeUtf8(text, pos);
    // A replacement character is valid only when the text itself held one.
    if (cp == kReplacementChar && text.substr(start, pos - start) != "\xEF\xBF\xBD") return false;
  }
  return true;
}

void appendUtf8(std::string& out, char32_t cp) {
  if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = kReplacementChar;
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string sanitizeUtf8(std::string_view text) {
  if (isValidUtf8(text)) return std::string(text);
  std::string out;
  out.reserve(text.size() + 8);
  std::size_t pos = 0;
  while (pos < text.size()) appendUtf8(out, decodeUtf8(text, pos));
  return out;
}

std::u16string toUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char32_t cp = decodeUtf8(text, pos);
    if (cp < 0x10000) {
      out.push_back(static_cast<char16_t>(cp));
    } else {
      // U+1F600 leaves v = 0xF600: the upper ten bits, 0x3D, give D83D and the lower ten, 0x200,
      // give DE00.
      const char32_t v = cp - 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
    }
  }
  return out;
}

std::string fromUtf16(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t u = text[i];
    // The bound is tested before text[i + 1] is read, so a high surrogate at the very end counts
    // as a lone one.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      appendUtf8(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
      ++i;
    } else {
      appendUtf8(out, u);  // a lone surrogate becomes U+FFFD
    }
  }
  return out;
}

std::optional<std::u16string> wideUtf16(std::string_view text) {
  if (text.find('\0') != std::string_view::npos) return std::nullopt;
  return toUtf16(text);
}

#ifdef _WIN32
std::optional<std::wstring> wide(std::string_view text) {
  auto u = wideUtf16(text);
  if (!u) return std::nullopt;
  return std::wstring(u->begin(), u->end());
}

std::string fromWide(std::wstring_view text) {
  std::u16string u(text.begin(), text.end());
  return fromUtf16(u);
}
#endif

namespace {

// The runs must be sorted by first and must not overlap, since only one candidate is checked. With
// a run of first 0x100, last 0x12E, stride 2 and delta 1, 0x102 maps to 0x103, while 0x103 is off
// the stride and stays.
char32_t mapCase(char32_t cp, const detail::caseRun* runs, std::size_t count) noexcept {
  // The last run that starts at or before cp.
  const detail::caseRun* end = runs + count;
  const detail::caseRun* it =
      std::upper_bound(runs, end, cp, [](char32_t c, const detail::caseRun& r) { return c < r.first; });
  if (it == runs) return cp;
  --it;
  if (cp > it->last || (cp - it->first) % it->stride != 0) return cp;
  // Added in signed 64 bits because delta may be negative.
  return static_cast<char32_t>(static_cast<std::int64_t>(cp) + it->delta);
}

bool isSpace(char32_t cp) noexcept {
  switch (cp) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20:
    case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029:
    case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      return cp >= 0x2000 && cp <= 0x200A;
  }
}

// Maps one code point at a time, so the result may differ in byte length from its source.
template <typename Map>
std::string mapText(std::string_view text, Map map) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const auto b = static_cast<unsigned char>(text[pos]);
    if (b < 0x80) {
      out.push_back(static_cast<char>(map(b)));
      ++pos;
    } else {
      appendUtf8(out, map(decodeUtf8(text, pos)));
    }
  }
  return out;
}

}  // namespace

char32_t lowerChar(char32_t cp) noexcept {
  if (cp < 0x80) return (cp >= 'A' && cp <= 'Z') ? cp + 32 : cp;
  return mapCase(cp, detail::kLowerRuns, detail::kLowerRunsSize);
}

char32_t foldChar(char32_t cp) noexcept {
  if (cp < 0x80) return (cp >= 'A' && cp <= 'Z') ? cp + 32 : cp;
  return mapCase(cp, detail::kFoldRuns, detail::kFoldRunsSize);
}

std::string toLower(std::string_view text) { return mapText(text, lowerChar); }

std::string foldCase(std::string_view text) { return mapText(text, foldChar); }

// Each text keeps its own position, because characters that fold alike may take different numbers
// of bytes. Both must be used up at the end, so a prefix does not equal the longer text. Broken
// sequences decode to U+FFFD and so match each other.
bool equalFold(std::string_view a, std::string_view b) noexcept {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (foldChar(decodeUtf8(a, i)) != foldChar(decodeUtf8(b, j))) return false;
  }
  return i == a.size() && j == b.size();
}

// Returns a view into the caller's bytes, valid only as long as they are. For " ab " first becomes
// 1 and last 3, giving two bytes; for spaces alone first stays at the size and last at 0, so the
// result is empty.
std::string_view trimSpace(std::string_view text) noexcept {
  std::size_t first = text.size(), last = 0;  // [first, last) holds the non-space part
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t start = pos;
    if (!isSpace(decodeUtf8(text, pos))) {
      if (first == text.size()) first = start;
      last = pos;
    }
  }
  if (first >= last) return {};
  return text.substr(first, last - first);
}

// The tag is cut before trimming, so the space in "Ann #1" goes too and the key is "ann". A name
// starting with '#' has an empty key.
std::string base(std::string_view name) {
  const std::size_t hash = name.find('#');
  if (hash != std::string_view::npos) name = name.substr(0, hash);
  return toLower(trimSpace(name));
}

}  // namespace qv
