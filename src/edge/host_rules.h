// The host's fixed answers: permission requests, accelerator keys, and the
// interface identifiers its COM objects answer to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string_view>

namespace qv {

// Permission states as WebView2 numbers them.
inline constexpr int permissionDefault = 0;
inline constexpr int permissionAllow = 1;
inline constexpr int permissionDeny = 2;

// The answer to a request for this kind: the global state when set, else the
// map's state for the kind, else "default".
int permissionAnswer(const std::map<int, int>& permissions, std::optional<int> globalPermission, int kind);

// The longest page message taken, in UTF-16 units as WebView2 hands it over
// (the web interface's own limit, 4,096 UTF-8 bytes, is never shorter): a
// longer one is refused before it is converted or copied.
inline constexpr std::size_t kPageMessageUnits = 4096;

// Key event kinds as WebView2 numbers them.
inline constexpr int keyDown = 0;
inline constexpr int keyUp = 1;
inline constexpr int systemKeyDown = 2;
inline constexpr int systemKeyUp = 3;

using acceleratorKeyCallback = std::function<bool(unsigned virtualKey)>;

// The Handled value for a key event, or none to leave the event untouched
// (no callback). Downs (auto-repeats included) go to the callback; ups are
// never handled, so the page always sees them.
std::optional<bool> keyHandled(const acceleratorKeyCallback& callback, int kind, unsigned virtualKey);

// Interface identifiers the host's COM objects answer to, besides IUnknown.
inline constexpr std::string_view kIUnknownIID = "{00000000-0000-0000-C000-000000000046}";
inline constexpr std::string_view kEnvironmentCompletedIID = "{4e8a3389-c9d8-4bd2-b6b5-124fee6cc14d}";
inline constexpr std::string_view kControllerCompletedIID = "{6c4819f3-c9b7-4260-8127-c9f5bde7f68c}";
inline constexpr std::string_view kWebMessageReceivedIID = "{57213f19-00e6-49fa-8e07-898ea01ecbd2}";
inline constexpr std::string_view kPermissionRequestedIID = "{15e1c6a3-c72a-4df3-91d7-d097fbec6bfd}";
inline constexpr std::string_view kWebResourceRequestedIID = "{ab00b74c-15f1-4646-80e8-e76341d25d71}";
inline constexpr std::string_view kAcceleratorKeyPressedIID = "{b29c7e28-fa79-41a8-8e44-65811c76dcb2}";
inline constexpr std::string_view kNavigationCompletedIID = "{d33a35bf-1c49-4f98-93ab-006e0533fe1c}";
inline constexpr std::string_view kNavigationStartingIID = "{9adbe429-f36d-432b-9ddc-f8881fbd76e3}";
inline constexpr std::string_view kNewWindowRequestedIID = "{d4c185fe-c81c-4989-97af-2d3fa7ab5651}";
inline constexpr std::string_view kDownloadStartingIID = "{efedc989-c396-41ca-83f7-07f845a55724}";
// Later interfaces of WebView2's own objects the host asks for.
inline constexpr std::string_view kController2IID = "{c979903e-d4ca-4228-92eb-47ee3fa96eab}";
inline constexpr std::string_view kWebView4IID = "{20d02d59-6df2-42dc-bd06-f98a694b1302}";
inline constexpr std::string_view kSettings3IID = "{fdb5ab74-af33-4854-84f0-0a631deb5eba}";
inline constexpr std::string_view kSettings4IID = "{cb56846c-4168-4d53-b04f-03b6d6796ff2}";

}  // namespace qv
