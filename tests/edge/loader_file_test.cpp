/*
 * Exercises keeping the loader's bytes in a file named after their digest: the first call writes
 * it, a later call reuses an intact copy and rewrites a damaged one. The file comes back with an
 * open handle in held, which has to be closed before a test alters the file. A folder that cannot
 * be made or a move that fails comes back as a failed result.
 */
#include "edge/loader_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/crypto.h"
#include "base/files.h"
#include "support/temp_folder.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// Directory iteration has no fixed order, so the names are sorted before they are compared with a
// list.
std::vector<std::string> namesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(fs::u8path(folder))) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(LoaderFileName, FirstEightBytesOfTheDigest) {
  EXPECT_EQ(loaderFileName("2d64a312551930dc56612cf358fcfd23133c0596a88c3ec1c467c392ff00b493"),
            "WebView2Loader-2d64a312551930dc.dll");
}

TEST(EnsureLoaderFile, WritesOnceReusesAndRepairs) {
  test::tempFolder temp;
  const std::string folder = temp.file("Tessomardel/Runtime");
  const std::string bytes(5000, '\x4d');
  const std::string digest = sha256Hex(bytes).value();

  auto first = ensureLoaderFile(folder, bytes);
  ASSERT_TRUE(first) << first.error().text();
  EXPECT_TRUE(first->written);
  EXPECT_EQ(fs::u8path(first->path).filename().string(), loaderFileName(digest));
  EXPECT_EQ(readFile(first->path).value(), bytes);
  EXPECT_EQ(namesIn(folder), std::vector<std::string>{loaderFileName(digest)});  // no temporary file left

  auto second = ensureLoaderFile(folder, bytes);
  ASSERT_TRUE(second);
  EXPECT_FALSE(second->written);
  EXPECT_EQ(second->path, first->path);
  // Each comes back held, as it was checked.
  EXPECT_TRUE(first->held.isOpen() && second->held.isOpen());
  EXPECT_EQ(second->held.bytes(), bytes);
  // Both handles have to go before the damage below, since a held file refuses writers on Windows.
  first->held.close();
  second->held.close();

  // Truncated, or changed with the same size: written again.
  for (const std::string& damaged : {bytes.substr(0, 1000), std::string(5000, 'x'), std::string()}) {
    // Emptied first, so that what is written next is the whole content.
    fs::resize_file(fs::u8path(first->path), 0);
    {
      auto f = appendFile::open(first->path);
      ASSERT_TRUE(f);
      ASSERT_TRUE(f->write(damaged));
    }
    auto again = ensureLoaderFile(folder, bytes);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->written);
    EXPECT_EQ(readFile(first->path).value(), bytes);
    again->held.close();
  }
  // Three repairs later there is still one entry: each rewrite replaced the file under the same
  // name.
  EXPECT_EQ(namesIn(folder).size(), 1u);
}

TEST(EnsureLoaderFile, AnotherVersionGetsItsOwnName) {
  test::tempFolder temp;
  auto a = ensureLoaderFile(temp.path(), "version one");
  auto b = ensureLoaderFile(temp.path(), "version two");
  ASSERT_TRUE(a && b);
  EXPECT_NE(a->path, b->path);
  EXPECT_EQ(namesIn(temp.path()).size(), 2u);
}

TEST(EnsureLoaderFile, AFolderThatCannotBeMadeIsTheOutcome) {
  test::tempFolder temp;
  // A plain file cannot have children, so blocked/Runtime cannot be created.
  ASSERT_TRUE(writeFileAtomic(temp.file("blocked"), "a file where the folder should be"));
  auto r = ensureLoaderFile(temp.file("blocked/Runtime"), "bytes");
  EXPECT_FALSE(r);
}

TEST(EnsureLoaderFile, AFailedMoveLeavesNoTemporaryFile) {
  test::tempFolder temp;
  // The final name follows from the bytes, so the test can work it out beforehand and occupy it.
  const std::string bytes = "loader bytes";
  // A folder squats on the final name: the move over it fails.
  fs::create_directories(fs::u8path(temp.file(loaderFileName(sha256Hex(bytes).value()))) / "inside");
  auto r = ensureLoaderFile(temp.path(), bytes);
  EXPECT_FALSE(r);
  for (const std::string& name : namesIn(temp.path())) EXPECT_FALSE(name.ends_with(".tmp")) << name;
}

}  // namespace
}  // namespace qv
