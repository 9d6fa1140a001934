#include "base/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#ifndef _WIN32
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>
#endif

#include "support/temp_folder.h"

namespace qv {
namespace {

// Writes a file behind the library's back, as a crashed run would leave it.
void writeRaw(const std::string& path, const std::string& bytes) {
  std::ofstream out(std::filesystem::path(std::u8string(path.begin(), path.end())), std::ios::binary);
  out << bytes;
}

bool exists(const std::string& path) {
  return std::filesystem::exists(std::filesystem::path(std::u8string(path.begin(), path.end())));
}

class Files : public ::testing::Test {
 protected:
  test::tempFolder dir;
};

TEST_F(Files, AtomicWriteCreatesAndReplaces) {
  const std::string path = dir.file("state.json");
  ASSERT_TRUE(writeFileAtomic(path, "{\"version\":2}"));
  EXPECT_EQ(readFile(path), "{\"version\":2}");
  EXPECT_FALSE(exists(path + ".tmp"));  // moved, not copied

  ASSERT_TRUE(writeFileAtomic(path, "new"));
  EXPECT_EQ(readFile(path), "new");
  ASSERT_TRUE(writeFileAtomic(path, ""));
  EXPECT_EQ(readFile(path), "");
}

TEST_F(Files, CrashBetweenTmpAndReplaceKeepsTheOldFile) {
  const std::string path = dir.file("state.json");
  const std::string old(100000, 'o');
  ASSERT_TRUE(writeFileAtomic(path, old));
  // The run died after writing part of the next version to the .tmp file.
  writeRaw(path + ".tmp", "{\"versi");
  EXPECT_EQ(readFile(path), old);
  // The next save overwrites the stray file and completes.
  ASSERT_TRUE(writeFileAtomic(path, "{\"version\":2}"));
  EXPECT_EQ(readFile(path), "{\"version\":2}");
}

TEST_F(Files, BetweenFlushAndReplaceBothVersionsAreComplete) {
  const std::string path = dir.file("state.json");
  ASSERT_TRUE(writeFileAtomic(path, "old"));
  bool called = false;
  ASSERT_TRUE(writeFileAtomic(path, "new version", [&] {
    called = true;
    // A crash here loses nothing: the old file is whole, the new one is ready.
    EXPECT_EQ(readFile(path), "old");
    EXPECT_EQ(readFile(path + ".tmp"), "new version");
  }));
  EXPECT_TRUE(called);
  EXPECT_EQ(readFile(path), "new version");
}

TEST_F(Files, FailedWriteLeavesTheOldFile) {
  const std::string path = dir.file("state.json");
  ASSERT_TRUE(writeFileAtomic(path, "old"));
  // A folder where the .tmp file should go makes the write fail.
  ASSERT_TRUE(createPrivateDirs(path + ".tmp"));
  const result<void> s = writeFileAtomic(path, "new");
  ASSERT_FALSE(s);
  EXPECT_FALSE(s.error().is(errFileMissing));
  EXPECT_NE(s.error().text().find("state.json.tmp"), std::string::npos) << s.error().text();
  EXPECT_EQ(readFile(path), "old");
}

TEST_F(Files, ReplaceFile) {
  const std::string a = dir.file("a"), b = dir.file("b");
  writeRaw(a, "first");
  writeRaw(b, "second");
  ASSERT_TRUE(replaceFile(a, b));
  EXPECT_EQ(readFile(b), "first");
  EXPECT_FALSE(exists(a));

  const result<void> missing = replaceFile(dir.file("none"), b);
  EXPECT_FALSE(missing);
  EXPECT_EQ(readFile(b), "first");
}

TEST_F(Files, ReadingAMissingFileIsDistinguished) {
  const auto r = readFile(dir.file("missing.json"));
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().is(errFileMissing));
  EXPECT_NE(r.error().text().find("missing.json"), std::string::npos);

  const auto inMissingFolder = readFile(dir.file("no/such/file"));
  ASSERT_FALSE(inMissingFolder);
  EXPECT_TRUE(inMissingFolder.error().is(errFileMissing));

  // A folder is there but is not a readable file: another error.
  ASSERT_TRUE(createPrivateDirs(dir.file("folder")));
  const auto folder = readFile(dir.file("folder"));
  ASSERT_FALSE(folder);
  EXPECT_FALSE(folder.error().is(errFileMissing)) << folder.error().text();
}

TEST_F(Files, ReadingStopsAtTheCap) {
  // A gigabyte that takes no room on the disk, as anyone able to write to a
  // folder could leave there: refused before anything is held for it.
  const std::string huge = dir.file("lockfile");
  writeRaw(huge, "");
  std::filesystem::resize_file(std::filesystem::path(std::u8string(huge.begin(), huge.end())), 1ull << 30);
  for (const std::size_t cap : {std::size_t{4096}, kReadFileCap}) {
    const auto refused = readFile(huge, cap);
    ASSERT_FALSE(refused) << cap;
    EXPECT_TRUE(refused.error().is(errFileTooLarge)) << refused.error().text();
    EXPECT_FALSE(refused.error().is(errFileMissing));
    EXPECT_NE(refused.error().text().find("larger than " + std::to_string(cap) + " bytes"), std::string::npos);
  }

  const std::string exact = dir.file("exact");
  writeRaw(exact, std::string(100, 'x'));
  EXPECT_EQ(readFile(exact, 100).value(), std::string(100, 'x'));
  EXPECT_TRUE(readFile(exact, 99).error().is(errFileTooLarge));
  EXPECT_EQ(readFile(exact, 0).error().is(errFileTooLarge), true);
  writeRaw(exact, "");
  EXPECT_EQ(readFile(exact, 0).value(), "");
}

TEST_F(Files, CreatesNestedFolders) {
  const std::string deep = dir.file("a/b/c");
  ASSERT_TRUE(createPrivateDirs(deep));
  EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::path(std::u8string(deep.begin(), deep.end()))));
  EXPECT_TRUE(createPrivateDirs(deep));          // already there
  EXPECT_TRUE(createPrivateDirs(deep + "/"));    // trailing separator
  writeRaw(dir.file("plain"), "x");
  EXPECT_FALSE(createPrivateDirs(dir.file("plain")));
  EXPECT_FALSE(createPrivateDirs(dir.file("plain/sub")));
}

