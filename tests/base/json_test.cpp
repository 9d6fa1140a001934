/*
 * Checks the mapping between JSON text and C++ records in both directions. Records list their keys
 * in a jsonFields tuple, which decodeJson uses to fill members and encodeJson uses to write them.
 * A table of inputs drives the decoding tests, each with either a check on the filled record or a
 * fragment the error must mention. The writing tests compare exact text, so key order, escaping
 * and number format are all fixed by them, and a final round trip joins the two directions.
 */
#include "base/json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>

namespace qv {
namespace {

struct inner {
  int Level = 0;
  std::string Tag;
  // Each entry ties a key to a member pointer. Level has no omitEmpty and so is written even when
  // 0, while an empty Tag disappears: a default inner becomes {"level":0}.
  static constexpr auto jsonFields() {
    return std::tuple{jsonField("level", &inner::Level), jsonField("tag", &inner::Tag, omitEmpty)};
  }
};

// One member for each kind of value the mapping handles, so a single record serves the decode
// table, the writing tests and the round trip.
struct sample {
  std::string Name;
  std::int64_t Count = 0;
  int Small = 0;
  bool On = false;
  double Ratio = 0;
  std::map<std::string, std::int64_t> Done;
  std::vector<std::string> Players;
  inner In;
  std::vector<inner> Rows;
  jsonValue Raw;
  std::optional<int> Maybe;
  std::string Sir;     // non-ASCII key
  std::string Kelvin;  // folds from U+212A KELVIN SIGN
  // The tuple's order is the order of the written keys. Entries without omitEmpty (name, count,
  // done, in) appear even in a default record.
  static constexpr auto jsonFields() {
    return std::tuple{jsonField("name", &sample::Name),
                      jsonField("count", &sample::Count),
                      jsonField("small", &sample::Small, omitEmpty),
                      jsonField("on", &sample::On, omitEmpty),
                      jsonField("ratio", &sample::Ratio, omitEmpty),
                      jsonField("done", &sample::Done),
                      jsonField("players", &sample::Players, omitEmpty),
                      jsonField("in", &sample::In),
                      jsonField("rows", &sample::Rows, omitEmpty),
                      jsonField("raw", &sample::Raw, omitEmpty),
                      jsonField("maybe", &sample::Maybe, omitEmpty),
                      jsonField("\xC8\x99ir", &sample::Sir, omitEmpty),  // "șir"
                      jsonField("kelvin", &sample::Kelvin, omitEmpty)};
  }
};

// Two fields whose keys differ only in case.
struct twoCases {
  std::string Lower;
  std::string Upper;
  static constexpr auto jsonFields() {
    return std::tuple{jsonField("id", &twoCases::Lower), jsonField("ID", &twoCases::Upper)};
  }
};

// One row of the decode table. A null check marks an input that must be refused, and errorMentions
// is then searched for in the error text; its empty default would match any text.
struct decodeCase {
  const char* name;
  std::string input;
  std::function<void(const sample&)> check;  // null: the decode must fail
  const char* errorMentions = "";
};

class JsonDecode : public ::testing::TestWithParam<decodeCase> {};

TEST_P(JsonDecode, Reads) {
  const decodeCase& c = GetParam();
  // A fresh record for each row, so the rows on absent and null values can expect plain defaults.
  sample s;
  const result<void> st = decodeJson(c.input, s);
  // Failure rows must return here, because calling an empty std::function would throw.
  if (!c.check) {
    ASSERT_FALSE(st) << "decoded without error: " << c.input;
    EXPECT_NE(st.error().text().find(c.errorMentions), std::string::npos) << st.error().text();
    return;
  }
  ASSERT_TRUE(st) << st.error().text();
  c.check(s);
}

// Mismatch rows expect the path to the bad value, such as "rows[0].level" for a text level in the
// first row. Integer members refuse 3.0 and 1e2 although both are whole numbers, yet a double
// accepts 3. The value 9223372036854775808 is one above the int64 maximum. The last argument turns
// each row's name into the test name, so names must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, JsonDecode,
    ::testing::Values(
        decodeCase{"exact_match_wins_after", R"({"NAME":"upper","name":"exact"})",
                   [](const sample& s) { EXPECT_EQ(s.Name, "exact"); }},
        decodeCase{"exact_match_wins_before", R"({"name":"exact","Name":"upper"})",
                   [](const sample& s) { EXPECT_EQ(s.Name, "exact"); }},
        decodeCase{"case_insensitive", R"({"NaMe":"x","COUNT":7,"In":{"LEVEL":2}})",
                   [](const sample& s) {
                     EXPECT_EQ(s.Name, "x");
                     EXPECT_EQ(s.Count, 7);
                     // Case is ignored at every level here: "In" finds the nested record and
                     // "LEVEL" its member.
                     EXPECT_EQ(s.In.Level, 2);
                   }},
        decodeCase{"non_ascii_key_folded", "{\"\xC8\x98IR\":\"da\"}",  // "ȘIR"
                   [](const sample& s) { EXPECT_EQ(s.Sir, "da"); }},
        decodeCase{"kelvin_sign_folds_to_k", "{\"\xE2\x84\xAA" "ELVIN\":\"k\"}",
                   [](const sample& s) { EXPECT_EQ(s.Kelvin, "k"); }},
        decodeCase{"absent_leaves_zero", R"({})",
                   [](const sample& s) {
                     EXPECT_EQ(s.Name, "");
                     EXPECT_EQ(s.Count, 0);
                     EXPECT_TRUE(s.Done.empty());
                     // A raw value that was never filled is JSON null, so an absent key and an
                     // explicit null look the same here.
                     EXPECT_TRUE(s.Raw.is_null());
                     EXPECT_FALSE(s.Maybe.has_value());
                   }},
        decodeCase{"null_leaves_zero",
                   R"({"name":null,"count":null,"on":null,"done":null,"players":null,"in":null,"raw":null,"maybe":null})",
                   [](const sample& s) {
                     EXPECT_EQ(s.Name, "");
                     EXPECT_EQ(s.Count, 0);
                     EXPECT_FALSE(s.On);
                     EXPECT_TRUE(s.Done.empty());
                     EXPECT_TRUE(s.Players.empty());
                     EXPECT_EQ(s.In.Level, 0);
                     EXPECT_TRUE(s.Raw.is_null());
                     EXPECT_FALSE(s.Maybe.has_value());
                   }},
        decodeCase{"null_elements_are_zero", R"({"players":["a",null],"done":{"1":null,"2":5}})",
                   [](const sample& s) {
                     // A null element keeps its place as a default value instead of being dropped,
                     // so the list still has two entries and the key "1" still exists with 0.
                     EXPECT_EQ(s.Players, (std::vector<std::string>{"a", ""}));
                     EXPECT_EQ(s.Done, (std::map<std::string, std::int64_t>{{"1", 0}, {"2", 5}}));
                   }},
        decodeCase{"unknown_keys_ignored", R"({"other":[1,{"x":true}],"name":"n"})",
                   [](const sample& s) { EXPECT_EQ(s.Name, "n"); }},
        decodeCase{"containers_and_nested", R"({"players":["a","b"],"done":{"9":1700000000},"rows":[{"level":1},{"level":2,"tag":"t"}]})",
                   [](const sample& s) {
                     EXPECT_EQ(s.Players.size(), 2u);
                     EXPECT_EQ(s.Done.at("9"), 1700000000);
                     ASSERT_EQ(s.Rows.size(), 2u);
                     EXPECT_EQ(s.Rows[1].Tag, "t");
                   }},
        decodeCase{"raw_passthrough", R"({"raw":{"b":[1,"x"],"a":null}})",
                   [](const sample& s) {
                     ASSERT_TRUE(s.Raw.is_object());
                     EXPECT_EQ(s.Raw["b"][1], "x");
                     EXPECT_TRUE(s.Raw["a"].is_null());
                   }},
        decodeCase{"optional_present", R"({"maybe":4})", [](const sample& s) { EXPECT_EQ(s.Maybe, 4); }},
        decodeCase{"double_takes_integer", R"({"ratio":3})", [](const sample& s) { EXPECT_EQ(s.Ratio, 3.0); }},
        decodeCase{"int64_extremes", R"({"count":-9223372036854775808,"small":-2147483648})",
                   [](const sample& s) {
                     // The minimum's magnitude is one more than the maximum's, so reading the
                     // digits as a positive int64 and then negating would overflow.
                     EXPECT_EQ(s.Count, std::numeric_limits<std::int64_t>::min());
                     EXPECT_EQ(s.Small, std::numeric_limits<int>::min());
                   }},
        decodeCase{"invalid_utf8_becomes_replacement", "{\"name\":\"a\xFF\"}",
                   [](const sample& s) { EXPECT_EQ(s.Name, "a\xEF\xBF\xBD"); }},
        decodeCase{"string_for_string_field_mismatch", R"({"name":5})", nullptr, "\"name\""},
        decodeCase{"integer_from_text", R"({"count":"5"})", nullptr, "\"count\""},
        decodeCase{"integer_from_fraction", R"({"count":1.5})", nullptr, "\"count\""},
        decodeCase{"integer_from_float_literal", R"({"count":3.0})", nullptr, "\"count\""},
        decodeCase{"integer_from_exponent", R"({"count":1e2})", nullptr, "\"count\""},
        decodeCase{"int_out_of_range", R"({"small":3000000000})", nullptr, "\"small\""},
        decodeCase{"int64_out_of_range", R"({"count":9223372036854775808})", nullptr, "\"count\""},
        decodeCase{"bool_from_number", R"({"on":1})", nullptr, "\"on\""},
        decodeCase{"element_mismatch_path", R"({"players":["a",1]})", nullptr, "\"players[1]\""},
        decodeCase{"map_value_mismatch_path", R"({"done":{"1":"x"}})", nullptr, "\"done.1\""},
        decodeCase{"nested_mismatch_path", R"({"rows":[{"level":"x"}]})", nullptr, "\"rows[0].level\""},
        decodeCase{"array_for_record", R"([1,2])", nullptr, "an array"},
        decodeCase{"syntax_error", R"({"name":)", nullptr, "json:"},
        decodeCase{"empty_input", "", nullptr, "json:"},
        decodeCase{"trailing_garbage", R"({} x)", nullptr, "json:"},
        decodeCase{"too_deep", std::string(600, '['), nullptr, "too deep"}),
    [](const ::testing::TestParamInfo<decodeCase>& info) { return std::string(info.param.name); });

// Ignoring case has a limit: "id" matches Lower exactly and must not also fill Upper, whose key
// "ID" differs only in case.
TEST(Json, KeyThatNamesAnotherFieldExactlyIsNotBorrowed) {
  twoCases t;
  ASSERT_TRUE(decodeJson(R"({"id":"a"})", t));
  EXPECT_EQ(t.Lower, "a");
  EXPECT_EQ(t.Upper, "");

  twoCases both;
  ASSERT_TRUE(decodeJson(R"({"Id":"folded"})", both));
  // "Id" equals neither key exactly, so the order in jsonFields decides and Lower, listed first,
  // takes the value.
  EXPECT_EQ(both.Lower, "folded");  // first field that matches
}

TEST(Json, NullDocumentLeavesTargetAlone) {
  sample s;
  // Set beforehand to show that a top-level null counts as success and changes nothing, rather
  // than resetting the record.
  s.Name = "kept";
  ASSERT_TRUE(decodeJson("null", s));
  EXPECT_EQ(s.Name, "kept");
}

TEST(Json, NumReadsOnlyNumbers) {
  EXPECT_EQ(num(jsonValue(42)), 42.0);
  EXPECT_EQ(num(jsonValue(-7)), -7.0);
  // Above the int64 maximum of about 9.22e18 but within uint64, so this value covers the unsigned
  // case; a signed conversion would turn it negative.
  EXPECT_EQ(num(jsonValue(std::uint64_t{18000000000000000000u})), 18000000000000000000.0);
  EXPECT_EQ(num(jsonValue(2.5)), 2.5);
  EXPECT_EQ(num(*parseJson("1e3")), 1000.0);
  // Anything that is not a number yields 0, even text holding digits or a boolean true, with no
  // conversion attempted.
  EXPECT_EQ(num(jsonValue("12")), 0.0);
  EXPECT_EQ(num(jsonValue(true)), 0.0);
  EXPECT_EQ(num(jsonValue()), 0.0);
  EXPECT_EQ(num(jsonValue::object()), 0.0);
  EXPECT_EQ(num(jsonValue::array({1})), 0.0);
}

TEST(Json, WritesRecordsInDeclaredOrderAndOmitsEmpty) {
  sample s;
  // Only the four members without omitEmpty remain, and the empty map is written as {} rather than
  // left out.
  EXPECT_EQ(*encodeJson(s), R"({"name":"","count":0,"done":{},"in":{"level":0}})");

  s.Name = "n";
  s.Count = -3;
  s.On = true;
  s.Ratio = 0.5;
  s.Players = {"b", "a"};
  s.Rows = {inner{1, "t"}};
  // For an optional, empty means having no value, so a held 0 is still written as "maybe":0, while
  // the plain int Small at 0 is left out.
  s.Maybe = 0;
  // Keys inside a raw value come out sorted, a before z, unlike the record's own keys, which keep
  // their declared order.
  s.Raw = jsonValue::object({{"z", 1}, {"a", jsonValue::array({true, nullptr})}});
  EXPECT_EQ(*encodeJson(s),
            R"({"name":"n","count":-3,"on":true,"ratio":0.5,"done":{},"players":["b","a"],)"
            R"("in":{"level":0},"rows":[{"level":1,"tag":"t"}],"raw":{"a":[true,null],"z":1},"maybe":0})");
}

// Without omitEmpty the key is kept, and the text tells two states apart: no value gives null,
// while a present but empty list gives [].
TEST(Json, OptionalWithoutOmitIsNull) {
  struct holder {
    std::optional<std::vector<int>> List;
    static constexpr auto jsonFields() { return std::tuple{jsonField("list", &holder::List)}; }
  };
  EXPECT_EQ(*encodeJson(holder{}), R"({"list":null})");
  EXPECT_EQ(*encodeJson(holder{std::vector<int>{}}), R"({"list":[]})");
}

TEST(Json, MapKeysSortedByBytes) {
  // Byte order puts "10" before "9" because '1' is below '9', capitals before small letters, and
  // the key starting with 0xC3 last, which holds only if bytes compare as unsigned.
  const std::map<std::string, int> m{{"b", 1}, {"a", 2}, {"B", 3}, {"\xC3\xA4", 4}, {"10", 5}, {"9", 6}};
  EXPECT_EQ(*encodeJson(m), "{\"10\":5,\"9\":6,\"B\":3,\"a\":2,\"b\":1,\"\xC3\xA4\":4}");

  // A map with another order is still written sorted.
  const std::map<std::string, int, std::greater<>> reversed{{"a", 1}, {"c", 3}, {"b", 2}};
  // This map iterates c, b, a, so writing in iteration order would fail here.
  EXPECT_EQ(*encodeJson(reversed), R"({"a":1,"b":2,"c":3})");
}

// An input with its expected text under the default options and with escapeLineSeparators set.
struct escapeCase {
  std::string input;
  std::string plain;  // default writer
  std::string page;   // escapeLineSeparators
};

TEST(Json, EscapesStrings) {
  // The "nul" row passes its length, since a plain literal would stop at the zero byte. Some
  // literals are split because a hex escape would otherwise swallow the next letter, as in "\xFF"
  // followed by "b". Each byte of the encoded surrogate ED A0 80 is replaced on its own, giving
  // three replacement characters, and a lead byte cut off at the end gives one.
  const escapeCase cases[] = {
      {"<a & b>", R"("\u003ca \u0026 b\u003e")", R"("\u003ca \u0026 b\u003e")"},
      {"\"\\\n\r\t", R"("\"\\\n\r\t")", R"("\"\\\n\r\t")"},
      {std::string("\x01\x1f\x7f", 3), "\"\\u0001\\u001f\x7f\"", "\"\\u0001\\u001f\x7f\""},
      {std::string("nul\0", 4), R"("nul\u0000")", R"("nul\u0000")"},
      {"a\xE2\x80\xA8" "b\xE2\x80\xA9", "\"a\xE2\x80\xA8" "b\xE2\x80\xA9\"", R"("a\u2028b\u2029")"},
      {"\xC8\x99\xC4\x83 \xF0\x9F\x98\x80", "\"\xC8\x99\xC4\x83 \xF0\x9F\x98\x80\"", "\"\xC8\x99\xC4\x83 \xF0\x9F\x98\x80\""},
      {"a\xFF" "b\xC3", "\"a\xEF\xBF\xBD" "b\xEF\xBF\xBD\"", "\"a\xEF\xBF\xBD" "b\xEF\xBF\xBD\""},
      {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\"", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(*encodeJson(c.input), c.plain) << c.input;
    // The option changes only the row with U+2028 and U+2029; every other row expects the same
    // text from both calls.
    EXPECT_EQ(*encodeJson(c.input, {.escapeLineSeparators = true}), c.page) << c.input;
    // Whatever was written reads back.
    EXPECT_TRUE(parseJson(*encodeJson(c.input)).has_value());
  }
  // Keys of maps and of raw objects go through the same escaping.
  EXPECT_EQ(*encodeJson(std::map<std::string, int>{{"<k>", 1}}), R"({"\u003ck\u003e":1})");
  // The raw object's key is escaped and its invalid byte replaced, just as for ordinary strings.
  EXPECT_EQ(*encodeJson(jsonValue::object({{"&", "\xFF"}})), "{\"\\u0026\":\"\xEF\xBF\xBD\"}");
  // A record's field names go over as written when they are plain words,
  // escaped when they are not.
  struct oddNames {
    // Three kinds of field name: a plain word, one holding a quote and an angle bracket that need
    // escaping, and an empty one, which must still be written as "".
    int Plain = 1;
    int Quoted = 2;
    int Empty = 3;
    static constexpr auto jsonFields() {
      return std::tuple{jsonField("plain_1", &oddNames::Plain), jsonField("a\"<b", &oddNames::Quoted),
                        jsonField("", &oddNames::Empty)};
    }
  };
  EXPECT_EQ(*encodeJson(oddNames{}), R"({"plain_1":1,"a\"\u003cb":2,"":3})");
}

TEST(Json, WritesShortestNumbers) {
  // The expected text is the shortest that reads back as the same double. Exponents start at 1e21
  // upwards and below 1e-6, so 1e20 is written out in full. The literal 9007199254740993 is 2^53 +
  // 1, which a double cannot hold; it is already 9007199254740992 before the writer sees it.
  const std::pair<double, const char*> cases[] = {
      {0.1, "0.1"},
      {1e21, "1e+21"},
      {1e20, "100000000000000000000"},
      {123.0, "123"},
      {-0.5, "-0.5"},
      {0.0, "0"},
      // As JavaScript writes it: "-0" would read back as the integer 0 and
      // write again as "0", so a record would not come back as written.
      {-0.0, "0"},
      {1e-6, "0.000001"},
      {1e-7, "1e-7"},
      {2.5e-10, "2.5e-10"},
      {5e-324, "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {1.0 / 3.0, "0.3333333333333333"},
      {9007199254740993.0, "9007199254740992"},
      {33.333333333333336, "33.333333333333336"},
  };
  for (const auto& [value, text] : cases) {
    const auto written = encodeJson(value);
    ASSERT_TRUE(written);
    EXPECT_EQ(*written, text);
    // Reading back must give the same value, not just similar digits. The -0.0 row passes because
    // -0.0 and 0 compare equal.
    EXPECT_EQ(std::strtod(written->c_str(), nullptr), value) << *written;
  }
  // Integers must not pass through double on the way out: this value would round up to
  // 9223372036854775808.
  EXPECT_EQ(*encodeJson(std::int64_t{9223372036854775807}), "9223372036854775807");
  EXPECT_EQ(*encodeJson(std::int64_t{-42}), "-42");
  // Parsed numbers are written in the same normal form, so the source spelling is lost: 2.50
  // becomes 2.5, -0 becomes 0 and 1E2 becomes 100.
  EXPECT_EQ(*encodeJson(*parseJson("[1, 2.50, -0, 1E2]")), "[1,2.5,0,100]");
}

TEST(Json, NonFiniteNumbersAreAnError) {
  EXPECT_FALSE(encodeJson(std::numeric_limits<double>::quiet_NaN()));
  EXPECT_FALSE(encodeJson(std::numeric_limits<double>::infinity()));
  sample s;
  // Infinity is not zero, so omitEmpty does not hide it, and one such member makes the whole
  // record fail with an error that says why.
  s.Ratio = -std::numeric_limits<double>::infinity();
  const auto r = encodeJson(s);
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().text().find("finite"), std::string::npos);
  // The check also reaches numbers nested inside a raw value.
  EXPECT_FALSE(encodeJson(jsonValue::array({1.0, std::nan("")})));
}

TEST(Json, RoundTrip) {
  sample s;
  s.Name = "Ana#EUNE <3";
  s.Count = 1741374309;
  s.Done = {{"7001", 1}, {"7000", 2}};
  s.Players = {"\xC8\x98tefan", "Bob"};
  // The first row's empty Tag is omitted from the text and must come back as empty through the
  // default for an absent key.
  s.Rows = {inner{3, ""}, inner{4, "x"}};
  s.Raw = *parseJson(R"({"gameId":7001,"stats":{"win":"Win"}})");
  const auto text = encodeJson(s);
  ASSERT_TRUE(text);
  sample back;
  ASSERT_TRUE(decodeJson(*text, back));
  // The records are compared through their text, as sample defines no equality. This also shows
  // that writing is stable: encoding what was decoded gives the same bytes.
  EXPECT_EQ(*encodeJson(back), *text);
  EXPECT_EQ(back.Raw["stats"]["win"], "Win");
}

}  // namespace
}  // namespace qv
