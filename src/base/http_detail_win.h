// Pieces shared by the two Windows transports (http_win.cpp for the system's
// roots over WinHTTP, http_pinned_win.cpp for a pinned root over Schannel).
#pragma once

#include <windows.h>
#include <wincrypt.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "base/http.h"

namespace qv::detail {

struct certContext {
  PCCERT_CONTEXT c = nullptr;
  certContext() = default;
  explicit certContext(PCCERT_CONTEXT cert) : c(cert) {}
  ~certContext() {
    if (c) CertFreeCertificateContext(c);
  }
  certContext(certContext&& o) noexcept : c(std::exchange(o.c, nullptr)) {}
  certContext& operator=(certContext&& o) noexcept {
    std::swap(c, o.c);
    return *this;
  }
};

// The one certificate of a PEM text, or nothing when it does not parse.
certContext certificateFromPem(const std::string& pem);

// Whether the server's certificate chains to `root` through the certificates
// the server sent, with every signature and validity period checked. Host
// names are not compared.
bool chainEndsAt(PCCERT_CONTEXT leaf, PCCERT_CONTEXT root);

std::unexpected<error> transportError(const std::string& why);

// HTTP/1.1 over Schannel, for a pinned root: the chain is checked right after
// the handshake, before any byte of the request is written.
class pinnedTransport {
 public:
  explicit pinnedTransport(std::shared_ptr<certContext> root);
  ~pinnedTransport();

  result<httpResponse> send(const httpRequest& request, const httpsUrl& url,
                            std::chrono::steady_clock::time_point deadline, std::stop_token stop);
  void closeIdle();

  struct pinnedConnection;

 private:
  std::unique_ptr<pinnedConnection> takeIdle(const httpsUrl& url);
  void keep(std::unique_ptr<pinnedConnection> c);

  std::shared_ptr<certContext> root_;
  std::mutex mutex_;  // guards idle_ only
  std::vector<std::unique_ptr<pinnedConnection>> idle_;
};

}  // namespace qv::detail
