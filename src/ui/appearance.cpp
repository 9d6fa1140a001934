#include "ui/appearance.h"

#include "base/files.h"

namespace qv {

appearance loadAppearance(const std::string& path) {
  // Two settings take a few dozen bytes.
  auto bytes = readFile(path, 4096);
  if (!bytes) return {};
  appearance read{0, false};
  if (!decodeJson(*bytes, read)) return {};
  // A bad opacity discards the mode too: a half-read file is not trusted.
  if (!validOpacity(read.Opacity)) return {};
  return read;
}

result<void> saveAppearance(const std::string& path, int opacity, bool overlay) {
  if (!validOpacity(opacity)) return fail(errOpacityRange);
  if (const std::string folder = parentPath(path); !folder.empty()) {
    if (auto made = createPrivateDirs(folder); !made) return made;
  }
  auto text = encodeJson(appearance{opacity, overlay});
  if (!text) return fail(text.error());
  return writeFileAtomic(path, *text);
}

}  // namespace qv
