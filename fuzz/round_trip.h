// A record decoded from a peer's bytes, written out and read back, must come
// out the same: what the program accepts it can also write (state.json, the
// page's state), and nothing changes on the way.
#pragma once

#include <cstdlib>
#include <string>

#include "base/json.h"

namespace qv::fuzzing {

// Aborts when the written form does not read back into the same written form.
// A value the writer refuses is left to the caller to judge.
template <typename T>
bool writesBackTheSame(const T& value) {
  auto written = encodeJson(value);
  if (!written) return false;
  T again{};
  if (!decodeJson(*written, again)) std::abort();
  auto rewritten = encodeJson(again);
  if (!rewritten || *rewritten != *written) std::abort();
  return true;
}

// The first byte picks which of n decoders gets the rest.
inline unsigned pick(const std::uint8_t*& data, std::size_t& size, unsigned n) {
  if (size == 0) return 0;
  const unsigned which = data[0] % n;
  ++data;
  --size;
  return which;
}

}  // namespace qv::fuzzing