TEST_F(Files, NonAsciiNames) {
  const std::string folder = dir.file("Tessomardel \xC8\x99\xC4\x83");      // "Tessomardel șă"
  const std::string path = folder + "/fi\xC8\x99ier \xF0\x9F\x98\x80.json";  // "fișier 😀.json"
  ASSERT_TRUE(createPrivateDirs(folder));
  ASSERT_TRUE(writeFileAtomic(path, "da"));
  EXPECT_EQ(readFile(path), "da");
  EXPECT_EQ(fileSize(path), 2u);
}

TEST_F(Files, SizeAndRemove) {
  const std::string path = dir.file("startup.log");
  EXPECT_TRUE(fileSize(path).error().is(errFileMissing));
  writeRaw(path, std::string(262145, 'x'));
  EXPECT_EQ(fileSize(path), 262145u);
  ASSERT_TRUE(removeFile(path));
  const result<void> again = removeFile(path);
  ASSERT_FALSE(again);
  EXPECT_TRUE(again.error().is(errFileMissing));
}

TEST_F(Files, appendFile) {
  const std::string path = dir.file("log.txt");
  {
    auto f = appendFile::open(path);
    ASSERT_TRUE(f);
    ASSERT_TRUE(f->write("one\n"));
  }
  auto f = appendFile::open(path);
  ASSERT_TRUE(f);
  ASSERT_TRUE(f->write("two\n"));
  appendFile moved = std::move(*f);
  EXPECT_FALSE(f->isOpen());
  ASSERT_TRUE(moved.write("three\n"));
  moved.close();
  EXPECT_FALSE(moved.write("lost\n"));
  EXPECT_EQ(readFile(path), "one\ntwo\nthree\n");
  EXPECT_FALSE(appendFile::open(dir.file("no/folder/log.txt")));
}

TEST(FilePaths, ParentPath) {
  EXPECT_EQ(parentPath("a/b/c.json"), "a/b");
  EXPECT_EQ(parentPath("c.json"), "");
  EXPECT_EQ(parentPath("/state.json"), "/");
#ifdef _WIN32
  EXPECT_EQ(parentPath("C:\\Users\\x\\state.json"), "C:\\Users\\x");
  EXPECT_EQ(parentPath("C:\\state.json"), "C:\\");
#endif
}

#ifndef _WIN32
mode_t modeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 0777;
}

TEST_F(Files, OwnerOnlyPermissions) {
  const mode_t oldMask = ::umask(0);  // the modes must not depend on the caller's mask
  const std::string folder = dir.file("data/inner");
  ASSERT_TRUE(createPrivateDirs(folder));
  EXPECT_EQ(modeOf(dir.file("data")), 0700u);
  EXPECT_EQ(modeOf(folder), 0700u);

  const std::string path = folder + "/state.json";
  // A stray .tmp left readable by everyone is tightened before use.
  writeRaw(path + ".tmp", "old");
  ::chmod((path + ".tmp").c_str(), 0644);
  ASSERT_TRUE(writeFileAtomic(path, "x"));
  EXPECT_EQ(modeOf(path), 0600u);

  const std::string log = folder + "/startup.log";
  ASSERT_TRUE(appendFile::open(log));
  EXPECT_EQ(modeOf(log), 0600u);
  ::umask(oldMask);
}

// Runs fn on a thread of its own without the capabilities that let root read
// and search any file. Linux keeps capabilities per thread, so the rest of
// the process keeps them, and the permission bits decide for root (as in CI)
// exactly as they do for anyone else.
template <typename Fn>
void withoutFileOverrides(Fn fn) {
  std::thread worker([&] {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
    ASSERT_EQ(::syscall(SYS_capget, &header, data), 0) << std::strerror(errno);
    for (const unsigned cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) data[cap / 32].effective &= ~(1u << (cap % 32));
    ASSERT_EQ(::syscall(SYS_capset, &header, data), 0) << std::strerror(errno);
    fn();
  });
  worker.join();
}

TEST_F(Files, UnreadableFileIsNotMissing) {
  const std::string path = dir.file("locked");
  writeRaw(path, "x");
  ::chmod(path.c_str(), 0);
  withoutFileOverrides([&] {
    const auto r = readFile(path);
    ASSERT_FALSE(r);
    EXPECT_FALSE(r.error().is(errFileMissing));
    EXPECT_NE(r.error().text().find(std::strerror(EACCES)), std::string::npos) << r.error().text();
  });
}
#endif

#ifdef _WIN32
TEST_F(Files, BackslashPaths) {
  std::string folder = dir.file("x\\y\\z");
  ASSERT_TRUE(createPrivateDirs(folder));
  ASSERT_TRUE(writeFileAtomic(folder + "\\f.json", "w"));
  EXPECT_EQ(readFile(folder + "/f.json"), "w");
}
#endif

}  // namespace
}  // namespace qv
