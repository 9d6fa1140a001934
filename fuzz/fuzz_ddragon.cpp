// Any bytes as Data Dragon's version list or item catalogue (the first byte
// picks which): never a crash; a version taken from the list always has the
// shape that may enter an address, and a catalogue that decodes writes back
// the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "overlay/assets.h"
#include "overlay/ddragon_data.h"
#include "round_trip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const unsigned which = qv::fuzzing::pick(data, size, 2);
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (which == 0) {
    qv::jsonValue versions;
    if (!qv::decodeJson(bytes, versions)) return 0;
    if (auto newest = qv::newestAssetVersion(versions); newest && !qv::isAssetVersion(*newest)) std::abort();
    return 0;
  }
  qv::itemCatalogue catalogue;
  if (qv::decodeJson(bytes, catalogue)) qv::fuzzing::writesBackTheSame(catalogue);
  return 0;
}
