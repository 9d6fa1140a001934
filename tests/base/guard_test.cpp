/*
 * Runs bodies that return or throw through guarded and checks its answer and what reaches the
 * startup log. The log is shared by the whole process, so the fixture points it at a file of its
 * own before each test and resets it afterwards. The tests then read that file back as text.
 */
#include "base/guard.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>
#include <system_error>

#include "base/files.h"
#include "base/log.h"
#include "support/temp_folder.h"

namespace qv {
namespace {

class GuardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetStartupLog([] { return timePoint{}; }, 7);
    ASSERT_TRUE(startupLog().attachPath(path));
  }
  void TearDown() override { resetStartupLog(); }

  // A missing file reads as empty too, so a log that was never written compares equal to "".
  std::string logged() const { return readFile(path).value_or(""); }

  test::tempFolder dir;
  // Must stay declared after dir, which its initializer uses.
  std::string path = dir.file("startup.log");
};

TEST_F(GuardTest, ABodyThatReturnsIsNotLogged) {
  int runs = 0;
  EXPECT_TRUE(guarded("task", [&] { ++runs; }));
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(logged(), "");
}

TEST_F(GuardTest, WhateverEscapesIsLoggedByKind) {
  struct guardCase {
    void (*body)();
    const char* kind;
  } cases[] = {
      {[] { throw std::runtime_error("the token is 1234"); }, "std::runtime_error"},
      {[] { throw std::bad_alloc(); }, "std::bad_alloc"},
      {[] { throw std::system_error(std::make_error_code(std::errc::resource_deadlock_would_occur)); },
       "std::system_error"},
      {[] { throw 42; }, "int"},
  };
  for (const auto& c : cases) {
    // Starting over for each case keeps an earlier failure's line from satisfying this search.
    resetStartupLog([] { return timePoint{}; }, 7);
    (void)removeFile(path);
    ASSERT_TRUE(startupLog().attachPath(path));
    EXPECT_FALSE(guarded("overlay feed", c.body)) << c.kind;
    const std::string text = logged();
    EXPECT_NE(text.find(std::string(" overlay feed failed: ") + c.kind + "\n"), std::string::npos) << text;
    // The message may quote what the body was working on: it stays out.
    EXPECT_EQ(text.find("1234"), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace qv
