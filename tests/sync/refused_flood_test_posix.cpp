// Whatever listens where the League client is expected may present a new
// certificate on every connection. Here a listener does so, each subject
// 16 KB and never seen before, while the real engine polls it through a
// simulated three hours: the start-up log must take a bounded number of short
// lines, and what it held before must stay in it.
//
// The listener is OpenSSL over POSIX sockets (the native build's own TLS
// library): no simulator changes its certificate per connection.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <sstream>
#include <stop_token>
#include <thread>

#include "base/files.h"
#include "base/log.h"
#include "base/text.h"
#include "support/temp_folder.h"
#include "sync/engine.h"
#include "sync/worker.h"

namespace qv {
namespace {

using namespace std::chrono_literals;

struct freeKey {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct freeCertificate {
  void operator()(X509* cert) const { X509_free(cert); }
};
struct freeContext {
  void operator()(SSL_CTX* ctx) const { SSL_CTX_free(ctx); }
};
struct freeConnection {
  void operator()(SSL* ssl) const { SSL_free(ssl); }
};

// A TLS listener on 127.0.0.1 that presents, on connection n, a self-signed
// certificate whose subject is about 16 KB and names n in every part.
class cyclingCertificateListener {
 public:
  cyclingCertificateListener() {
    key_.reset(EVP_EC_gen("P-256"));
    ctx_.reset(SSL_CTX_new(TLS_server_method()));
    socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (!key_ || !ctx_ || socket_ < 0 || ::bind(socket_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::listen(socket_, 16) != 0 || ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
      return;
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::jthread([this](std::stop_token stop) { serve(stop); });
  }
  ~cyclingCertificateListener() {
    thread_ = {};  // asks the loop to stop and joins it
    if (socket_ >= 0) ::close(socket_);
  }
  cyclingCertificateListener(const cyclingCertificateListener&) = delete;
  cyclingCertificateListener& operator=(const cyclingCertificateListener&) = delete;

  int port() const { return port_; }
  int presented() const { return presented_; }

 private:
  std::unique_ptr<X509, freeCertificate> certificateFor(int n) const {
    std::unique_ptr<X509, freeCertificate> cert(X509_new());
    X509_NAME* name = X509_get_subject_name(cert.get());
    // Each part at most 64 characters, as X.500 allows an organisational unit.
    const std::string filler(52, 'u');
    for (int part = 0; part < 250; ++part) {
      const std::string unit = stringPrintf("%05d-%04d-", n, part) + filler;
      X509_NAME_add_entry_by_txt(name, "OU", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(unit.c_str()), -1,
                                 -1, 0);
    }
    const std::string common = stringPrintf("rclient %d", n);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(common.c_str()), -1,
                               -1, 0);
    X509_set_issuer_name(cert.get(), name);
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), n + 1);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -86400);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 30 * 86400);
    X509_set_pubkey(cert.get(), key_.get());
    if (X509_sign(cert.get(), key_.get(), EVP_sha256()) <= 0) cert.reset();
    return cert;
  }

  void serve(std::stop_token stop) {
    for (int n = 0; !stop.stop_requested();) {
      pollfd waiting{socket_, POLLIN, 0};
      if (::poll(&waiting, 1, 50) <= 0) continue;
      const int peer = ::accept(socket_, nullptr, nullptr);
      if (peer < 0) continue;
      const timeval limit{5, 0};  // a client that goes quiet cannot hold the loop
      ::setsockopt(peer, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
      ::setsockopt(peer, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
      const int now = 1;  // the certificate goes out in several writes: no waiting for acknowledgements
      ::setsockopt(peer, IPPROTO_TCP, TCP_NODELAY, &now, sizeof now);
      auto cert = certificateFor(n++);
      std::unique_ptr<SSL, freeConnection> ssl(SSL_new(ctx_.get()));
      if (cert && ssl && SSL_use_certificate(ssl.get(), cert.get()) == 1 &&
          SSL_use_PrivateKey(ssl.get(), key_.get()) == 1 && SSL_set_fd(ssl.get(), peer) == 1) {
        ++presented_;
        (void)SSL_accept(ssl.get());  // the client refuses the certificate and goes away
      }
      ssl.reset();
      ::close(peer);
    }
  }

  std::unique_ptr<EVP_PKEY, freeKey> key_;
  std::unique_ptr<SSL_CTX, freeContext> ctx_;
  int socket_ = -1;
  int port_ = 0;
  std::atomic<int> presented_{0};
  std::jthread thread_;  // last: starts once everything above exists
};

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

TEST(RefusalFlood, AListenerCyclingSubjectsCannotPushTheHistoryOutOfTheLog) {
  cyclingCertificateListener listener;
  ASSERT_NE(listener.port(), 0) << "no listener";

  test::tempFolder dir;
  const std::string logPath = dir.file("startup.log");
  timePoint clock = fromUnixSeconds(1772913600);  // 2026-03-07 20:00 UTC
  resetStartupLog([&] { return clock; }, 77);
  ASSERT_TRUE(startupLog().attachPath(logPath));
  startupLog().rotateAbove(512 * 1024, ".previous");  // the running program's bound
  startupLog().log("sync: paired");

  engine e;
  e.token = "token";
  e.now = [&] { return clock; };
  const std::string lockfile = stringPrintf("LeagueClient:4242:%d:secret:https", listener.port());
  e.discover = [&] { return clientFromLockfile(lockfile); };

  // A pass every kPassPeriod (half a minute), as the worker runs them, for
  // three hours: 360 passes, a new subject each (6 MB of subjects).
  constexpr int kPasses = 360;
  for (int i = 0; i < kPasses; ++i) {
    clock = fromUnixSeconds(1772913600) + kPassPeriod * i;
    e.configTime = clock;  // the site's configuration is not what this is about
    auto done = e.cycle();
    ASSERT_FALSE(done) << "pass " << i;
    ASSERT_TRUE(done.error().is(errLeagueCertificate)) << "pass " << i << ": " << done.error().text();
  }
  resetStartupLog();
  EXPECT_EQ(listener.presented(), kPasses);

  const std::string text = readFile(logPath).value_or("");
  EXPECT_FALSE(fileSize(logPath + ".previous")) << "the log was moved aside";
  // What was logged before the flood is still there (messages kept short:
  // the lines in question are long).
  const std::string first = text.substr(0, text.find('\n'));
  EXPECT_TRUE(first.starts_with("pid=77 ") && first.ends_with(" sync: paired")) << first.substr(0, 200);
  const auto all = linesOf(text);
  int refusals = 0, notices = 0, overLimit = 0;
  for (const auto& line : all) {
    overLimit += line.size() + 1 > kLogLineLimit;
    refusals += line.find("League client certificate refused (does not chain to the League root): subject ") !=
                std::string::npos;
    notices += line.find("further refused League client certificates are not logged until ") != std::string::npos;
  }
  // Five an hour (the hours begin with the passes at 0, 60 and 120 minutes),
  // then one notice.
  EXPECT_EQ(refusals, 15);
  EXPECT_EQ(notices, 3);
  EXPECT_EQ(overLimit, 0) << "lines over " << kLogLineLimit << " bytes";
  EXPECT_EQ(all.size(), 1u + 15u + 3u);
  EXPECT_LE(text.size(), 19 * kLogLineLimit);
}

}  // namespace
}  // namespace qv
