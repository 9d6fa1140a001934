// The program's JSON conventions, on top of nlohmann/json.
//
// A record declares its fields once, in order, as a static jsonFields():
//
//   struct remoteConfig {
//     std::string Discord;
//     std::vector<std::string> Players;
//     static constexpr auto jsonFields() {
//       return std::tuple{qv::jsonField("discord_username", &remoteConfig::Discord),
//                         qv::jsonField("players", &remoteConfig::Players, qv::omitEmpty)};
//     }
//   };
//
// Reading: a key matches its field exactly or, failing that, without regard to
// case (simple case folding); unknown keys are ignored; an absent key or null
// leaves the field as it was (the zero value in a fresh record); a value of
// the wrong type is an error; integer fields take only integral numbers.
//
// Writing: compact, record fields in declared order, map keys sorted, fields
// marked omitEmpty left out when empty, "<" ">" "&" written as \u escapes,
// numbers in the shortest form that reads back to the same value, invalid
// UTF-8 replaced by U+FFFD. A number that is not finite cannot be written.
//
// Field types: std::string, bool, integers, double, std::optional<X>,
// std::vector<X>, std::map<std::string, X>, nested records and qv::jsonValue (the
// value kept as it is, for loosely typed data).
#pragma once

#include <algorithm>
#include <array>
#include <concepts>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/error.h"

namespace qv {

using jsonValue = nlohmann::json;

// Deeper nesting than this is refused when parsing.
inline constexpr int kMaxJsonDepth = 512;

// Parses a JSON text (exactly one value, white space around it allowed).
// Invalid UTF-8 inside strings is read as U+FFFD.
[[nodiscard]] result<jsonValue> parseJson(std::string_view text);

// The number a loosely typed value holds: integers and floating-point numbers
// give themselves, everything else (null, strings, booleans, objects, arrays)
// gives 0.
double num(const jsonValue& value) noexcept;

struct jsonWriteOptions {
  // Also write U+2028 and U+2029 as \u escapes (text embedded in a page's
  // script must not contain raw line separators).
  bool escapeLineSeparators = false;
};

// ---- field declarations -------------------------------------------------

struct omitEmptyTag {};
inline constexpr omitEmptyTag omitEmpty{};

template <typename Record, typename Member>
struct jsonFieldSpec {
  std::string_view key;
  Member Record::*member;
  bool omitEmpty;
};

template <typename Record, typename Member>
constexpr jsonFieldSpec<Record, Member> jsonField(std::string_view key, Member Record::*member) {
  return {key, member, false};
}
template <typename Record, typename Member>
constexpr jsonFieldSpec<Record, Member> jsonField(std::string_view key, Member Record::*member, omitEmptyTag) {
  return {key, member, true};
}

template <typename T>
concept jsonRecord = requires { T::jsonFields(); };

// ---- machinery ------------------------------------------------------------

namespace detail {

// A decoding failure on its way out: the path is built while unwinding.
struct jsonMismatchInfo {
  std::string path;      // e.g. players[2].name
  std::string found;     // "a number"
  std::string expected;  // "a string"
};
using jsonReadResult = std::optional<jsonMismatchInfo>;  // nothing = success

jsonMismatchInfo jsonMismatch(const jsonValue& found, const char* expected);
void prependKey(jsonMismatchInfo& m, std::string_view key);
void prependIndex(jsonMismatchInfo& m, std::size_t index);
error jsonMismatchError(const jsonMismatchInfo& m);

// Finds the value for a record key: an exact match wins; otherwise the first
// key (in sorted order) equal without regard to case that is not itself the
// exact key of another field of the record.
const jsonValue* findField(const jsonValue& object, std::string_view key, std::span<const std::string_view> recordKeys);

class jsonWriter {
 public:
  explicit jsonWriter(jsonWriteOptions options) : options_(options) {}
  void punct(char c) { out_.push_back(c); }
  void string(std::string_view text);
  // A record's field name and its colon. The names are the program's own
  // words, which need no escape and go over as they are; any other name is
  // escaped as a string.
  void fieldKey(std::string_view key);
  void boolean(bool v) { out_ += v ? "true" : "false"; }
  void null() { out_ += "null"; }
  void integer(std::int64_t v);
  void unsignedInteger(std::uint64_t v);
  [[nodiscard]] bool number(double v);  // false when not finite
  [[nodiscard]] bool value(const jsonValue& v, int depth = 0);
  std::string take() { return std::move(out_); }
  // Why the last write returned false.
  const char* error() const noexcept { return error_; }

