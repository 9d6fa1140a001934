// The native stand-in for DPAPI: a per-user key file and sealed blobs.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "base/files.h"
#include "child_process.h"
#include "support/temp_folder.h"
#include "sync/protect.h"

namespace qv {
namespace {

// The variable belongs to the whole process, so TearDown overwrites it; otherwise later tests
// would inherit this test's key folder.
class KeyFileTest : public ::testing::Test {
 protected:
  test::tempFolder dir;
  void useKeys(const std::string& name) { test::setEnv("QV_PROTECT_KEY_DIR", dir.file(name)); }
  void TearDown() override { test::setEnv("QV_PROTECT_KEY_DIR", ""); }
};

// The mask drops the file type and keeps the permission bits. EXPECT is used because ASSERT cannot
// return from a function with a value; if stat fails, the zeroed struct gives mode 0.
mode_t modeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 0777;
}

TEST_F(KeyFileTest, KeyIsCreatedOwnerOnlyAndReused) {
  // Neither folder level exists yet, so protect has to create both.
  useKeys("a/keys");
  auto blob = protect("secret");
  ASSERT_TRUE(blob) << blob.error().text();
  EXPECT_EQ(modeOf(dir.file("a/keys")), 0700u);
  EXPECT_EQ(modeOf(dir.file("a/keys/token.key")), 0600u);
  EXPECT_EQ(blob->find("secret"), std::string::npos);
  EXPECT_EQ(unprotect(*blob).value(), "secret");
  EXPECT_NE(protect("secret").value(), *blob);  // a fresh nonce each time
}

TEST_F(KeyFileTest, BlobFromAnotherKeyOrDamagedFails) {
  useKeys("one");
  const std::string blob = protect("secret").value();
  std::vector<std::string> bad;
  for (std::size_t i : {std::size_t{0}, std::size_t{5}, blob.size() - 1}) {
    std::string b = blob;
    // Flipping the lowest bit always changes the byte, so the first, sixth and last bytes are each
    // proven to matter.
    b[i] ^= 1;
    bad.push_back(b);
  }
  bad.push_back(blob.substr(0, blob.size() - 1));
  bad.push_back("x");
  for (const auto& b : bad) {
    auto r = unprotect(b);
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().is(errProtectedKey));
  }

  useKeys("two");
  auto other = unprotect(blob);  // no key yet: none is made for reading
  ASSERT_FALSE(other);
  EXPECT_EQ(other.error().text(), "Windows nu a putut accesa cheia protejată. Reconectează aplicația cu /sync.");
  // From here on the failure comes from a wrong key, no longer from a missing one.
  ASSERT_TRUE(protect("something else"));  // now "two" has its own key
  other = unprotect(blob);
  ASSERT_FALSE(other);
  EXPECT_TRUE(other.error().is(errProtectedKey));
}

TEST_F(KeyFileTest, KeyOthersCanReadIsRefused) {
  useKeys("k");
  const std::string blob = protect("secret").value();
  // The key's content is untouched, so only the wider permissions can cause the refusal.
  ASSERT_EQ(::chmod(dir.file("k/token.key").c_str(), 0644), 0);
  auto r = unprotect(blob);
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().is(errProtectedKey));
}

}  // namespace
}  // namespace qv
