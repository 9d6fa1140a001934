#include "edge/host_errors.h"

#include "base/text.h"

namespace qv {

namespace {

unsigned hex(std::int32_t code) { return static_cast<std::uint32_t>(code); }

}  // namespace

Status hresultError(std::string_view operation, std::int32_t code) {
  if (code >= 0) return {};
  return fail(stringPrintf("%.*s: HRESULT 0x%08X", static_cast<int>(operation.size()), operation.data(), hex(code)));
}

Error runtimeError(std::int32_t code) { return Error(stringPrintf("WebView2 runtime: %08x", hex(code))); }

Error loaderError(const Error& cause) { return Error("WebView2 loader: " + cause.text()); }

Error createEnvironmentError(std::int32_t code) {
  return Error(stringPrintf("CreateEnvironment: HRESULT 0x%08X", hex(code)));
}

Error environmentError(std::int32_t code) { return Error(stringPrintf("WebView environment: %08x", hex(code))); }

Error controllerError(std::int32_t code) { return Error(stringPrintf("WebView controller: %08x", hex(code))); }

Error navigationFailed(int webErrorStatus) {
  return Error(stringPrintf("navigation failed: WebErrorStatus %d", webErrorStatus));
}

Result<std::string> installedVersionFrom(std::int32_t code, const std::optional<std::string>& version) {
  if (code == 0) return version.value_or("");
  // ERROR_FILE_NOT_FOUND in any facility: the loader found no runtime.
  if ((hex(code) & 0xFFFF) == 2) return std::string();
  return std::unexpected(runtimeError(code));
}

}  // namespace qv
