// Any bytes as one of the site's replies to the sync worker and the Random
// task (the first byte picks which): pairing, the configuration, an upload's
// verdicts, Random's answer, and Random's request file. Never a crash; what
// decodes writes back the same, and the judgement of an upload is one of its
// three verdicts or one of its two refusals.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "random/random.h"
#include "round_trip.h"
#include "sync/engine.h"
#include "sync/remote_config.h"
#include "sync/site_replies.h"

namespace {

template <typename T>
bool decoded(std::string_view bytes, T& out) {
  return static_cast<bool>(qv::decodeJson(bytes, out));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const unsigned which = qv::fuzzing::pick(data, size, 5);
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  switch (which) {
    case 0: {
      qv::pairReply reply;
      if (decoded(bytes, reply)) qv::fuzzing::writesBackTheSame(reply);
      break;
    }
    case 1: {
      qv::remoteConfig config;
      if (!decoded(bytes, config)) break;
      auto signature = qv::rosterSignature(config);
      if (!signature || signature->size() != 64) std::abort();
      qv::fuzzing::writesBackTheSame(config);
      break;
    }
    case 2: {
      qv::uploadReply reply;
      if (!decoded(bytes, reply)) break;
      auto verdict = qv::uploadVerdict(reply, "1001");
      if (verdict) {
        if (*verdict != "added" && *verdict != "updated" && *verdict != "existing") std::abort();
      } else if (!verdict.error().is(qv::errUploadUnconfirmed) && !verdict.error().is(qv::errUploadVerdict)) {
        std::abort();
      }
      qv::fuzzing::writesBackTheSame(reply);
      break;
    }
    case 3: {
      qv::randomReply reply;
      if (!decoded(bytes, reply)) break;
      (void)qv::randomResultLine(qv::randomOutcome{reply, std::nullopt});
      qv::fuzzing::writesBackTheSame(reply);
      break;
    }
    default: {
      qv::pendingRandom open;
      if (decoded(bytes, open)) qv::fuzzing::writesBackTheSame(open);
      break;
    }
  }
  return 0;
}