 private:
  jsonWriteOptions options_;
  std::string out_;
  const char* error_ = "";
};

template <typename T, typename = void>
struct jsonCodec;  // no codec for this type: add a jsonFields() or a specialisation

template <>
struct jsonCodec<std::string> {
  static jsonReadResult read(const jsonValue& j, std::string& out) {
    if (!j.is_string()) return jsonMismatch(j, "a string");
    out = j.get_ref<const std::string&>();
    return std::nullopt;
  }
  static bool write(jsonWriter& w, const std::string& v) {
    w.string(v);
    return true;
  }
  static bool empty(const std::string& v) { return v.empty(); }
};

template <>
struct jsonCodec<bool> {
  static jsonReadResult read(const jsonValue& j, bool& out) {
    if (!j.is_boolean()) return jsonMismatch(j, "a boolean");
    out = j.get<bool>();
    return std::nullopt;
  }
  static bool write(jsonWriter& w, bool v) {
    w.boolean(v);
    return true;
  }
  static bool empty(bool v) { return !v; }
};

template <typename T>
struct jsonCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool> &&
                                     !std::is_same_v<T, char>>> {
  static jsonReadResult read(const jsonValue& j, T& out) {
    if (j.is_number_unsigned()) {
      const auto v = j.get<std::uint64_t>();
      if (v > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) return jsonMismatch(j, "a smaller integer");
      out = static_cast<T>(v);
      return std::nullopt;
    }
    if (j.is_number_integer()) {
      const auto v = j.get<std::int64_t>();
      if (!std::in_range<T>(v)) return jsonMismatch(j, "an integer in range");
      out = static_cast<T>(v);
      return std::nullopt;
    }
    return jsonMismatch(j, "an integer");
  }
  static bool write(jsonWriter& w, T v) {
    if constexpr (std::is_signed_v<T>) {
      w.integer(v);
    } else {
      w.unsignedInteger(v);
    }
    return true;
  }
  static bool empty(T v) { return v == 0; }
};

template <typename T>
struct jsonCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static jsonReadResult read(const jsonValue& j, T& out) {
    if (!j.is_number()) return jsonMismatch(j, "a number");
    out = j.get<T>();
    return std::nullopt;
  }
  static bool write(jsonWriter& w, T v) { return w.number(static_cast<double>(v)); }
  static bool empty(T v) { return v == 0; }
};

template <>
struct jsonCodec<jsonValue> {
  static jsonReadResult read(const jsonValue& j, jsonValue& out) {
    out = j;
    return std::nullopt;
  }
  static bool write(jsonWriter& w, const jsonValue& v) { return w.value(v); }
  static bool empty(const jsonValue& v) { return v.is_null(); }
};

template <typename T>
struct jsonCodec<std::optional<T>> {
  static jsonReadResult read(const jsonValue& j, std::optional<T>& out) {
    if (j.is_null()) return std::nullopt;
    T value{};
    if (auto m = jsonCodec<T>::read(j, value)) return m;
    out = std::move(value);
    return std::nullopt;
  }
  static bool write(jsonWriter& w, const std::optional<T>& v) {
    if (!v) {
      w.null();
      return true;
    }
    return jsonCodec<T>::write(w, *v);
  }
  static bool empty(const std::optional<T>& v) { return !v.has_value(); }
};

template <typename T, typename A>
struct jsonCodec<std::vector<T, A>> {
  static jsonReadResult read(const jsonValue& j, std::vector<T, A>& out) {
    if (!j.is_array()) return jsonMismatch(j, "an array");
    std::vector<T, A> items;
    items.reserve(j.size());
    for (std::size_t i = 0; i < j.size(); ++i) {
      T item{};
      if (!j[i].is_null()) {
        if (auto m = jsonCodec<T>::read(j[i], item)) {
          prependIndex(*m, i);
          return m;
        }
      }
      items.push_back(std::move(item));
    }
    out = std::move(items);
    return std::nullopt;
  }
  static bool write(jsonWriter& w, const std::vector<T, A>& v) {
    w.punct('[');
    bool first = true;
    for (const auto& item : v) {
      if (!first) w.punct(',');
      first = false;
      if (!jsonCodec<T>::write(w, item)) return false;
    }
    w.punct(']');
    return true;
  }
  static bool empty(const std::vector<T, A>& v) { return v.empty(); }
};

template <typename T, typename C, typename A>
struct jsonCodec<std::map<std::string, T, C, A>> {
  using mapType = std::map<std::string, T, C, A>;
  static jsonReadResult read(const jsonValue& j, mapType& out) {
    if (!j.is_object()) return jsonMismatch(j, "an object");
    mapType entries;
    for (const auto& [key, value] : j.items()) {
      T item{};
      if (!value.is_null()) {
        if (auto m = jsonCodec<T>::read(value, item)) {
          prependKey(*m, key);
          return m;
        }
      }
      entries.insert_or_assign(key, std::move(item));
    }
    out = std::move(entries);
    return std::nullopt;
  }
  static bool write(jsonWriter& w, const mapType& v) {
    // Written in byte order of the keys whatever the map's own order is.
    std::vector<const typename mapType::value_type*> sorted;
    sorted.reserve(v.size());
    for (const auto& entry : v) sorted.push_back(&entry);
    if constexpr (!std::is_same_v<C, std::less<std::string>> && !std::is_same_v<C, std::less<>>) {
      std::sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->first < b->first; });
    }
    w.punct('{');
    bool first = true;
    for (const auto* entry : sorted) {
      if (!first) w.punct(',');
      first = false;
      w.string(entry->first);
      w.punct(':');
      if (!jsonCodec<T>::write(w, entry->second)) return false;
    }
    w.punct('}');
    return true;
  }
  static bool empty(const mapType& v) { return v.empty(); }
};

