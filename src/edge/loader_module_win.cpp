/*
 * Loads the library on first need and answers from the stored outcome afterwards. symbol() goes
 * through load(), so callers need not call load() themselves, and GetInstalledVersion reaches the
 * version export through symbol(). The returned code and text are then judged by
 * installedVersionFrom.
 */
#include "edge/loader_module_win.h"

#include <objbase.h>

#include "base/text.h"
#include "edge/host_errors.h"
#include "edge/loader_file.h"

namespace qv {

namespace {

constexpr DWORD kSearchFlags = 0x900;  // LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32

}  // namespace

// Touches no disk. bytes_ is only a view, so the bytes must outlive the first load().
loaderModule::loaderModule(std::string folder, std::string_view bytes) : folder_(std::move(folder)), bytes_(bytes) {}

loaderModule::~loaderModule() = default;

result<void> loaderModule::load() {
  if (outcome_) return *outcome_;
  // The lambda lets each early return land in outcome_. Failures are stored too, so a later call
  // repeats the error and does not try again.
  outcome_ = [&]() -> result<void> {
    if (bytes_.empty()) return fail("this build carries no WebView2 loader");
    if (folder_.empty()) return fail("no folder for the WebView2 loader");
    auto file = ensureLoaderFile(folder_, bytes_);
    if (!file) return std::unexpected(file.error());
    // Set before loading, so path() and the error texts can name the file even when the load
    // fails.
    path_ = file->path;
    written_ = file->written;
    const auto wpath = wide(path_);
    if (!wpath) return fail("invalid path " + path_);
    // Loaded by its full path while still held as checked; its own imports
    // come from its folder and System32 only.
    module_.reset(LoadLibraryExW(wpath->c_str(), nullptr, kSearchFlags));
    file->held.close();
    if (!module_) {
      return fail(stringPrintf("LoadLibraryExW %s: error %lu", path_.c_str(), static_cast<unsigned long>(GetLastError())));
    }
    return {};
  }();
  return *outcome_;
}

result<FARPROC> loaderModule::symbol(const char* name) {
  if (auto loaded = load(); !loaded) return std::unexpected(loaded.error());
  // The address is usable only while module_ keeps the library loaded, so it must not outlive this
  // object.
  FARPROC f = GetProcAddress(module_.get(), name);
  if (f == nullptr) return fail(stringPrintf("%s not found in %s", name, path_.c_str()));
  return f;
}

result<std::string> installedVersionWith(versionExport read) {
  LPWSTR version = nullptr;
  // A null folder asks for the installed runtime and not for one in a given directory.
  const HRESULT hr = read(nullptr, &version);
  // Takes ownership before the conversion, so the text is released on every way out.
  const uniqueCoTaskMemory held(version);
  std::optional<std::string> text;
  if (version != nullptr) text = fromWide(version);
  return installedVersionFrom(static_cast<std::int32_t>(hr), text);
}

result<std::string> GetInstalledVersion(loaderModule& loader) {
  auto f = loader.symbol("GetAvailableCoreWebView2BrowserVersionString");
  if (!f) return std::unexpected(f.error());
  // The cast tells the compiler nothing it can check: versionExport must match the export's real
  // signature and calling convention.
  return installedVersionWith(reinterpret_cast<versionExport>(reinterpret_cast<void*>(*f)));
}

}  // namespace qv
