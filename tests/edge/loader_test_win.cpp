// Microsoft's real WebView2 loader, as the program carries it, under Wine
// (where no runtime is installed): written under its digest name, reused,
// repaired, loaded, and asked for the runtime.
#include "edge/loader_module_win.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "base/crypto.h"
#include "base/files.h"
#include "base/handle_win.h"
#include "base/text.h"
#include "support/temp_folder.h"
#include "edge/chromium_host_win.h"
#include "edge/loader_file.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

TEST(RealLoader, IsCarriedByTheProgram) {
  // Size and digest pin the exact bytes, and the first sixteen digits of the digest are in the
  // file name the next tests expect. Another loader means changing the size, the digest and those
  // names together.
  const std::string_view bytes = embeddedLoader();
  ASSERT_EQ(bytes.size(), 159296u);
  EXPECT_EQ(sha256Hex(bytes).value(), "2d64a312551930dc56612cf358fcfd23133c0596a88c3ec1c467c392ff00b493");
  // Windows executable images, DLLs included, begin with these two letters.
  EXPECT_EQ(bytes.substr(0, 2), "MZ");
}

TEST(RealLoader, WrittenOnceReusedAndRewrittenWhenTruncated) {
  test::tempFolder temp;
  const std::string folder = temp.file("Tessomardel/Runtime");
  const std::string expected = folder + "\\WebView2Loader-2d64a312551930dc.dll";
  {
    // Three loaders in turn on one folder act as three starts of the program. Each has its own
    // scope, so its module and file are let go before the next step; the truncation further down
    // would fail on a file still held or loaded.
    loaderModule loader(folder, embeddedLoader());
    // Calling load() again for the message is harmless, because a loader keeps its first outcome.
    ASSERT_TRUE(loader.load()) << loader.load().error().text();
    EXPECT_TRUE(loader.written());
    EXPECT_EQ(loader.path(), expected);
    EXPECT_EQ(readFile(expected).value(), embeddedLoader());
  }
  {
    loaderModule second(folder, embeddedLoader());  // the next start
    ASSERT_TRUE(second.load());
    EXPECT_FALSE(second.written());
  }
  fs::resize_file(fs::u8path(expected), 4096);
  {
    loaderModule third(folder, embeddedLoader());
    ASSERT_TRUE(third.load()) << third.load().error().text();
    EXPECT_TRUE(third.written());
    EXPECT_EQ(fileSize(expected).value(), 159296u);
  }
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(fs::u8path(folder))) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"WebView2Loader-2d64a312551930dc.dll"});
}

