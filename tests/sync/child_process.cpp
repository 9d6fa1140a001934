#include "child_process.h"

#include <cstdlib>
#include <map>
#include <mutex>

#include <gtest/gtest.h>

namespace qv::test {

namespace {

std::map<std::string, childStep>& steps() {
  static std::map<std::string, childStep> all;
  return all;
}

}  // namespace

bool registerChildStep(const std::string& name, childStep fn) {
  steps()[name] = std::move(fn);
  return true;
}

std::string childEnv(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

int runChildStep(const std::string& name, const std::vector<std::pair<std::string, std::string>>& env) {
  // Tests run one at a time, so the variables can pass through this process.
  setEnv("QV_CHILD_STEP", name);
  for (const auto& [k, v] : env) setEnv(k, v);
  const int code = runSelf({"--gtest_filter=ChildStep.DISABLED_Run", "--gtest_also_run_disabled_tests",
                            "--gtest_brief=1"});
  setEnv("QV_CHILD_STEP", "");
  for (const auto& [k, v] : env) setEnv(k, "");
  return code;
}

// Hidden from normal runs; only a child started by runChildStep runs it.
TEST(ChildStep, DISABLED_Run) {
  const std::string name = childEnv("QV_CHILD_STEP");
  auto it = steps().find(name);
  ASSERT_NE(it, steps().end()) << "no child step named '" << name << "'";
  std::exit(it->second());
}

}  // namespace qv::test
