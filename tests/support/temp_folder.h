// A fresh folder for one test under the system's temporary folder, removed
// with everything in it at the end.
#pragma once

#include <filesystem>
#include <random>
#include <string>

namespace qv::test {

class tempFolder {
 public:
  tempFolder() {
    std::random_device rd;
    const auto name = "qv-test-" + std::to_string(rd()) + "-" + std::to_string(rd());
    path_ = std::filesystem::temp_directory_path() / name;
    std::filesystem::create_directories(path_);
  }
  ~tempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  tempFolder(const tempFolder&) = delete;
  tempFolder& operator=(const tempFolder&) = delete;

  // A path inside the folder, in UTF-8 as the program's file functions take
  // it; `relative` is UTF-8 too (on Windows a plain std::string would be read
  // in the ANSI code page).
  std::string file(const std::string& relative) const {
    return utf8(path_ / std::filesystem::path(std::u8string(relative.begin(), relative.end())));
  }
  std::string path() const { return utf8(path_); }

 private:
  static std::string utf8(const std::filesystem::path& p) {
    const std::u8string u = p.u8string();
    return std::string(u.begin(), u.end());
  }
  std::filesystem::path path_;
};

}  // namespace qv::test