TEST(RealLoader, HeldAgainstWritesAndDeletionFromTheCheckUntilLoaded) {
  test::tempFolder temp;
  const std::string folder = temp.file("Runtime");
  for (int start = 0; start < 2; ++start) {  // written, then reused
    // The handle lives to the end of each pass, so the second pass meets an intact file that was
    // let go: start 0 reports it as written, start 1 as reused.
    auto file = ensureLoaderFile(folder, embeddedLoader());
    ASSERT_TRUE(file) << file.error().text();
    EXPECT_EQ(file->written, start == 0);
    const std::wstring name = wide(file->path).value();
    SetLastError(0);
    EXPECT_FALSE(DeleteFileW(name.c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    // This opener agrees to share reading, writing and deletion, so the refusal comes from the
    // handle already held, which does not share writing.
    uniqueFileHandle writer(CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    EXPECT_FALSE(writer);
    // Renaming needs delete access, which the held handle does not share either. Otherwise the
    // checked file could be swapped for another before it is loaded.
    EXPECT_FALSE(MoveFileExW(name.c_str(), (name + L".old").c_str(), MOVEFILE_REPLACE_EXISTING));
    // Readers, the system's loader among them, still get in.
    EXPECT_EQ(readFile(file->path).value(), embeddedLoader());
    // Loaded while the handle is still open, so the bytes checked are the bytes loaded. Being
    // declared after file, the module is also released before it.
    uniqueModule loaded(LoadLibraryExW(name.c_str(), nullptr, 0x900));
    EXPECT_TRUE(loaded);
  }
  // Once let go (and unloaded) it is an ordinary file again.
  const std::wstring name = wide(folder + "\\WebView2Loader-2d64a312551930dc.dll").value();
  EXPECT_TRUE(DeleteFileW(name.c_str()));
}

TEST(RealLoader, WithoutARuntimeTheVersionIsEmpty) {
  test::tempFolder temp;
  loaderModule loader(temp.path(), embeddedLoader());
  const auto version = GetInstalledVersion(loader);
  ASSERT_TRUE(version) << version.error().text();
  EXPECT_EQ(*version, "");
  // The empty version is an answer from a working loader: its exports can still be looked up.
  EXPECT_TRUE(loader.symbol("CreateCoreWebView2EnvironmentWithOptions"));
}

TEST(RealLoader, TheEnvironmentRequestIsRefusedAtOnce) {
  test::tempFolder temp;
  loaderModule loader(temp.path(), embeddedLoader());
  Chromium host(loaderEnvironment(loader));
  host.DataPath = temp.file("WebView2");
  std::vector<std::string> ready;
  host.ReadyCallback = [&](const std::optional<error>& e) { ready.push_back(e ? e->text() : "ready"); };
  // The refusal comes inside the call: by the time Embed returns false the callback has run once
  // with the error, and no messages had to be pumped.
  EXPECT_FALSE(host.Embed(nullptr));
  EXPECT_EQ(ready, std::vector<std::string>{"CreateEnvironment: HRESULT 0x80070002"});
}

TEST(LoaderModule, OneOutcomePerLoader) {
  test::tempFolder temp;
  // Storing these bytes succeeds, since the file only has to match what was passed in. The failure
  // comes from Windows refusing to load it as a library.
  loaderModule loader(temp.path(), "not a library");
  const result<void> first = loader.load();
  ASSERT_FALSE(first);
  EXPECT_TRUE(first.error().text().starts_with("LoadLibraryExW ")) << first.error().text();
  // The file is put right, but the outcome stays.
  ASSERT_TRUE(writeFileAtomic(loader.path(), embeddedLoader()));
  EXPECT_EQ(loader.load().error().text(), first.error().text());
  // Looking up a symbol and asking for the version both go through the same load, so they repeat
  // its error and do not try again.
  EXPECT_EQ(loader.symbol("GetAvailableCoreWebView2BrowserVersionString").error().text(), first.error().text());
  EXPECT_EQ(GetInstalledVersion(loader).error().text(), first.error().text());

  loaderModule empty(temp.path(), "");
  EXPECT_FALSE(empty.load());
}

// Plays the loader's version export. The receiver frees such a string with CoTaskMemFree, so it
// has to come from CoTaskMemAlloc. The size is in bytes and includes the terminator: 14 wide
// characters of 2 bytes make 28.
HRESULT STDAPICALLTYPE versionFound(PCWSTR, LPWSTR* out) {
  const wchar_t text[] = L"120.0.2210.91";
  *out = static_cast<LPWSTR>(CoTaskMemAlloc(sizeof text));
  std::memcpy(*out, text, sizeof text);
  return S_OK;
}
// A failure other than a missing file, which has to surface as an error and not as an empty
// version.
HRESULT STDAPICALLTYPE versionDenied(PCWSTR, LPWSTR* out) {
  *out = nullptr;
  return static_cast<HRESULT>(0x80070005);
}
HRESULT STDAPICALLTYPE versionNone(PCWSTR, LPWSTR* out) {
  *out = nullptr;
  return static_cast<HRESULT>(0x80070002);
}

// The export is passed as a plain function pointer, so these answers can be tried without loading
// a library.
TEST(InstalledVersion, TheExportsThreeAnswers) {
  EXPECT_EQ(installedVersionWith(versionFound).value(), "120.0.2210.91");
  EXPECT_EQ(installedVersionWith(versionNone).value(), "");
  EXPECT_EQ(installedVersionWith(versionDenied).error().text(), "WebView2 runtime: 80070005");
}

}  // namespace
}  // namespace qv
