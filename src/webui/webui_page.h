// Where the page lives in the program: page/quarvelin.html, with the build's
// Data Dragon origin filled in, is an RCDATA resource of Quarvelin.exe under
// this name. The host reads its bytes and navigates to them as a string; the
// browser tests load the same bytes from the build tree.
#pragma once

namespace qv {

inline constexpr const wchar_t* kWebPageResource = L"PAGE";

}  // namespace qv
