#include "sync/engine.h"

#include "base/crypto.h"

namespace qv {

result<void> engine::persist() {
  auto bytes = encodeState(state);
  if (!bytes) return fail(bytes.error());
  // A pass saves after each step that may change the state; most steps of a
  // quiet pass change nothing, and the file already holds exactly these bytes.
  auto digest = sha256Hex(*bytes);
  if (!digest || *digest != savedDigest_) {
    if (auto saved = saveStateBytes(path, *bytes); !saved) return saved;
    savedDigest_ = digest ? std::move(*digest) : std::string();
  }
  notify();
  return {};
}

void engine::notify() {
  if (changed) changed(state, !token.empty());
}

}  // namespace qv
