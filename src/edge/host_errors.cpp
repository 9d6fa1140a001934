/*
 * Turns numeric result codes and loader errors into error values with fixed wording. Two functions
 * also decide whether a code is a failure at all, and they draw that line differently.
 */
#include "edge/host_errors.h"

#include "base/text.h"

namespace qv {

namespace {

// Keeps the bits and drops the sign for the %x formats: -2147467259 prints as 80004005.
unsigned hex(std::int32_t code) { return static_cast<std::uint32_t>(code); }

}  // namespace

result<void> hresultError(std::string_view operation, std::int32_t code) {
  if (code >= 0) return {};
  // A string_view need not end in a null character, so the length goes along as the precision.
  return fail(stringPrintf("%.*s: HRESULT 0x%08X", static_cast<int>(operation.size()), operation.data(), hex(code)));
}

error runtimeError(std::int32_t code) { return error(stringPrintf("WebView2 runtime: %08x", hex(code))); }

error loaderError(const error& cause) { return error("WebView2 loader: " + cause.text()); }

error createEnvironmentError(std::int32_t code) {
  return error(stringPrintf("CreateEnvironment: HRESULT 0x%08X", hex(code)));
}

error environmentError(std::int32_t code) { return error(stringPrintf("WebView environment: %08x", hex(code))); }

error controllerError(std::int32_t code) { return error(stringPrintf("WebView controller: %08x", hex(code))); }

error navigationFailed(int webErrorStatus) {
  return error(stringPrintf("navigation failed: WebErrorStatus %d", webErrorStatus));
}

result<std::string> installedVersionFrom(std::int32_t code, const std::optional<std::string>& version) {
  // Exactly 0 is success here, whereas hresultError also accepts positive codes. Below, 0x80070002
  // & 0xFFFF is 2 and gives the empty text.
  if (code == 0) return version.value_or("");
  // ERROR_FILE_NOT_FOUND in any facility: the loader found no runtime.
  if ((hex(code) & 0xFFFF) == 2) return std::string();
  return std::unexpected(runtimeError(code));
}

}  // namespace qv
