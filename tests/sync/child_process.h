// Steps a test runs in a separate process of this same binary: a crash at a
// chosen point, or a second process that must read what the first wrote.
//
//   QV_CHILD_STEP(saveAndDie) { ... }              // defines a step
//   int code = runChildStep("saveAndDie", {{"QV_TEST_PATH", path}});
//
// The child is this binary run with a filter that selects only the hidden
// test ChildStep.DISABLED_Run, which calls the named step; the step's
// variables reach it through the environment.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace qv::test {

using childStep = std::function<int()>;

bool registerChildStep(const std::string& name, childStep fn);

// Runs the step in a new process and returns its exit code (-1 when the
// process could not be started).
int runChildStep(const std::string& name, const std::vector<std::pair<std::string, std::string>>& env = {});

// An environment variable of the step ("" when absent).
std::string childEnv(const char* name);

// Starts this binary with the arguments and waits for it (platform part).
int runSelf(const std::vector<std::string>& args);
// Sets or, with an empty value, removes a variable of this process.
void setEnv(const std::string& name, const std::string& value);

}  // namespace qv::test

#define QV_CHILD_STEP(name)                                                                          \
  static int childStep_##name();                                                                     \
  [[maybe_unused]] static const bool childStepRegistered_##name =                                    \
      ::qv::test::registerChildStep(#name, &childStep_##name);                                       \
  static int childStep_##name()
