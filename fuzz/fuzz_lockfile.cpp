// Any bytes as a lockfile: never a crash, and an accepted one always names a
// local https endpoint with a password.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "sync/league_client.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto client = qv::clientFromLockfile(bytes, "");
  if (client) {
    if (!client->endpoint.starts_with("https://127.0.0.1:") || client->password.empty() ||
        client->password.find(':') != std::string::npos || !client->http) {
      std::abort();
    }
  } else if (!client.error().is(qv::errLockfileInvalid) && !client.error().is(qv::errLockfilePort)) {
    std::abort();
  }
  return 0;
}
