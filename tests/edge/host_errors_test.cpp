/*
 * Pins down the decisions behind the WebView2 host that need no COM object: the texts of errors,
 * the meaning of the runtime-version answer, the choice of a permission state and the Handled
 * answer for a key. Inputs are plain integers, maps and callbacks, and texts are compared to the
 * letter.
 */
#include "edge/host_errors.h"

#include <gtest/gtest.h>

#include <map>

#include "edge/host_rules.h"

namespace qv {
namespace {

TEST(HostErrors, Texts) {
  EXPECT_TRUE(hresultError("GetSettings", 0));
  EXPECT_TRUE(hresultError("GetSettings", 1));  // S_FALSE is success
  // The cast keeps the bits and makes the value negative, which is what marks an HRESULT as
  // failed. The text shows the same bits as eight upper-case digits.
  EXPECT_EQ(hresultError("GetSettings", static_cast<std::int32_t>(0x80004005)).error().text(),
            "GetSettings: HRESULT 0x80004005");
  EXPECT_EQ(hresultError("register NavigationStarting", static_cast<std::int32_t>(0x8007000E)).error().text(),
            "register NavigationStarting: HRESULT 0x8007000E");
  // These texts use bare lower-case digits padded to eight, with no 0x: 5 becomes 00000005.
  EXPECT_EQ(runtimeError(static_cast<std::int32_t>(0x80004005)).text(), "WebView2 runtime: 80004005");
  EXPECT_EQ(runtimeError(5).text(), "WebView2 runtime: 00000005");
  EXPECT_EQ(loaderError(error("LoadLibraryExW x: error 193")).text(), "WebView2 loader: LoadLibraryExW x: error 193");
  EXPECT_EQ(createEnvironmentError(static_cast<std::int32_t>(0x80070002)).text(),
            "CreateEnvironment: HRESULT 0x80070002");
  EXPECT_EQ(environmentError(static_cast<std::int32_t>(0x8000ffff)).text(), "WebView environment: 8000ffff");
  EXPECT_EQ(environmentError(0).text(), "WebView environment: 00000000");  // success without an environment
  EXPECT_EQ(controllerError(static_cast<std::int32_t>(0x80070005)).text(), "WebView controller: 80070005");
  EXPECT_EQ(navigationFailed(7).text(), "navigation failed: WebErrorStatus 7");
}

TEST(InstalledVersion, ThreeOutcomes) {
  EXPECT_EQ(installedVersionFrom(0, "120.0.2210.91").value(), "120.0.2210.91");
  EXPECT_EQ(installedVersionFrom(0, std::nullopt).value(), "");
  // A missing file in any facility: no runtime, and no error.
  EXPECT_EQ(installedVersionFrom(static_cast<std::int32_t>(0x80070002), std::nullopt).value(), "");
  // Positive, so a sign test alone would take it for success. Its low 16 bits are 2, the same as
  // in 0x80070002.
  EXPECT_EQ(installedVersionFrom(2, std::nullopt).value(), "");
  const auto other = installedVersionFrom(static_cast<std::int32_t>(0x80070005), std::nullopt);
  ASSERT_FALSE(other);
  EXPECT_EQ(other.error().text(), "WebView2 runtime: 80070005");
  // Path not found (3) is not folded in with file not found (2): it stays an error.
  EXPECT_EQ(installedVersionFrom(static_cast<std::int32_t>(0x80070003), std::nullopt).error().text(),
            "WebView2 runtime: 80070003");
}

TEST(PermissionAnswer, GlobalStateAnswersEveryKind) {
  const std::map<int, int> perKind{{1, permissionAllow}, {3, permissionDeny}};
  // The global state wins even over a kind's own entry: kind 1 is allowed in the map and still
  // denied here. Without a global state the entry decides, and kind 2, which has none, gets the
  // default.
  for (int kind = 0; kind <= 16; ++kind) {
    EXPECT_EQ(permissionAnswer(perKind, permissionDeny, kind), permissionDeny) << kind;
    EXPECT_EQ(permissionAnswer({}, permissionDeny, kind), permissionDeny) << kind;
  }
  EXPECT_EQ(permissionAnswer(perKind, std::nullopt, 1), permissionAllow);
  EXPECT_EQ(permissionAnswer(perKind, std::nullopt, 3), permissionDeny);
  EXPECT_EQ(permissionAnswer(perKind, std::nullopt, 2), permissionDefault);
}

TEST(KeyHandled, DownsAskTheCallbackUpsAreNeverHandled) {
  // Records each question, so the list at the end proves that key-ups never reach the callback:
  // five events go in, three downs are listed.
  std::vector<unsigned> asked;
  const acceleratorKeyCallback f5Only = [&](unsigned vk) {
    asked.push_back(vk);
    return vk == 0x74;
  };
  EXPECT_EQ(keyHandled(f5Only, keyDown, 0x74), true);
  EXPECT_EQ(keyHandled(f5Only, systemKeyDown, 0x74), true);
  EXPECT_EQ(keyHandled(f5Only, keyDown, 0x41), false);
  EXPECT_EQ(keyHandled(f5Only, keyUp, 0x74), false);
  EXPECT_EQ(keyHandled(f5Only, systemKeyUp, 0x74), false);
  EXPECT_EQ(asked, (std::vector<unsigned>{0x74, 0x74, 0x41}));
  // Without a callback the event is left as it is.
  EXPECT_EQ(keyHandled({}, keyDown, 0x74), std::nullopt);
  // No answer is not the same as false: with a callback this key-up gives false, without one it
  // gives nothing to write.
  EXPECT_EQ(keyHandled({}, keyUp, 0x74), std::nullopt);
}

}  // namespace
}  // namespace qv
