// Pieces shared by the two Windows transports (http_win.cpp for the system's
// roots over WinHTTP, http_pinned_win.cpp for a pinned root over Schannel).
#pragma once

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <wincrypt.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/handle_win.h"
#include "base/http.h"
#include "base/http_framing.h"

namespace qv::detail {

// Handles of the sockets layer and of Schannel, which only the transports
// use; the template and the system's other handles are in handle_win.h.
namespace handleTraits {

struct socket {
  using pointer = SOCKET;
  static pointer invalid() noexcept { return INVALID_SOCKET; }
  static bool close(pointer s) noexcept { return closesocket(s) == 0; }
};

struct wsaEvent {
  using pointer = WSAEVENT;
  static pointer invalid() noexcept { return WSA_INVALID_EVENT; }
  static bool close(pointer e) noexcept { return WSACloseEvent(e) != FALSE; }
};

struct addressList {
  using pointer = addrinfo*;
  static pointer invalid() noexcept { return nullptr; }
  static bool close(pointer first) noexcept {
    freeaddrinfo(first);
    return true;
  }
};

}  // namespace handleTraits

using uniqueSocket = uniqueAny<handleTraits::socket>;
using uniqueWsaEvent = uniqueAny<handleTraits::wsaEvent>;
using uniqueAddressList = uniqueAny<handleTraits::addressList>;

// The one certificate of a PEM text, or nothing when it does not parse.
uniqueCertContext certificateFromPem(const std::string& pem);

// Whether the server's certificate chains to `root` through the certificates
// the server sent, with every signature and validity period checked and the
// chain held to checkPinnedChain's rules. Host names are not compared.
result<void> verifyPinnedChain(PCCERT_CONTEXT leaf, PCCERT_CONTEXT root);

inline std::unexpected<error> transportError(std::string_view why) { return httpTransportError(why); }

// getaddrinfo's shape, so that a test can hand in a lookup that hangs.
using nameResolver = INT(WSAAPI*)(PCSTR host, PCSTR service, const ADDRINFOA* hints, PADDRINFOA* out);

// Looks up a host for a TCP connection within the deadline, ending early
// when `stop` (an event) is set. Addresses are read at once; a name is looked
// up on a thread of its own that the caller can walk away from: getaddrinfo
// itself can be neither bounded nor cancelled, and the thread cleans up
// after itself whenever the lookup ends.
result<uniqueAddressList> lookupHost(const std::string& host, std::uint16_t port,
                               std::chrono::steady_clock::time_point deadline, HANDLE stop,
                               nameResolver resolve = &getaddrinfo);

// HTTP/1.1 over Schannel, for a pinned root: the chain is checked right after
// the handshake, before any byte of the request is written.
class pinnedTransport {
 public:
  explicit pinnedTransport(std::shared_ptr<uniqueCertContext> root, nameResolver resolve = &getaddrinfo);
  ~pinnedTransport();

  result<httpResponse> send(const httpRequest& request, const httpsUrl& url,
                            std::chrono::steady_clock::time_point deadline, std::stop_token stop);
  void closeIdle();

  struct pinnedConnection;

 private:
  std::unique_ptr<pinnedConnection> takeIdle(const httpsUrl& url);
  void keep(std::unique_ptr<pinnedConnection> c);

  std::shared_ptr<uniqueCertContext> root_;
  nameResolver resolve_;
  std::mutex mutex_;  // guards idle_ only
  std::vector<std::unique_ptr<pinnedConnection>> idle_;
};

}  // namespace qv::detail
