// Microsoft's WebView2 loader travels inside the program and is written out
// once per version: under a name made from its digest, so a changed or
// damaged copy is replaced and an intact one is reused as it is.
#pragma once

#include <string>
#include <string_view>

#include "base/error.h"
#include "base/files.h"

namespace qv {

// Inside the data folder.
inline constexpr const char* kRuntimeFolderName = "Runtime";

// "WebView2Loader-" + the digest's first 8 bytes as 16 hex digits + ".dll".
std::string loaderFileName(std::string_view sha256HexDigest);

struct loaderFile {
  std::string path;
  bool written = false;  // false: an intact copy was already there
  // Open from the digest check on, so the file cannot be changed or swapped
  // before it is loaded (Windows); close it once loaded.
  heldFile held;
};

// Makes sure folder holds the bytes under their digest name: creates the
// folder with its parents, reuses a file whose digest matches, else writes a
// "loader-<random>.tmp" beside it and moves it over the final name (replace,
// write through) and checks it again. A failed step removes the temporary
// file. The file is returned held, as it was checked.
[[nodiscard]] result<loaderFile> ensureLoaderFile(const std::string& folder, std::string_view bytes);

}  // namespace qv
