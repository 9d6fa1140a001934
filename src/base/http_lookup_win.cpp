// Name lookup for the pinned-root client within the request's time limit
// and cancellation. getaddrinfo blocks for as long as the resolver takes and
// cannot be interrupted; GetAddrInfoExW's own timeout and cancel handle are
// not implemented everywhere we run (Wine ignores both). So a name is looked
// up on a small thread that owns its half of the shared record: when the
// caller gives up, the thread finishes on its own and the last owner frees
// the record and whatever it found.
#include <algorithm>
#include <cstdio>

#include "base/http_detail_win.h"

namespace qv::detail {
namespace {

struct nameLookup {
  std::string host;
  std::string service;
  addrinfo hints{};
  nameResolver resolve = nullptr;
  uniqueHandle done;
  // Written by the lookup thread before `done` is set; read by the caller
  // only after it saw `done`.
  int status = 0;
  uniqueAddressList found;
};

DWORD WINAPI runLookup(void* arg) {
  // The thread's own reference, dropped when it ends.
  std::unique_ptr<std::shared_ptr<nameLookup>> mine(static_cast<std::shared_ptr<nameLookup>*>(arg));
  nameLookup& l = **mine;
  addrinfo* found = nullptr;
  l.status = l.resolve(l.host.c_str(), l.service.c_str(), &l.hints, &found);
  l.found.reset(found);
  SetEvent(l.done.get());
  return 0;
}

bool isAddress(const std::string& host) {
  return host.find(':') != std::string::npos || host.find_first_not_of("0123456789.") == std::string::npos;
}

}  // namespace

result<uniqueAddressList> lookupHost(const std::string& host, std::uint16_t port,
                                     std::chrono::steady_clock::time_point deadline, HANDLE stop, nameResolver resolve) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  char service[8];
  std::snprintf(service, sizeof service, "%u", static_cast<unsigned>(port));

  if (isAddress(host)) {  // nothing to wait for
    hints.ai_flags = AI_NUMERICHOST;
    addrinfo* found = nullptr;
    if (resolve(host.c_str(), service, &hints, &found) != 0 || !found) return transportError("bad address");
    return uniqueAddressList(found);
  }

  auto lookup = std::make_shared<nameLookup>();
  lookup->host = host;
  lookup->service = service;
  lookup->hints = hints;
  lookup->resolve = resolve;
  lookup->done.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!lookup->done) return transportError("cannot look up the name");
  auto* theirs = new std::shared_ptr<nameLookup>(lookup);
  // The thread runs on its own: its handle is not needed.
  const uniqueHandle thread(
      CreateThread(nullptr, 64 * 1024, &runLookup, theirs, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr));
  if (!thread) {
    delete theirs;
    return transportError("cannot look up the name");
  }

  HANDLE handles[2] = {stop, lookup->done.get()};
  while (true) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) return transportError("time limit");
    const DWORD r = WaitForMultipleObjects(2, handles, FALSE, static_cast<DWORD>(std::min<long long>(left, 0x7ffffffe)));
    if (r == WAIT_OBJECT_0) return transportError("cancelled");
    if (r == WAIT_OBJECT_0 + 1) break;
    if (r != WAIT_TIMEOUT) return transportError("wait failed");
  }
  if (lookup->status != 0 || !lookup->found) return transportError("name not found");
  return std::move(lookup->found);
}

}  // namespace qv::detail
