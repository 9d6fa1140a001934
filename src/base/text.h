// Text helpers. Text is UTF-8 std::string everywhere; UTF-16 exists only at
// the edge where Windows is called. Ill-formed input never fails here: each
// broken sequence becomes U+FFFD, so conversions are total functions.
#pragma once

#include <cstdarg>
#include <optional>
#include <string>
#include <string_view>

// printf-style format checking; mingw's C++ runtime uses the GNU formats.
#if defined(__MINGW32__)
#define QV_PRINTF_FORMAT(fmt, args) __attribute__((format(gnu_printf, fmt, args)))
#else
#define QV_PRINTF_FORMAT(fmt, args) __attribute__((format(printf, fmt, args)))
#endif

namespace qv {

// snprintf into a std::string.
std::string stringPrintf(const char* format, ...) QV_PRINTF_FORMAT(1, 2);
// The same with the arguments already gathered; `args` is consumed.
std::string stringPrintfV(const char* format, std::va_list args);

inline constexpr char32_t kReplacementChar = 0xFFFD;

// True when the bytes are well-formed UTF-8 (no surrogates, no overlongs,
// nothing above U+10FFFF).
bool isValidUtf8(std::string_view text) noexcept;

// The text with every ill-formed sequence replaced by U+FFFD (one per maximal
// ill-formed subpart, as Unicode recommends).
std::string sanitizeUtf8(std::string_view text);

// Decodes one code point at `pos` and advances it; an ill-formed sequence
// yields U+FFFD and advances past its maximal subpart (at least one byte).
char32_t decodeUtf8(std::string_view text, std::size_t& pos) noexcept;

// Appends the UTF-8 form of a code point (surrogates and values above
// U+10FFFF are written as U+FFFD).
void appendUtf8(std::string& out, char32_t cp);

// UTF-8 to UTF-16 and back; unpaired surrogates become U+FFFD.
std::u16string toUtf16(std::string_view text);
std::string fromUtf16(std::u16string_view text);

// The UTF-16 form of a text for a Windows call, or nothing when the text holds
// a NUL character (it could not survive the trip through a C string).
std::optional<std::u16string> wideUtf16(std::string_view text);

#ifdef _WIN32
// wchar_t is UTF-16 only on Windows.
std::optional<std::wstring> wide(std::string_view text);
std::string fromWide(std::wstring_view text);
#endif

// Simple per-character lower-casing (UnicodeData's lower-case mapping).
char32_t lowerChar(char32_t cp) noexcept;
std::string toLower(std::string_view text);

// Simple case folding (CaseFolding.txt, statuses C and S): two texts that fold
// to the same result are equal without regard to case.
char32_t foldChar(char32_t cp) noexcept;
std::string foldCase(std::string_view text);
bool equalFold(std::string_view a, std::string_view b) noexcept;

// The text without leading and trailing white space (Unicode White_Space).
std::string_view trimSpace(std::string_view text) noexcept;

// The comparison key of a player name: the part before the first '#', without
// surrounding white space, lower-cased. Names are compared by this key.
// Called base everywhere (the key a name is based on): the short name stays,
// though it says less than "nameKey" would.
std::string base(std::string_view name);

}  // namespace qv
