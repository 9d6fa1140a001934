// What a test needs from the machine or from its wiring: a simulator, a
// package's data. Under ctest (`make test`, and so CI) a missing one FAILS
// the test and names it, because a suite whose simulator never started would
// otherwise show green without having run. Run by hand, the binary skips the
// test and says what it needs.
//
//   QV_NEEDS(site, "the site simulator (tools/sim/harness.py --sim site)");
//
// The only skip `make test` accepts is one no machine of ours can meet (a
// real WebView2 runtime); tools/skip_report.py lists every skip at the end
// of the run and fails it for any other reason.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

namespace qv::test {

// cmake/testing.cmake sets QV_PREREQUISITES=required for every test it adds.
inline bool prerequisitesRequired() {
  const char* v = std::getenv("QV_PREREQUISITES");
  return v != nullptr && std::string_view(v) == "required";
}

}  // namespace qv::test

// A statement for a test body or SetUp (it returns from the function when
// `present` is false). `what` names the prerequisite.
#define QV_NEEDS(present, what)                                                              \
  switch (0)                                                                                 \
  case 0:                                                                                    \
  default:                                                                                   \
    if (present) {                                                                           \
    } else if (::qv::test::prerequisitesRequired())                                          \
      GTEST_FAIL() << "missing prerequisite: " << (what);                                    \
    else                                                                                     \
      GTEST_SKIP() << "missing prerequisite: " << (what) << " (ctest provides it; run the test through ctest)"
