// Finding the League client on a system with /proc. There is no League client
// for Linux; this serves the native tests, which point QV_LEAGUE_DIR at the
// folder where the simulator writes its lockfile.
#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>

#include "base/text.h"
#include "sync/league_client.h"

namespace qv {

namespace {

bool isClientExe(const std::string& path) {
  const auto slash = path.rfind('/');
  const std::string name = toLower(slash == std::string::npos ? path : path.substr(slash + 1));
  return name == "leagueclient.exe" || name == "leagueclientux.exe";
}

}  // namespace

std::vector<std::string> leagueLockfileCandidates() {
  std::vector<std::string> candidates;
  if (std::unique_ptr<DIR, int (*)(DIR*)> proc(opendir("/proc"), closedir); proc) {
    while (const dirent* entry = readdir(proc.get())) {
      const std::string pid = entry->d_name;
      if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
      char image[4096];
      const ssize_t n = readlink(("/proc/" + pid + "/exe").c_str(), image, sizeof image - 1);
      if (n <= 0) continue;  // image path unreadable: skipped
      const std::string path(image, static_cast<std::size_t>(n));
      if (!isClientExe(path)) continue;
      candidates.push_back(path.substr(0, path.rfind('/') + 1) + "lockfile");
    }
  }
  // The stand-in for the fixed installation folders of Windows.
  if (const char* dir = std::getenv("QV_LEAGUE_DIR"); dir && *dir) {
    candidates.push_back(std::string(dir) + "/lockfile");
  }
  return candidates;
}

}  // namespace qv
