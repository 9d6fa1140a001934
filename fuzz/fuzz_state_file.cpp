// Any bytes as state.json: never a crash; a file that does not decode leaves
// a fresh state and says it is damaged; one that decodes is version 2 or
// later and can be saved again, and the saved file reads back as the same
// state.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <stdlib.h>

#include "sync/state.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The token key of this run, never the user's.
  static char folder[] = "/tmp/qv-fuzz-state-XXXXXX";
  if (mkdtemp(folder) != nullptr) setenv("QV_PROTECT_KEY_DIR", folder, 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const qv::loadedState loaded = qv::stateFromBytes(bytes);
  if (loaded.Err && loaded.Err->text() == qv::kStateDamagedText) {
    if (!(loaded.State == qv::freshState()) || !loaded.Token.empty()) std::abort();
    return 0;
  }
  if (loaded.State.Version < qv::kStateVersion) std::abort();
  // What loads must save: a state that cannot be written again would stop
  // every later pass at its first save.
  auto saved = qv::encodeState(loaded.State);
  if (!saved) std::abort();
  const qv::loadedState again = qv::stateFromBytes(*saved);
  if (again.Err && again.Err->text() == qv::kStateDamagedText) std::abort();
  if (!(again.State == loaded.State)) std::abort();
  auto resaved = qv::encodeState(again.State);
  if (!resaved || *resaved != *saved) std::abort();
  return 0;
}
