// DPAPI: the token is bound to the current Windows user (not the machine).
#include <windows.h>

#include <dpapi.h>

#include "sync/protect.h"

namespace qv {

namespace {

// The Windows DATA_BLOB: a 32-bit byte count and a pointer.
using dataBlob = DATA_BLOB;

// The output buffer belongs to the system until LocalFree.
class SystemBuffer {
 public:
  explicit SystemBuffer(dataBlob blob) : blob_(blob) {}
  ~SystemBuffer() {
    if (blob_.pbData == nullptr) return;
    SecureZeroMemory(blob_.pbData, blob_.cbData);
    LocalFree(blob_.pbData);
  }
  SystemBuffer(const SystemBuffer&) = delete;
  SystemBuffer& operator=(const SystemBuffer&) = delete;

 private:
  dataBlob blob_;
};

}  // namespace

Result<std::string> crypt(std::string_view bytes, bool unprotect) {
  if (bytes.empty()) return fail(errEmptyKey);
  if (bytes.size() > MAXDWORD) return fail(errProtectedKey);
  dataBlob in{static_cast<DWORD>(bytes.size()), reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data()))};
  dataBlob out{};
  const BOOL ok = unprotect
                      ? CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)
                      : CryptProtectData(&in, L"Quarvelin", nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out);
  if (!ok) return fail(errProtectedKey);
  SystemBuffer owned(out);
  return std::string(reinterpret_cast<const char*>(out.pbData), out.cbData);
}

}  // namespace qv
