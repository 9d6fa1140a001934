// The control for planted_dll_test.py: a program that imports each system
// library the test plants in the ordinary way, so that Windows (or Wine)
// resolves them when it starts, looking beside the executable first. Its
// imports are all it is for: it starts and ends.
#include <windows.h>

#include <bcrypt.h>
#include <commctrl.h>
#include <dwmapi.h>
#include <wincrypt.h>
#include <winhttp.h>
#define SECURITY_WIN32
#include <security.h>

int main() {
  // Kept where the optimiser cannot drop them, so each import stays.
  static const void* volatile imported[] = {
      reinterpret_cast<const void*>(&DwmSetWindowAttribute),
      reinterpret_cast<const void*>(&BCryptGenRandom),
      reinterpret_cast<const void*>(&CryptProtectData),
      reinterpret_cast<const void*>(&FreeContextBuffer),
      reinterpret_cast<const void*>(&WinHttpOpen),
      reinterpret_cast<const void*>(&InitCommonControlsEx),
  };
  return imported[0] == nullptr ? 1 : 0;
}