template <jsonRecord R>
struct jsonCodec<R> {
  static constexpr auto fields() { return R::jsonFields(); }

  static jsonReadResult read(const jsonValue& j, R& out) {
    if (!j.is_object()) return jsonMismatch(j, "an object");
    const auto list = fields();
    const auto keys = std::apply([](const auto&... f) { return std::array<std::string_view, sizeof...(f)>{f.key...}; }, list);
    jsonReadResult failure;
    std::apply(
        [&](const auto&... f) {
          // Stops at the first failing field.
          (void)((readField(j, out, f, keys, failure)) && ...);
        },
        list);
    return failure;
  }

  static bool write(jsonWriter& w, const R& v) {
    w.punct('{');
    bool first = true;
    bool ok = true;
    std::apply([&](const auto&... f) { (void)((ok = writeField(w, v, f, first)) && ...); }, fields());
    if (!ok) return false;
    w.punct('}');
    return true;
  }

  static bool empty(const R&) { return false; }  // records are always written

 private:
  template <typename M, std::size_t N>
  static bool readField(const jsonValue& j, R& out, const jsonFieldSpec<R, M>& f, const std::array<std::string_view, N>& keys,
                        jsonReadResult& failure) {
    const jsonValue* value = findField(j, f.key, keys);
    if (value == nullptr || value->is_null()) return true;
    if (auto m = jsonCodec<M>::read(*value, out.*(f.member))) {
      prependKey(*m, f.key);
      failure = std::move(m);
      return false;
    }
    return true;
  }

  template <typename M>
  static bool writeField(jsonWriter& w, const R& v, const jsonFieldSpec<R, M>& f, bool& first) {
    const M& member = v.*(f.member);
    if (f.omitEmpty && jsonCodec<M>::empty(member)) return true;
    if (!first) w.punct(',');
    first = false;
    w.fieldKey(f.key);
    return jsonCodec<M>::write(w, member);
  }
};

}  // namespace detail

// ---- reading and writing ------------------------------------------------------

// Reads a parsed value into out (a record, container or scalar). null leaves
// out as it is.
template <typename T>
[[nodiscard]] result<void> fromJson(const jsonValue& value, T& out) {
  if (value.is_null()) return {};
  if (auto m = detail::jsonCodec<T>::read(value, out)) return fail(detail::jsonMismatchError(*m));
  return {};
}

// Parses text and reads it into out.
template <typename T>
[[nodiscard]] result<void> decodeJson(std::string_view text, T& out) {
  auto parsed = parseJson(text);
  if (!parsed) return fail(parsed.error());
  return fromJson(*parsed, out);
}

// A whole document needs no reading into: it is kept as parsed, not copied.
[[nodiscard]] inline result<void> decodeJson(std::string_view text, jsonValue& out) {
  auto parsed = parseJson(text);
  if (!parsed) return fail(parsed.error());
  if (!parsed->is_null()) out = std::move(*parsed);
  return {};
}

// The compact JSON text of a value.
template <typename T>
[[nodiscard]] result<std::string> encodeJson(const T& value, jsonWriteOptions options = {}) {
  detail::jsonWriter w(options);
  if (!detail::jsonCodec<T>::write(w, value)) return fail(w.error());
  return w.take();
}

}  // namespace qv
