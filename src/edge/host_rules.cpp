/*
 * Decides from the arguments alone and keeps no state. A global permission hides the per-kind map
 * even when its value is 0, because its presence is tested and not its value.
 */
#include "edge/host_rules.h"

namespace qv {

int permissionAnswer(const std::map<int, int>& permissions, std::optional<int> globalPermission, int kind) {
  if (globalPermission) return *globalPermission;
  if (const auto it = permissions.find(kind); it != permissions.end()) return it->second;
  return permissionDefault;
}

std::optional<bool> keyHandled(const acceleratorKeyCallback& callback, int kind, unsigned virtualKey) {
  if (!callback) return std::nullopt;
  if (kind == keyDown || kind == systemKeyDown) return callback(virtualKey);
  return false;
}

}  // namespace qv
