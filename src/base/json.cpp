#include "base/json.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <exception>

#include "base/text.h"

namespace qv {

namespace {

// Parsing and destroying values are iterative in nlohmann/json, but copying
// and writing them recurse; bound the nesting before anything is built.
bool nestingWithin(std::string_view text, int limit) {
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return false;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return true;
}

const char* describe(const jsonValue& j) {
  switch (j.type()) {
    case jsonValue::value_t::null: return "null";
    case jsonValue::value_t::boolean: return "a boolean";
    case jsonValue::value_t::number_integer:
    case jsonValue::value_t::number_unsigned:
    case jsonValue::value_t::number_float: return "a number";
    case jsonValue::value_t::string: return "a string";
    case jsonValue::value_t::array: return "an array";
    case jsonValue::value_t::object: return "an object";
    default: return "an unsupported value";
  }
}

void prependSegment(std::string& path, std::string head) {
  if (!path.empty() && path.front() != '[') head.push_back('.');
  path.insert(0, head);
}

}  // namespace

result<jsonValue> parseJson(std::string_view text) {
  if (!nestingWithin(text, kMaxJsonDepth)) return fail("json: nesting too deep");
  std::string sanitized;
  if (!isValidUtf8(text)) {
    sanitized = sanitizeUtf8(text);
    text = sanitized;
  }
  try {
    return jsonValue::parse(text.begin(), text.end());
  } catch (const jsonValue::parse_error& e) {
    if (e.byte > text.size()) return fail("json: unexpected end of input");
    return fail(stringPrintf("json: syntax error at byte %zu", e.byte));
  } catch (const std::exception& e) {
    return fail(stringPrintf("json: %s", e.what()));
  }
}

double num(const jsonValue& value) noexcept {
  switch (value.type()) {
    case jsonValue::value_t::number_integer: return static_cast<double>(value.get<std::int64_t>());
    case jsonValue::value_t::number_unsigned: return static_cast<double>(value.get<std::uint64_t>());
    case jsonValue::value_t::number_float: return value.get<double>();
    default: return 0;
  }
}

namespace detail {

jsonMismatchInfo jsonMismatch(const jsonValue& found, const char* expected) { return {"", describe(found), expected}; }

void prependKey(jsonMismatchInfo& m, std::string_view key) { prependSegment(m.path, std::string(key)); }

void prependIndex(jsonMismatchInfo& m, std::size_t index) { prependSegment(m.path, "[" + std::to_string(index) + "]"); }

error jsonMismatchError(const jsonMismatchInfo& m) {
  if (m.path.empty()) {
    return error(stringPrintf("json: cannot read %s (expected %s)", m.found.c_str(), m.expected.c_str()));
  }
  return error(stringPrintf("json: cannot read %s into \"%s\" (expected %s)", m.found.c_str(), m.path.c_str(),
                            m.expected.c_str()));
}

const jsonValue* findField(const jsonValue& object, std::string_view key, std::span<const std::string_view> recordKeys) {
  const auto& members = object.get_ref<const jsonValue::object_t&>();
  if (auto it = members.find(key); it != members.end()) return &it->second;
  for (const auto& [name, value] : members) {
    if (!equalFold(name, key)) continue;
    // A key that names another field exactly belongs to that field.
    if (std::find(recordKeys.begin(), recordKeys.end(), name) != recordKeys.end()) continue;
    return &value;
  }
  return nullptr;
}

void jsonWriter::fieldKey(std::string_view key) {
  static constexpr auto kNameByte = [] {
    std::array<bool, 256> t{};
    for (int c = 'a'; c <= 'z'; ++c) t[c] = true;
    for (int c = 'A'; c <= 'Z'; ++c) t[c] = true;
    for (int c = '0'; c <= '9'; ++c) t[c] = true;
    t['_'] = true;
    return t;
  }();
  const bool plain =
      std::all_of(key.begin(), key.end(), [](char c) { return kNameByte[static_cast<unsigned char>(c)]; });
  if (!plain) {
    string(key);
    out_.push_back(':');
    return;
  }
  // One write for the quotes, the name and the colon: a record's rows write
  // their names thousands of times.
  const std::size_t at = out_.size();
  const std::size_t size = at + key.size() + 3;
  // The size the call ends with is the one returned (g++ 12 hands the
  // operation more room than it was asked for).
  out_.resize_and_overwrite(size, [&](char* p, std::size_t) {
    p += at;
    *p++ = '"';
    std::memcpy(p, key.data(), key.size());
    p += key.size();
    *p++ = '"';
    *p = ':';
    return size;
  });
}

void jsonWriter::string(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  auto escapeU = [this](unsigned v) {
    out_ += "\\u";
    out_.push_back(kHex[(v >> 12) & 0xF]);
    out_.push_back(kHex[(v >> 8) & 0xF]);
    out_.push_back(kHex[(v >> 4) & 0xF]);
    out_.push_back(kHex[v & 0xF]);
  };
  out_.push_back('"');
  // Most text needs no escape: it goes over in runs, not a byte at a time.
  const auto plain = [](unsigned char b) {
    return b >= 0x20 && b < 0x80 && b != '"' && b != '\\' && b != '<' && b != '>' && b != '&';
  };
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = pos;
    while (end < text.size() && plain(static_cast<unsigned char>(text[end]))) ++end;
    if (end != pos) {
      out_.append(text.substr(pos, end - pos));
      pos = end;
      if (pos == text.size()) break;
    }
    const auto b = static_cast<unsigned char>(text[pos]);
    if (b < 0x80) {
      ++pos;
      switch (b) {
        case '"': out_ += "\\\""; break;
        case '\\': out_ += "\\\\"; break;
        case '\n': out_ += "\\n"; break;
        case '\r': out_ += "\\r"; break;
        case '\t': out_ += "\\t"; break;
        // Safe to embed in HTML and script text.
        case '<': case '>': case '&': escapeU(b); break;
        default:
          if (b < 0x20) escapeU(b);
          else out_.push_back(static_cast<char>(b));
      }
      continue;
    }
    const std::size_t start = pos;
    const char32_t cp = decodeUtf8(text, pos);
    if ((cp == 0x2028 || cp == 0x2029) && options_.escapeLineSeparators) {
      escapeU(cp);
    } else if (cp == kReplacementChar) {
      appendUtf8(out_, cp);  // the real character, or a broken sequence
    } else {
      out_.append(text.substr(start, pos - start));
    }
  }
  out_.push_back('"');
}

void jsonWriter::integer(std::int64_t v) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  out_.append(buf, r.ptr);
}

