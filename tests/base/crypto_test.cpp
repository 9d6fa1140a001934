/*
 * Checks hashing, random bytes, hex and Base64 against known answers, round trips and malformed
 * text. Calls that can fail return a result, which is tested before its value or error text is
 * read. The Base64 cases go from sound text through line breaks to refusals, where the error must
 * also name an input offset.
 */
#include "base/crypto.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(Crypto, Sha256KnownAnswers) {
  const std::pair<std::string, const char*> cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const auto& [input, digest] : cases) {
    const auto r = sha256Hex(input);
    ASSERT_TRUE(r) << r.error().text();
    // A mismatch prints the size, since one input is a million characters long.
    EXPECT_EQ(*r, digest) << input.size();
  }
}

TEST(Crypto, RandomBytes) {
  const auto a = randomBytes(16), b = randomBytes(16);
  ASSERT_TRUE(a);
  ASSERT_TRUE(b);
  EXPECT_EQ(a->size(), 16u);
  EXPECT_NE(*a, *b);  // equal with probability 2^-128
  EXPECT_EQ(hexLower(*a).size(), 32u);
  // Asking for no bytes succeeds with an empty string.
  EXPECT_EQ(randomBytes(0), std::string());
}

TEST(Crypto, HexLower) {
  // The explicit length keeps the leading NUL, which would otherwise end the literal at once.
  EXPECT_EQ(hexLower(std::string("\x00\x01\xab\xff", 4)), "0001abff");
  EXPECT_EQ(hexLower(""), "");
}

TEST(Base64, Rfc4648Vectors) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [plain, encoded] : cases) {
    EXPECT_EQ(base64Encode(plain), encoded);
    EXPECT_EQ(base64Decode(encoded), plain) << encoded;
  }
}

TEST(Base64, EveryByteRoundTrips) {
  std::string all;
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
  // 37 leaves remainder 1 when divided by 3, so the lengths 0, 37, 74 and on to 222 pass through
  // each padding form.
  for (std::size_t n = 0; n <= all.size(); n += 37) {
    const std::string part = all.substr(0, n);
    EXPECT_EQ(base64Decode(base64Encode(part)), part);
  }
  // The bits split into 62, 63 and 60, which reaches both symbols outside letters and digits.
  EXPECT_EQ(base64Encode("\xfb\xff"), "+/8=");
}

TEST(Base64, LineBreaksAreSkipped) {
  EXPECT_EQ(base64Decode("Zm9v\r\nYmFy\n"), "foobar");
}

TEST(Base64, RejectsInvalidInput) {
  const char* cases[] = {
      "Zg",         // missing padding
      "Zg=",        // short padding
      "Z===",       // too much padding
      "=Zg=",       // padding first
      "Zm9v!",      // not in the alphabet
      "Zm 9v",      // spaces are not skipped
      "Zm9v-_==",   // URL alphabet
      "Zg==Zg==",   // data after the end
      "Zm9vYg=a",   // data after padding within a group
      "Zm9vY",      // truncated group
  };
  for (const char* text : cases) {
    const auto r = base64Decode(text);
    ASSERT_FALSE(r) << text;
    EXPECT_NE(r.error().text().find("illegal base64 data at input byte"), std::string::npos);
  }
  // The offset counts from zero: four sound characters come before the bad one.
  EXPECT_EQ(base64Decode("Zm9v!").error().text(), "illegal base64 data at input byte 4");
}

}  // namespace
}  // namespace qv
