// Protection of the site token for the current user: DPAPI on Windows, a
// per-user key with AES-256-GCM elsewhere. A blob protected for one user (or
// with another key) never unprotects for another; both directions fail with
// one text that tells the user how to recover.
#pragma once

#include <string>
#include <string_view>

#include "base/error.h"

namespace qv {

QV_FIXED_ERROR(errEmptyKey, "Cheie goală.");
QV_FIXED_ERROR(errProtectedKey, "Windows nu a putut accesa cheia protejată. Reconectează aplicația cu /sync.");

// Protects the bytes for the current user: the blob unprotects for that user only.
[[nodiscard]] result<std::string> protect(std::string_view bytes);
// The bytes protect() was given, back from its blob; errProtectedKey for a
// blob of another user or key, or a damaged one.
[[nodiscard]] result<std::string> unprotect(std::string_view blob);

}  // namespace qv
