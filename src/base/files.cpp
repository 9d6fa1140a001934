/*
 * Joins a folder and a name, adding the platform's separator unless the folder already ends in
 * either slash.
 */
#include "base/files.h"

namespace qv {

std::string joinPath(std::string_view folder, std::string_view name) {
#ifdef _WIN32
  constexpr char kSeparator = '\\';
#else
  constexpr char kSeparator = '/';
#endif
  std::string path(folder);
  if (!path.empty() && path.back() != '\\' && path.back() != '/') path.push_back(kSeparator);
  path.append(name);
  return path;
}

}  // namespace qv
