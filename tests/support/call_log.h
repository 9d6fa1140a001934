// What a recording fake was asked to do, one line per call, and the two
// questions tests ask of it.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

namespace qv::test {

struct callLog {
  std::vector<std::string> calls;

  void clear() { calls.clear(); }
  // How many calls begin with prefix.
  int count(const std::string& prefix) const {
    return static_cast<int>(std::count_if(calls.begin(), calls.end(),
                                          [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
  }
  // The latest call that begins with prefix, or "".
  std::string last(const std::string& prefix) const {
    for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
      if (it->rfind(prefix, 0) == 0) return *it;
    }
    return "";
  }
};

}  // namespace qv::test
