// Where the delay-loaded system libraries come from (cmake/delay_load.cmake):
// System32, and nowhere else.
//
// Those libraries are not KnownDLLs, so as ordinary imports Windows would
// look for them in the executable's folder first, before wWinMain could
// restrict the search. Delay-loaded, each is loaded on its first call by
// mingw-w64's __delayLoadHelper2, which asks this hook before it falls back
// to LoadLibraryA. Asking for System32 here keeps that true even for a call
// made before wWinMain's SetDefaultDllDirectories (a static initialiser's).
// The module stays loaded for the rest of the process: the helper keeps its
// handle in the delay-import table, so there is nothing here to release.
//
// The hook must be an object of the executable itself: the helper's reference
// to it is resolved when libmingwex is searched, at the end of the link, and
// an object inside one of our static libraries would not be pulled in then.
#include <windows.h>

#include <delayimp.h>

namespace {

FARPROC WINAPI fromSystem32(unsigned notification, PDelayLoadInfo info) {
  if (notification != dliNotePreLoadLibrary || info == nullptr || info->szDll == nullptr) return nullptr;
  return reinterpret_cast<FARPROC>(LoadLibraryExA(info->szDll, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
}

}  // namespace

extern "C" {
PfnDliHook __pfnDliNotifyHook2 = fromSystem32;
}
