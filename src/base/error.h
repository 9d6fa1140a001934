// Errors as values. An error carries the text the user (or the log) sees and,
// for the fixed errors that callers branch on, an identity and possibly a
// number (an HTTP status): callers compare identities and numbers, never
// texts, so a reworded message cannot change behaviour.
#pragma once

#include <expected>
#include <string>
#include <utility>

namespace qv {

// The identity of a fixed error: one static instance per kind, compared by
// address. Define them with QV_FIXED_ERROR in a header.
struct errorKind {
  const char* name;  // for logs and test output only
  const char* text;  // the default user-facing text
};

class error {
 public:
  error() = default;
  explicit error(std::string text) : text_(std::move(text)) {}
  // A fixed error with its own text.
  error(const errorKind& kind) : kind_(&kind), text_(kind.text) {}  // NOLINT: implicit by design
  // A fixed error whose text carries detail (e.g. a status code).
  error(const errorKind& kind, std::string text) : kind_(&kind), text_(std::move(text)) {}
  // The same with the detail as a number too, for callers that branch on it.
  error(const errorKind& kind, std::string text, int code) : kind_(&kind), code_(code), text_(std::move(text)) {}

  const std::string& text() const noexcept { return text_; }
  const errorKind* kind() const noexcept { return kind_; }
  bool is(const errorKind& kind) const noexcept { return kind_ == &kind; }
  // The number the error carries; 0 when it has none.
  int code() const noexcept { return code_; }
  // What exactly happened, in English for the log, when the text the user
  // sees leaves it out (which certificate was refused, ...); mostly empty.
  const std::string& detail() const noexcept { return detail_; }
  error withDetail(std::string detail) && {
    detail_ = std::move(detail);
    return std::move(*this);
  }

 private:
  const errorKind* kind_ = nullptr;
  int code_ = 0;
  std::string text_;
  std::string detail_;
};

template <typename T>
using result = std::expected<T, error>;

inline std::unexpected<error> fail(std::string text) { return std::unexpected(error(std::move(text))); }
inline std::unexpected<error> fail(const errorKind& kind) { return std::unexpected(error(kind)); }
inline std::unexpected<error> fail(const errorKind& kind, std::string text) {
  return std::unexpected(error(kind, std::move(text)));
}
inline std::unexpected<error> fail(error e) { return std::unexpected(std::move(e)); }

}  // namespace qv

// Declares a fixed error kind usable across translation units.
#define QV_FIXED_ERROR(ident, text_literal) inline constexpr ::qv::errorKind ident{#ident, text_literal}
