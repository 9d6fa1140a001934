// A fresh folder per test under the system's temporary folder, removed with
// everything in it at the end.
#pragma once

#include <filesystem>
#include <random>
#include <string>

namespace qv::test {

class ScratchDir {
 public:
  ScratchDir() {
    std::random_device rd;
    const auto name = "qv-sync-" + std::to_string(rd()) + "-" + std::to_string(rd());
    path_ = std::filesystem::temp_directory_path() / name;
    std::filesystem::create_directories(path_);
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  // A path inside the folder, as the program's file functions take it.
  std::string file(const std::string& name) const { return utf8(path_ / name); }
  std::string path() const { return utf8(path_); }

 private:
  static std::string utf8(const std::filesystem::path& p) {
    const auto s = p.u8string();
    return std::string(s.begin(), s.end());
  }
  std::filesystem::path path_;
};

}  // namespace qv::test
