// DPAPI: the token is bound to the current Windows user (not the machine).
#include <windows.h>

#include <dpapi.h>

#include "base/handle_win.h"
#include "sync/protect.h"

namespace qv {

namespace {

// The Windows DATA_BLOB: a 32-bit byte count and a pointer.
using dataBlob = DATA_BLOB;

}  // namespace

namespace {

result<std::string> callDpapi(std::string_view bytes, bool unprotect) {
  if (bytes.empty()) return fail(errEmptyKey);
  if (bytes.size() > MAXDWORD) return fail(errProtectedKey);
  dataBlob in{static_cast<DWORD>(bytes.size()), reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data()))};
  dataBlob out{};
  const BOOL ok = unprotect
                      ? CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)
                      : CryptProtectData(&in, L"Quarvelin", nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out);
  if (!ok) return fail(errProtectedKey);
  // The output belongs to the system until LocalFree; what it held (the
  // token in clear, one way round) is wiped before it goes back.
  uniqueLocalMemory owned(out.pbData);
  std::string output(reinterpret_cast<const char*>(out.pbData), out.cbData);
  SecureZeroMemory(out.pbData, out.cbData);
  return output;
}

}  // namespace

result<std::string> protect(std::string_view bytes) { return callDpapi(bytes, false); }

result<std::string> unprotect(std::string_view blob) { return callDpapi(blob, true); }

}  // namespace qv
