// Microsoft's WebView2 loader library: written out under its digest name and
// loaded once. Its outcome, a module or the error that prevented it, is kept
// for every later use in the process.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/handle_win.h"

namespace qv {

// The loader's bytes carried inside the program (empty when the build had none).
std::string_view embeddedLoader();

class loaderModule {
 public:
  // folder: where the library is written (the data folder's "Runtime").
  loaderModule(std::string folder, std::string_view bytes);
  ~loaderModule();
  loaderModule(const loaderModule&) = delete;
  loaderModule& operator=(const loaderModule&) = delete;

  // Writes (or reuses) the file and loads it with LoadLibraryExW, search
  // flags 0x900 (the library's own folder, then System32). The first call
  // decides; later calls answer the same.
  [[nodiscard]] result<void> load();
  // An export by name, after a successful load; the load's error otherwise.
  [[nodiscard]] result<FARPROC> symbol(const char* name);

  const std::string& path() const { return path_; }
  bool written() const { return written_; }

 private:
  std::string folder_;
  std::string_view bytes_;
  std::optional<result<void>> outcome_;
  uniqueModule module_;
  std::string path_;
  bool written_ = false;
};

// The installed runtime's version: "" when none is installed, or an error
// (the loader's own, or the version export's code).
[[nodiscard]] result<std::string> GetInstalledVersion(loaderModule& loader);
using versionExport = HRESULT(STDAPICALLTYPE*)(PCWSTR browserFolder, LPWSTR* version);
[[nodiscard]] result<std::string> installedVersionWith(versionExport read);

}  // namespace qv
