// Owning wrappers for Windows handles: one template, one traits record per
// kind of handle saying which value means "none" and how to give it back
// (modelled on WIL's unique_any, which does not build with mingw-w64).
//
//   uniqueHandle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
//   if (!event) return fail(systemError(GetLastError()));
//
// Closing on the way out never disturbs GetLastError: a caller may still read
// the error of the call that failed after a wrapper went out of scope. The
// explicit close() reports its own result instead, for the handles whose
// close can fail meaningfully (a file's delayed write).
#pragma once

#include <windows.h>
#include <bcrypt.h>
#include <objbase.h>
#include <wincrypt.h>

#include <utility>

namespace qv {

template <typename Traits>
class uniqueAny {
 public:
  using pointer = typename Traits::pointer;

  uniqueAny() noexcept = default;
  explicit uniqueAny(pointer value) noexcept : value_(value) {}
  ~uniqueAny() { reset(); }

  uniqueAny(uniqueAny&& other) noexcept : value_(other.release()) {}
  uniqueAny& operator=(uniqueAny&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  uniqueAny(const uniqueAny&) = delete;
  uniqueAny& operator=(const uniqueAny&) = delete;

  pointer get() const noexcept { return value_; }
  explicit operator bool() const noexcept { return holds(value_); }

  // Gives the old handle back (GetLastError kept) and holds the new one.
  void reset(pointer value = Traits::invalid()) noexcept {
    const pointer old = std::exchange(value_, value);
    if (holds(old)) {
      const DWORD error = GetLastError();
      Traits::close(old);
      SetLastError(error);
    }
  }

  // Stops owning the handle and returns it.
  [[nodiscard]] pointer release() noexcept { return std::exchange(value_, Traits::invalid()); }

  // Gives the handle back now; false (with GetLastError set by the call)
  // when the system reported a failure. Nothing held counts as success.
  bool close() noexcept {
    const pointer old = release();
    return !holds(old) || Traits::close(old);
  }

  // For an out-parameter: releases what is held, then the address to fill.
  pointer* put() noexcept {
    reset();
    return &value_;
  }

  // The held handle's address, for calls that take a handle by pointer and
  // keep it (Schannel's contexts); the handle stays owned.
  pointer* addressof() noexcept { return &value_; }

 private:
  // Handles that are records rather than numbers say themselves whether they
  // hold something.
  static bool holds(const pointer& value) noexcept {
    if constexpr (requires { Traits::valid(value); })
      return Traits::valid(value);
    else
      return value != Traits::invalid();
  }

  pointer value_ = Traits::invalid();
};

namespace handleTraits {

// Kernel objects whose "none" is null: events, mutexes, processes.
struct kernel {
  using pointer = HANDLE;
  static pointer invalid() noexcept { return nullptr; }
  static bool close(pointer h) noexcept { return CloseHandle(h) != 0; }
};

// Kernel objects whose "none" is INVALID_HANDLE_VALUE: files, snapshots.
struct file {
  using pointer = HANDLE;
  static pointer invalid() noexcept { return INVALID_HANDLE_VALUE; }
  static bool close(pointer h) noexcept { return CloseHandle(h) != 0; }
};

// Memory the system allocated for the caller (FormatMessageW, DPAPI).
struct localMemory {
  using pointer = void*;
  static pointer invalid() noexcept { return nullptr; }
  static bool close(pointer p) noexcept { return LocalFree(p) == nullptr; }
};

// Memory a COM-style call allocated for the caller (SHGetKnownFolderPath).
struct coTaskMemory {
  using pointer = void*;
  static pointer invalid() noexcept { return nullptr; }
  static bool close(pointer p) noexcept {
    CoTaskMemFree(p);
    return true;
  }
};

// GDI objects: fonts, brushes, pens, bitmaps, regions.
template <typename T>
struct gdiObject {
  using pointer = T;
  static pointer invalid() noexcept { return nullptr; }
  static bool close(pointer h) noexcept { return DeleteObject(h) != 0; }
};

// A memory device context (CreateCompatibleDC).
struct memoryDc {
  using pointer = HDC;
  static pointer invalid() noexcept { return nullptr; }
  static bool close(pointer h) noexcept { return DeleteDC(h) != 0; }
};

// The screen's device context (GetDC(nullptr)).
struct screenDc {
  using pointer = HDC;
  static pointer invalid() noexcept { return nullptr; }
  static bool close(pointer h) noexcept { return ReleaseDC(nullptr, h) != 0; }
};

struct menu {
  using pointer = HMENU;
  static pointer invalid() noexcept { return nullptr; }
  static bool close(pointer h) noexcept { return DestroyMenu(h) != 0; }
};

// A library loaded with LoadLibraryExW.
struct module {
  using pointer = HMODULE;
  static pointer invalid() noexcept { return nullptr; }
  static bool close(pointer h) noexcept { return FreeLibrary(h) != 0; }
};

struct certContext {
  using pointer = PCCERT_CONTEXT;
  static pointer invalid() noexcept { return nullptr; }
  static bool close(pointer c) noexcept { return CertFreeCertificateContext(c) != 0; }
};

struct bcryptAlgorithm {
  using pointer = BCRYPT_ALG_HANDLE;
  static pointer invalid() noexcept { return nullptr; }
  static bool close(pointer h) noexcept { return BCryptCloseAlgorithmProvider(h, 0) >= 0; }
};

struct bcryptHash {
  using pointer = BCRYPT_HASH_HANDLE;
  static pointer invalid() noexcept { return nullptr; }
  static bool close(pointer h) noexcept { return BCryptDestroyHash(h) >= 0; }
};

}  // namespace handleTraits

using uniqueHandle = uniqueAny<handleTraits::kernel>;
using uniqueFileHandle = uniqueAny<handleTraits::file>;
using uniqueLocalMemory = uniqueAny<handleTraits::localMemory>;
using uniqueCoTaskMemory = uniqueAny<handleTraits::coTaskMemory>;
using uniqueFont = uniqueAny<handleTraits::gdiObject<HFONT>>;
using uniqueBrush = uniqueAny<handleTraits::gdiObject<HBRUSH>>;
using uniquePen = uniqueAny<handleTraits::gdiObject<HPEN>>;
using uniqueBitmap = uniqueAny<handleTraits::gdiObject<HBITMAP>>;
using uniqueRegion = uniqueAny<handleTraits::gdiObject<HRGN>>;
using uniqueMemoryDc = uniqueAny<handleTraits::memoryDc>;
using uniqueScreenDc = uniqueAny<handleTraits::screenDc>;
using uniqueMenu = uniqueAny<handleTraits::menu>;
using uniqueModule = uniqueAny<handleTraits::module>;
using uniqueCertContext = uniqueAny<handleTraits::certContext>;
using uniqueBcryptAlgorithm = uniqueAny<handleTraits::bcryptAlgorithm>;
using uniqueBcryptHash = uniqueAny<handleTraits::bcryptHash>;

}  // namespace qv
