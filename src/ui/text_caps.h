// How much of a text from outside (the site, the live game, Data Dragon) the
// faces show. A hostile or broken peer could otherwise make every paint and
// every state sent to the page as large as it likes. Both faces cut with
// these, so the panel draws what the page is given.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qv {

// Names and their like: players, champions, items, ids. Equal names stay
// equal once cut, and nothing on either face shows more.
inline constexpr std::size_t kNameCap = 256;
// Messages: the status line, Random's answer.
inline constexpr std::size_t kMessageCap = 1024;

// The text's first cap bytes, fewer when the cut would split a UTF-8
// character (it ends before that character).
std::string_view clipped(std::string_view text, std::size_t cap);
// The same, in place.
void clip(std::string& text, std::size_t cap);

}  // namespace qv
