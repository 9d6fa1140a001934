// A fresh folder for one test, removed afterwards.
#pragma once

#include <filesystem>
#include <random>
#include <string>

namespace qv::test {

// Names a folder from two random numbers, so test processes running side by side do not meet in
// one. It cannot be copied, since two owners would both remove it.
class TempFolder {
 public:
  TempFolder() {
    std::random_device rd;
    const auto name = "qv-base-" + std::to_string(rd()) + "-" + std::to_string(rd());
    path_ = std::filesystem::temp_directory_path() / name;
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ec;
    // The error_code overload reports a failed removal instead of throwing out of the destructor.
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // A UTF-8 path inside the folder.
  std::string file(const std::string& relative) const {
    const auto p = path_ / std::filesystem::path(std::u8string(relative.begin(), relative.end()));
    const std::u8string u = p.u8string();
    return std::string(u.begin(), u.end());
  }
  std::string path() const { return file(""); }

 private:
  std::filesystem::path path_;
};

}  // namespace qv::test