void jsonWriter::unsignedInteger(std::uint64_t v) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  out_.append(buf, r.ptr);
}

bool jsonWriter::number(double v) {
  if (!std::isfinite(v)) {
    error_ = "json: a number that is not finite cannot be written";
    return false;
  }
  // Shortest digits that read back to the same double; plain notation in the
  // usual range, exponent notation for very small and very large magnitudes
  // (as JavaScript writes numbers).
  // Negative zero is written as 0, as JavaScript writes it: "-0" reads back
  // as the integer 0, so what was written would not write again the same.
  if (v == 0) v = 0.0;
  const double a = std::fabs(v);
  const bool exponent = a != 0 && (a < 1e-6 || a >= 1e21);
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v,
                               exponent ? std::chars_format::scientific : std::chars_format::fixed);
  std::string_view s(buf, static_cast<std::size_t>(r.ptr - buf));
  if (exponent) {
    // "1e-07" -> "1e-7"
    const std::size_t e = s.find('e');
    out_.append(s.substr(0, e + 2));
    std::string_view digits = s.substr(e + 2);
    while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
    out_.append(digits);
  } else {
    out_.append(s);
  }
  return true;
}

bool jsonWriter::value(const jsonValue& v, int depth) {
  if (depth > kMaxJsonDepth) {
    error_ = "json: nesting too deep";
    return false;
  }
  switch (v.type()) {
    case jsonValue::value_t::null: null(); return true;
    case jsonValue::value_t::boolean: boolean(v.get<bool>()); return true;
    case jsonValue::value_t::number_integer: integer(v.get<std::int64_t>()); return true;
    case jsonValue::value_t::number_unsigned: unsignedInteger(v.get<std::uint64_t>()); return true;
    case jsonValue::value_t::number_float: return number(v.get<double>());
    case jsonValue::value_t::string: string(v.get_ref<const std::string&>()); return true;
    case jsonValue::value_t::array: {
      punct('[');
      bool first = true;
      for (const auto& item : v.get_ref<const jsonValue::array_t&>()) {
        if (!first) punct(',');
        first = false;
        if (!value(item, depth + 1)) return false;
      }
      punct(']');
      return true;
    }
    case jsonValue::value_t::object: {
      // object_t is a std::map: keys come out sorted.
      punct('{');
      bool first = true;
      for (const auto& [key, item] : v.get_ref<const jsonValue::object_t&>()) {
        if (!first) punct(',');
        first = false;
        string(key);
        punct(':');
        if (!value(item, depth + 1)) return false;
      }
      punct('}');
      return true;
    }
    default:
      error_ = "json: unsupported value";
      return false;
  }
}

}  // namespace detail

}  // namespace qv
