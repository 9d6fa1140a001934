// The host layer's error texts. Every failed WebView2 call becomes an error
// that names the operation and the code; none of them ends the program.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace qv {

inline constexpr const char* kNoWebViewText = "GetCoreWebView2 returned nil";
inline constexpr const char* kNoSettingsText = "GetSettings returned nil";

// Success for a result code that is not negative; otherwise
// "<operation>: HRESULT 0x<8 upper-case digits>".
result<void> hresultError(std::string_view operation, std::int32_t code);

// "WebView2 runtime: <code in lower-case hex, 8 digits at least>".
error runtimeError(std::int32_t code);
// "WebView2 loader: <the loader's own error>".
error loaderError(const error& cause);
// The loader's environment export refused at once.
error createEnvironmentError(std::int32_t code);
// The environment or controller completion reported a failure (or nothing).
error environmentError(std::int32_t code);
error controllerError(std::int32_t code);
// A navigation that completed without success.
error navigationFailed(int webErrorStatus);

// The version read's three outcomes: a version text, an empty text (no runtime
// installed: the loader reports a missing file), or an error.
result<std::string> installedVersionFrom(std::int32_t code, const std::optional<std::string>& version);

}  // namespace qv
