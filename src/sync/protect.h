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

// Protects (unprotect false) or unprotects (true) the bytes for the current
// user.
[[nodiscard]] Result<std::string> crypt(std::string_view bytes, bool unprotect);

}  // namespace qv
