/*
 * Checks the text helpers in three groups: conversion between UTF-8 and UTF-16, where ill-formed
 * input is replaced or reported; the name key, trimming and case rules, run over tables of input
 * and expected output; and the generated case tables, compared code point by code point with
 * installed Unicode data. Non-ASCII text is written as byte escapes, so the expectations do not
 * depend on the source file's encoding. The cases share no state, apart from the constant kFFFD.
 */
#include "base/text.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "support/prerequisite.h"

namespace qv {
namespace {

const std::string kFFFD = "\xEF\xBF\xBD";

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST(Text, Utf16RoundTrip) {
  const std::string text = "A \xC8\x98\xC4\x83 \xE2\x82\xAC \xF0\x9F\x98\x80";  // A Șă € 😀
  const std::u16string u = toUtf16(text);
  // The emoji U+1F600 lies outside the BMP and takes two units: less 0x10000 it is 0xF600, whose
  // top ten bits give 0xD83D and whose low ten bits give 0xDE00.
  EXPECT_EQ(u, (std::u16string{u'A', u' ', 0x0218, 0x0103, u' ', 0x20AC, u' ', 0xD83D, 0xDE00}));
  EXPECT_EQ(fromUtf16(u), text);
}

// A prefix that could still have become a valid character counts once, so F0 9F 98 gives one
// replacement. E0 80 AF gives three, because 80 may not follow E0 and each byte then stands alone.
TEST(Text, IllFormedUtf8BecomesReplacementCharacters) {
  // One U+FFFD per maximal ill-formed subpart.
  const std::pair<std::string, std::string> cases[] = {
      {"\xFF", kFFFD},
      {"a\x80" "b", "a" + kFFFD + "b"},
      {"\xE2\x82", kFFFD},                               // truncated at the end
      {"\xE2\x82" "A", kFFFD + "A"},                     // truncated in the middle
      {"\xC0\xAF", repeat(kFFFD, 2)},                    // overlong
      {"\xE0\x80\xAF", repeat(kFFFD, 3)},                // overlong three-byte form
      {"\xED\xA0\x80", repeat(kFFFD, 3)},                // encoded surrogate
      {"\xF4\x90\x80\x80", repeat(kFFFD, 4)},            // above U+10FFFF
      {"\xF0\x9F\x98", kFFFD},                           // truncated four-byte form
      {"\xF0\x9F\x98\xF0\x9F\x98\x80", kFFFD + "\xF0\x9F\x98\x80"},
      {kFFFD, kFFFD},                                    // a real U+FFFD stays one
  };
  for (const auto& [input, expected] : cases) {
    EXPECT_EQ(sanitizeUtf8(input), expected) << testing::PrintToString(input);
    // The route through UTF-16 must replace exactly as many subparts as sanitizeUtf8 does, so both
    // decoders have to split bad input in the same places.
    EXPECT_EQ(fromUtf16(toUtf16(input)), expected) << testing::PrintToString(input);
    EXPECT_TRUE(isValidUtf8(sanitizeUtf8(input)));
  }
  EXPECT_TRUE(isValidUtf8("plain \xC8\x99 \xF0\x9F\x98\x80 " + kFFFD));
  EXPECT_FALSE(isValidUtf8("\xC3"));
  EXPECT_FALSE(isValidUtf8("\xED\xBF\xBF"));
}

TEST(Text, LoneSurrogatesBecomeReplacementCharacters) {
  EXPECT_EQ(fromUtf16(std::u16string{0xD800}), kFFFD);
  // A low surrogate with nothing before it is replaced alone, and the valid pair behind it still
  // decodes. In the next case the x after an unpaired high surrogate must not be swallowed.
  EXPECT_EQ(fromUtf16(std::u16string{0xDC00, 0xD83D, 0xDE00}), kFFFD + "\xF0\x9F\x98\x80");
  EXPECT_EQ(fromUtf16(std::u16string{0xD83D, u'x'}), kFFFD + "x");
}

TEST(Text, WideRefusesNul) {
  // The explicit length 3 matters: built from the literal alone, the string would stop at the NUL
  // and hold only "a".
  EXPECT_FALSE(wideUtf16(std::string("a\0b", 3)).has_value());
  ASSERT_TRUE(wideUtf16("").has_value());
  // Empty text is a valid value and must stay distinct from the nullopt that means refusal.
  EXPECT_TRUE(wideUtf16("")->empty());
  EXPECT_EQ(*wideUtf16("\xC8\x9B"), std::u16string{0x021B});
#ifdef _WIN32
  EXPECT_FALSE(wide(std::string("a\0b", 3)).has_value());
  EXPECT_EQ(*wide("Quarvelin \xC8\x99"), L"Quarvelin \u0219");
  EXPECT_EQ(fromWide(L"\u0218tefan \U0001F600"), "\xC8\x98tefan \xF0\x9F\x98\x80");
#endif
}

// The key is the part before the first '#', trimmed and lower-cased. "Ana # EUNE" leaves "Ana "
// after the cut, so white space has to be trimmed at that new end too. A name with nothing before
// the '#' gives an empty key.
TEST(Text, BaseIsTheNameKey) {
  const std::pair<std::string, std::string> cases[] = {
      {"  Ana#EUNE ", "ana"},
      {"Ana # EUNE", "ana"},
      {"\xC8\x98TEFAN\xC4\x82", "\xC8\x99tefan\xC4\x83"},             // ȘTEFANĂ
      {"\xC2\xA0" "Bob\xE3\x80\x80", "bob"},                           // NBSP, ideographic space
      {"\t\n Zed \r", "zed"},
      {"#tag", ""},
      {"   ", ""},
      {"\xCE\xA9MEGA", "\xCF\x89mega"},                                // Ωmega
      {"\xC4\xB0STANBUL", "istanbul"},                                 // İ lower-cases to i
      {"\xE2\x84\xAA", "k"},                                           // Kelvin sign
      {"A\xFF", "a" + kFFFD},
      {"Name#Tag#More", "name"},
  };
  for (const auto& [name, key] : cases) EXPECT_EQ(base(name), key) << name;
}

TEST(Text, CaseFolding) {
  struct textCase {
    std::string a, b;
    bool equal;
  };
  const textCase cases[] = {
      {"Ana", "aNA", true},
      {"\xC8\x98tefan", "\xC8\x99TEFAN", true},          // Ș / ș
      {"\xCF\x82", "\xCE\xA3", true},                     // final sigma / capital sigma
      {"\xCF\x83", "\xCF\x82", true},                     // sigma / final sigma
      {"\xE2\x84\xAA", "K", true},                        // Kelvin sign
      {"\xC7\x85", "\xC7\x86", true},                     // title-case Dž / dž
      {"\xEA\xAD\xB0", "\xE1\x8E\xA0", true},             // Cherokee small / capital letter A
      {"\xF0\x90\x90\x80", "\xF0\x90\x90\xA8", true},     // Deseret, outside the BMP
      {"Stra\xC3\x9F" "e", "STRASSE", false},             // simple folding never expands
      {"ab", "abc", false},
      {"", "", true},
      {"i", "\xC4\xB0", false},                           // dotted capital I is Turkic-only
  };
  for (const auto& c : cases) {
    EXPECT_EQ(equalFold(c.a, c.b), c.equal) << c.a << " / " << c.b;
    // Equal folded strings and equalFold must agree on each pair; otherwise a lookup by folded key
    // and a direct comparison would treat the same two names differently.
    EXPECT_EQ(foldCase(c.a) == foldCase(c.b), c.equal) << c.a << " / " << c.b;
  }
  EXPECT_EQ(foldCase("\xE1\xBA\x9E"), "\xC3\x9F");  // capital sharp s folds to ß
  EXPECT_EQ(toLower("\xE1\xBA\x9E"), "\xC3\x9F");
  EXPECT_EQ(toLower("\xCF\x82"), "\xCF\x82");       // already lower
}

TEST(Text, TrimSpace) {
  EXPECT_EQ(trimSpace(""), "");
  EXPECT_EQ(trimSpace(" \t"), "");
  EXPECT_EQ(trimSpace(" a b "), "a b");
  EXPECT_EQ(trimSpace("\xE2\x80\xA8x\xE2\x80\x8A"), "x");  // line separator, hair space
  EXPECT_EQ(trimSpace("\xE2\x80\x8Bx"), "\xE2\x80\x8Bx");  // zero-width space is not white space
}

TEST(Text, StringPrintf) {
  EXPECT_EQ(stringPrintf("%s (%d) %zu %lld", "x", -3, std::size_t{7}, 1234567890123LL), "x (-3) 7 1234567890123");
  EXPECT_EQ(stringPrintf("%s", std::string(5000, 'a').c_str()).size(), 5000u);
  EXPECT_EQ(stringPrintf("%.2f", 0.666), "0.67");
}

// The generated tables against the Unicode data they were made from, where the
// data is installed (Debian's unicode-data).
std::optional<std::string> readUnicodeFile(const char* name) {
  std::ifstream in(std::string("/usr/share/unicode/") + name, std::ios::binary);
  // A file that cannot be opened gives nullopt, which the caller can tell from one that is there
  // but empty.
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(Text, TablesMatchUnicodeData) {
  const auto folding = readUnicodeFile("CaseFolding.txt");
  const auto data = readUnicodeFile("UnicodeData.txt");
  QV_NEEDS(folding && data, "Debian's unicode-data (/usr/share/unicode/CaseFolding.txt, UnicodeData.txt)");

  std::map<char32_t, char32_t> fold, lower;
  std::istringstream f(*folding);
  for (std::string line; std::getline(f, line);) {
    if (line.empty() || line[0] == '#') continue;
    unsigned code = 0, mapping = 0;
    char status = 0;
    if (std::sscanf(line.c_str(), "%x; %c; %x;", &code, &status, &mapping) == 3 && (status == 'C' || status == 'S')) {
      fold[code] = mapping;
    }
  }
  std::istringstream d(*data);
  for (std::string line; std::getline(d, line);) {
    std::vector<std::string> fields;
    std::stringstream ls(line);
    for (std::string field; std::getline(ls, field, ';');) fields.push_back(field);
    // Counting from zero, field 13 is the simple lower-case mapping: the entry for 0041 has 0061
    // there. The size check comes first because a shorter line has no such field to read.
    if (fields.size() > 13 && !fields[13].empty()) {
      lower[std::stoul(fields[0], nullptr, 16)] = std::stoul(fields[13], nullptr, 16);
    }
  }
  // Data that was misread stops the test here, before the loop would report the parser's gaps as
  // errors in the tables.
  ASSERT_GT(fold.size(), 1000u);
  ASSERT_GT(lower.size(), 1000u);
  int wrong = 0;
  // A code point missing from a map must map to itself, so the loop also catches table entries
  // that should not exist. It ends once ten mismatches are counted, which keeps a badly wrong
  // table from flooding the output.
  for (char32_t cp = 0; cp <= 0x10FFFF && wrong < 10; ++cp) {
    const auto fi = fold.find(cp);
    const char32_t wantFold = fi == fold.end() ? cp : fi->second;
    const auto li = lower.find(cp);
    const char32_t wantLower = li == lower.end() ? cp : li->second;
    if (foldChar(cp) != wantFold) {
      ++wrong;
      ADD_FAILURE() << std::hex << "fold U+" << static_cast<unsigned>(cp);
    }
    if (lowerChar(cp) != wantLower) {
      ++wrong;
      ADD_FAILURE() << std::hex << "lower U+" << static_cast<unsigned>(cp);
    }
  }
}

}  // namespace
}  // namespace qv
