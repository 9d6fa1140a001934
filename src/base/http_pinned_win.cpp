// HTTP/1.1 over Schannel for peers that must chain to one pinned root: the
// League client's interface and the live game, both on 127.0.0.1.
//
// WinHTTP cannot be told to trust a single root, and once its own checks are
// switched off it offers no point at which a failed check reliably stops the
// request: Wine, for one, writes the request (with the League password in
// it) even when the handle is closed in the SENDING_REQUEST notification.
// Here the order is explicit: connect, handshake, check the chain, and only
// then write. The peers are local and speak plain HTTP/1.1, which keeps this
// small: no proxy, no redirects, no compression.
//
// This file only moves bytes: sockets, Schannel and the chain check. What
// the bytes mean (the request head, the answer's framing and every limit on
// it) is http_framing.cpp, which runs and is fuzzed natively.
//
// Every wait is on the socket's event, the stop event and the deadline
// together, so cancellation and the time limit end a request at once.

// Winsock and <windows.h> first, in that order, through the shared header.
#include "base/http_detail_win.h"

#define SECURITY_WIN32
#include <schannel.h>
#include <security.h>
#include <sspi.h>

#include <algorithm>
#include <cstring>

#include "base/http_cert_policy.h"

namespace qv::detail {

// ---------------------------------------------------------------- certificates

uniqueCertContext certificateFromPem(const std::string& pem) {
  DWORD size = 0;
  if (!CryptStringToBinaryA(pem.c_str(), static_cast<DWORD>(pem.size()), CRYPT_STRING_BASE64HEADER, nullptr, &size,
                            nullptr, nullptr))
    return {};
  std::string der(size, '\0');
  if (!CryptStringToBinaryA(pem.c_str(), static_cast<DWORD>(pem.size()), CRYPT_STRING_BASE64HEADER,
                            reinterpret_cast<BYTE*>(der.data()), &size, nullptr, nullptr))
    return {};
  return uniqueCertContext(CertCreateCertificateContext(X509_ASN_ENCODING | PKCS_7_ASN_ENCODING,
                                                  reinterpret_cast<const BYTE*>(der.data()), size));
}

namespace {

bool timeValid(PCCERT_CONTEXT cert) { return CertVerifyTimeValidity(nullptr, cert->pCertInfo) == 0; }

bool signedBy(PCCERT_CONTEXT subject, PCCERT_CONTEXT issuer) {
  if (!CertCompareCertificateName(X509_ASN_ENCODING, &subject->pCertInfo->Issuer, &issuer->pCertInfo->Subject))
    return false;
  return CryptVerifyCertificateSignatureEx(0, X509_ASN_ENCODING, CRYPT_VERIFY_CERT_SIGN_SUBJECT_CERT,
                                           const_cast<CERT_CONTEXT*>(subject), CRYPT_VERIFY_CERT_SIGN_ISSUER_CERT,
                                           const_cast<CERT_CONTEXT*>(issuer), 0, nullptr) != FALSE;
}

PCERT_EXTENSION findExtension(PCCERT_CONTEXT cert, const char* oid) {
  return CertFindExtension(oid, cert->pCertInfo->cExtension, cert->pCertInfo->rgExtension);
}

// A version 1 certificate has no extensions, so it can only ever be accepted
// as the pinned root.
bool isAuthority(PCCERT_CONTEXT cert) {
  PCERT_EXTENSION ext = findExtension(cert, szOID_BASIC_CONSTRAINTS2);
  if (!ext) return false;
  CERT_BASIC_CONSTRAINTS2_INFO info{};
  DWORD size = sizeof info;
  if (!CryptDecodeObjectEx(X509_ASN_ENCODING, X509_BASIC_CONSTRAINTS2, ext->Value.pbData, ext->Value.cbData, 0,
                           nullptr, &info, &size))
    return false;
  return info.fCA != FALSE;
}

// What checkPinnedChain judges, read from the certificate itself.
certFacts factsOf(PCCERT_CONTEXT cert) {
  const CERT_INFO& info = *cert->pCertInfo;
  certFacts f;
  if (info.SignatureAlgorithm.pszObjId) f.SignatureAlgorithm = info.SignatureAlgorithm.pszObjId;
  if (info.SubjectPublicKeyInfo.Algorithm.pszObjId) f.KeyAlgorithm = info.SubjectPublicKeyInfo.Algorithm.pszObjId;
  f.KeyBits = CertGetPublicKeyLength(X509_ASN_ENCODING, const_cast<CERT_PUBLIC_KEY_INFO*>(&info.SubjectPublicKeyInfo));

  if (PCERT_EXTENSION ext = findExtension(cert, szOID_BASIC_CONSTRAINTS2)) {
    CERT_BASIC_CONSTRAINTS2_INFO bc{};
    DWORD size = sizeof bc;
    if (CryptDecodeObjectEx(X509_ASN_ENCODING, X509_BASIC_CONSTRAINTS2, ext->Value.pbData, ext->Value.cbData, 0,
                            nullptr, &bc, &size)) {
      f.Authority = bc.fCA != FALSE;
      if (bc.fPathLenConstraint) f.PathLength = bc.dwPathLenConstraint;
    }
  }
  if (findExtension(cert, szOID_KEY_USAGE)) {
    BYTE usage[2] = {};
    const BOOL read = CertGetIntendedKeyUsage(X509_ASN_ENCODING, const_cast<CERT_INFO*>(&info), usage, sizeof usage);
    f.MaySignCerts = read && (usage[0] & CERT_KEY_CERT_SIGN_KEY_USAGE) != 0;
  }
  if (PCERT_EXTENSION ext = findExtension(cert, szOID_ENHANCED_KEY_USAGE)) {
    f.ExtendedUsage.emplace();  // present: a list that does not decode allows nothing
    CERT_ENHKEY_USAGE* usage = nullptr;
    DWORD size = 0;
    if (CryptDecodeObjectEx(X509_ASN_ENCODING, X509_ENHANCED_KEY_USAGE, ext->Value.pbData, ext->Value.cbData,
                            CRYPT_DECODE_ALLOC_FLAG, nullptr, &usage, &size) &&
        usage) {
      const uniqueLocalMemory held(usage);
      for (DWORD i = 0; i < usage->cUsageIdentifier; ++i) f.ExtendedUsage->emplace_back(usage->rgpszUsageIdentifier[i]);
    }
  }
  return f;
}

// Who the certificate says it is, for the log.
certIdentity identityOf(PCCERT_CONTEXT cert) {
  certIdentity id;
  const DWORD type = CERT_X500_NAME_STR | CERT_NAME_STR_REVERSE_FLAG;
  CERT_NAME_BLOB* subject = &cert->pCertInfo->Subject;
  if (const DWORD size = CertNameToStrA(X509_ASN_ENCODING, subject, type, nullptr, 0); size > 1) {
    std::string text(size, '\0');
    const DWORD written = CertNameToStrA(X509_ASN_ENCODING, subject, type, text.data(), size);
    text.resize(written > 0 ? written - 1 : 0);
    // RFC 4514 separates with a bare comma, as the native build prints it.
    std::string tidy;
    for (std::size_t i = 0; i < text.size(); ++i) {
      tidy.push_back(text[i]);
      if (text[i] == ',' && i + 1 < text.size() && text[i + 1] == ' ') ++i;
    }
    id.Subject = std::move(tidy);
  }
  // FILETIME counts 100 ns from 1601-01-01.
  auto unixOf = [](const FILETIME& ft) {
    const std::int64_t ticks = (static_cast<std::int64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    return ticks / 10000000 - 11644473600LL;
  };
  id.NotBefore = unixOf(cert->pCertInfo->NotBefore);
  id.NotAfter = unixOf(cert->pCertInfo->NotAfter);
  return id;
}

}  // namespace

result<void> verifyPinnedChain(PCCERT_CONTEXT leaf, PCCERT_CONTEXT root) {
  if (!leaf || !root) return transportError("no certificate to check");
  // First the way to the root, then the dates of everything on it, so that a
  // certificate of another root is named as such whatever its dates.
  std::vector<uniqueCertContext> held;  // the intermediates the path goes through
  std::vector<PCCERT_CONTEXT> path{leaf};
  bool reached = false;
  for (int depth = 0; depth < 8; ++depth) {
    PCCERT_CONTEXT current = path.back();
    if (signedBy(current, root)) {
      reached = true;
      break;
    }
    // The enumeration frees the previous certificate itself; one that ends
    // the loop early is handed over to `found`.
    uniqueCertContext found;
    PCCERT_CONTEXT it = nullptr;
    while (leaf->hCertStore && (it = CertEnumCertificatesInStore(leaf->hCertStore, it)) != nullptr) {
      if (CertCompareCertificate(X509_ASN_ENCODING, it->pCertInfo, current->pCertInfo)) continue;
      if (isAuthority(it) && signedBy(current, it)) {
        found.reset(it);
        break;
      }
    }
    if (!found) break;
    path.push_back(found.get());
    held.push_back(std::move(found));
  }
  if (!reached) return std::unexpected(untrustedCertificate(certRefusal::notChained, identityOf(leaf)));
  path.push_back(root);
  std::vector<certFacts> chain;
  for (PCCERT_CONTEXT cert : path) {
    if (!timeValid(cert)) return std::unexpected(untrustedCertificate(certRefusal::outsideValidity, identityOf(cert)));
    chain.push_back(factsOf(cert));
  }
  return checkPinnedChain(chain);
}

// ---------------------------------------------------------------- connection

namespace {

constexpr std::size_t kMaxIdle = 4;
constexpr std::size_t kHandshakeCap = 256 * 1024;

void startWinsockOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
  });
}

bool isIpLiteral(const std::string& host) {
  return host.find(':') != std::string::npos || host.find_first_not_of("0123456789.") == std::string::npos;
}

std::wstring widen(const std::string& s) {
  std::wstring out;
  for (char c : s) out.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
  return out;
}

// Schannel's credential and security-context handles are records of two
// words, "none" being both words at -1.
struct credentialTraits {
  using pointer = CredHandle;
  static pointer invalid() noexcept {
    CredHandle h;
    SecInvalidateHandle(&h);
    return h;
  }
  static bool valid(const pointer& h) noexcept { return SecIsValidHandle(&h); }
  static bool close(pointer h) noexcept { return FreeCredentialsHandle(&h) == SEC_E_OK; }
};

struct securityContextTraits {
  using pointer = CtxtHandle;
  static pointer invalid() noexcept { return credentialTraits::invalid(); }
  static bool valid(const pointer& h) noexcept { return SecIsValidHandle(&h); }
  static bool close(pointer h) noexcept { return DeleteSecurityContext(&h) == SEC_E_OK; }
};

// A buffer Schannel allocated for a token it wants sent.
struct contextBufferTraits {
  using pointer = void*;
  static pointer invalid() noexcept { return nullptr; }
  static bool close(pointer p) noexcept { return FreeContextBuffer(p) == SEC_E_OK; }
};

using uniqueCredentials = uniqueAny<credentialTraits>;
using uniqueSecurityContext = uniqueAny<securityContextTraits>;
using uniqueContextBuffer = uniqueAny<contextBufferTraits>;

struct requestLimits {
  std::chrono::steady_clock::time_point deadline;
  HANDLE stop;
};

}  // namespace

struct pinnedTransport::pinnedConnection final : httpWire {
  std::string host;
  std::uint16_t port = 0;
  // Declared in the order they are made, so they are given back in reverse.
  uniqueSocket sock;
  uniqueWsaEvent event;
  uniqueCredentials credentials;
  uniqueSecurityContext tls;
  SecPkgContext_StreamSizes sizes{};
  std::string incoming;     // received, not yet decrypted
  bool tcpEnded = false;    // the peer closed or reset the TCP connection
  bool tlsClosed = false;   // the peer sent its close_notify
  requestLimits lim{};             // of the request using the connection

  // Fails once stopped or past the deadline. Every loop that reads looks
  // here on each turn: a peer that always has bytes ready is never waited
  // for, so wait() alone would never see either.
  result<void> withinLimits() const {
    if (WaitForSingleObject(lim.stop, 0) == WAIT_OBJECT_0) return transportError("cancelled");
    if (std::chrono::steady_clock::now() >= lim.deadline) return transportError("time limit");
    return {};
  }

  // Waits until the socket has news, or fails on stop or deadline.
  result<void> wait(WSANETWORKEVENTS* seen = nullptr) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(lim.deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) return transportError("time limit");
    HANDLE handles[2] = {lim.stop, event.get()};
    const DWORD r = WaitForMultipleObjects(2, handles, FALSE, static_cast<DWORD>(std::min<long long>(left, 0x7ffffffe)));
    if (r == WAIT_OBJECT_0) return transportError("cancelled");
    if (r == WAIT_TIMEOUT) return transportError("time limit");
    if (r != WAIT_OBJECT_0 + 1) return transportError("wait failed");
    WSANETWORKEVENTS ne{};
    WSAEnumNetworkEvents(sock.get(), event.get(), &ne);
    if (seen) *seen = ne;
    return {};
  }

  result<void> connectTo(nameResolver resolve) {
    auto found = lookupHost(host, port, lim.deadline, lim.stop, resolve);
    if (!found) return std::unexpected(found.error());
    std::string why = "cannot connect";
    for (const addrinfo* ai = found->get(); ai; ai = ai->ai_next) {
      uniqueSocket s(::socket(ai->ai_family, ai->ai_socktype, ai->ai_protocol));
      if (!s) continue;
      uniqueWsaEvent ev(WSACreateEvent());
      if (!ev) continue;
      sock = std::move(s);
      event = std::move(ev);
      // Also makes the socket non-blocking.
      WSAEventSelect(sock.get(), event.get(), FD_CONNECT | FD_READ | FD_WRITE | FD_CLOSE);
      BOOL noDelay = TRUE;
      setsockopt(sock.get(), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay), sizeof noDelay);
      bool connected = ::connect(sock.get(), ai->ai_addr, static_cast<int>(ai->ai_addrlen)) == 0;
      if (!connected && WSAGetLastError() == WSAEWOULDBLOCK) {
        while (true) {
          WSANETWORKEVENTS ne{};
          if (auto ok = wait(&ne); !ok) return ok;
          if (ne.lNetworkEvents & FD_CONNECT) {
            connected = ne.iErrorCode[FD_CONNECT_BIT] == 0;
            break;
          }
        }
      }
      if (connected) return {};
      sock.reset();
      event.reset();
      why = "connection refused";
    }
    return transportError(why);
  }

  result<void> sendRaw(const char* data, std::size_t size) {
    while (size > 0) {
      const int n = ::send(sock.get(), data, static_cast<int>(std::min<std::size_t>(size, 1 << 20)), 0);
      if (n > 0) {
        data += n;
        size -= static_cast<std::size_t>(n);
        continue;
      }
      if (WSAGetLastError() != WSAEWOULDBLOCK) return transportError("connection lost while sending");
      if (auto ok = wait(); !ok) return ok;
    }
    return {};
  }

  // Appends what arrives to `incoming`; false when the peer closed or reset.
  result<bool> receiveRaw() {
    char buffer[16 * 1024];
    while (true) {
      if (auto ok = withinLimits(); !ok) return std::unexpected(ok.error());
      const int n = ::recv(sock.get(), buffer, sizeof buffer, 0);
      if (n > 0) {
        incoming.append(buffer, static_cast<std::size_t>(n));
        return true;
      }
      if (n == 0) return false;
      const int err = WSAGetLastError();
      if (err != WSAEWOULDBLOCK) {
        if (err == WSAECONNRESET || err == WSAECONNABORTED) return false;
        return transportError("receive failed");
      }
      if (auto ok = wait(); !ok) return std::unexpected(ok.error());
    }
  }

  result<void> sendToken(SecBuffer& token) {
    const uniqueContextBuffer held(std::exchange(token.pvBuffer, nullptr));
    if (token.cbBuffer == 0 || !held) return {};
    return sendRaw(static_cast<const char*>(held.get()), token.cbBuffer);
  }

  result<void> handshake() {
    SCHANNEL_CRED sc{};
    sc.dwVersion = SCHANNEL_CRED_VERSION;
    // TLS 1.2 everywhere: the same protocol on Windows and under Wine, and no
    // post-handshake messages to handle.
    sc.grbitEnabledProtocols = SP_PROT_TLS1_2_CLIENT;
    // The chain is ours to check (below); there is no client certificate.
    sc.dwFlags = SCH_CRED_MANUAL_CRED_VALIDATION | SCH_CRED_NO_DEFAULT_CREDS;
    TimeStamp expiry;
    CredHandle made;
    if (AcquireCredentialsHandleW(nullptr, const_cast<wchar_t*>(UNISP_NAME_W), SECPKG_CRED_OUTBOUND, nullptr, &sc,
                                  nullptr, nullptr, &made, &expiry) != SEC_E_OK)
      return transportError("TLS is not available");
    credentials.reset(made);

    // No server name indication for an address.
    std::wstring target = widen(host);
    wchar_t* targetName = isIpLiteral(host) ? nullptr : target.data();
    const DWORD want = ISC_REQ_SEQUENCE_DETECT | ISC_REQ_REPLAY_DETECT | ISC_REQ_CONFIDENTIALITY |
                       ISC_REQ_ALLOCATE_MEMORY | ISC_REQ_STREAM | ISC_REQ_MANUAL_CRED_VALIDATION;
    DWORD got = 0;
    SecBuffer out{0, SECBUFFER_TOKEN, nullptr};
    SecBufferDesc outDesc{SECBUFFER_VERSION, 1, &out};
    CtxtHandle started;
    SECURITY_STATUS st = InitializeSecurityContextW(credentials.addressof(), nullptr, targetName, want, 0, 0, nullptr,
                                                    0, &started, &outDesc, &got, &expiry);
    if (st != SEC_I_CONTINUE_NEEDED) {
      const uniqueContextBuffer unused(out.pvBuffer);
      return transportError("TLS handshake could not start");
    }
    tls.reset(started);
    if (auto ok = sendToken(out); !ok) return ok;

    bool needInput = true;
    while (true) {
      if (auto ok = withinLimits(); !ok) return ok;
      // A server's whole side of the handshake takes a few kilobytes; one
      // that keeps sending without finishing is not making one.
      if (incoming.size() > kHandshakeCap) return transportError("TLS handshake failed: too long");
      if (needInput) {
        auto more = receiveRaw();
        if (!more) return std::unexpected(more.error());
        if (!*more) return transportError("TLS handshake failed: connection closed");
      }
      SecBuffer in[2] = {{static_cast<unsigned long>(incoming.size()), SECBUFFER_TOKEN, incoming.data()},
                         {0, SECBUFFER_EMPTY, nullptr}};
      SecBufferDesc inDesc{SECBUFFER_VERSION, 2, in};
      out = SecBuffer{0, SECBUFFER_TOKEN, nullptr};
      st = InitializeSecurityContextW(credentials.addressof(), tls.addressof(), targetName, want, 0, 0, &inDesc, 0, nullptr, &outDesc, &got,
                                      &expiry);
      if (st == SEC_E_INCOMPLETE_MESSAGE) {
        needInput = true;
        continue;
      }
      if (auto ok = sendToken(out); !ok) return ok;
      if (FAILED(st)) return transportError("TLS handshake failed");
      if (in[1].BufferType == SECBUFFER_EXTRA && in[1].cbBuffer > 0)
        incoming.erase(0, incoming.size() - in[1].cbBuffer);
      else
        incoming.clear();
      if (st == SEC_E_OK) break;
      if (st != SEC_I_CONTINUE_NEEDED && st != SEC_I_INCOMPLETE_CREDENTIALS) return transportError("TLS handshake failed");
      needInput = incoming.empty();
    }
    if (QueryContextAttributesW(tls.addressof(), SECPKG_ATTR_STREAM_SIZES, &sizes) != SEC_E_OK)
      return transportError("TLS handshake failed");
    return {};
  }

  result<void> checkChain(PCCERT_CONTEXT root) {
    PCCERT_CONTEXT server = nullptr;
    if (QueryContextAttributesW(tls.addressof(), SECPKG_ATTR_REMOTE_CERT_CONTEXT, &server) != SEC_E_OK || !server)
      return transportError("the server sent no certificate");
    const uniqueCertContext held(server);
    return verifyPinnedChain(server, root);
  }

  result<void> write(std::string_view data) override {
    while (!data.empty()) {
      const std::size_t n = std::min<std::size_t>(data.size(), sizes.cbMaximumMessage);
      std::string record(sizes.cbHeader + n + sizes.cbTrailer, '\0');
      std::memcpy(record.data() + sizes.cbHeader, data.data(), n);
      SecBuffer b[4] = {{sizes.cbHeader, SECBUFFER_STREAM_HEADER, record.data()},
                        {static_cast<unsigned long>(n), SECBUFFER_DATA, record.data() + sizes.cbHeader},
                        {sizes.cbTrailer, SECBUFFER_STREAM_TRAILER, record.data() + sizes.cbHeader + n},
                        {0, SECBUFFER_EMPTY, nullptr}};
      SecBufferDesc desc{SECBUFFER_VERSION, 4, b};
      if (EncryptMessage(tls.addressof(), 0, &desc, 0) != SEC_E_OK) return transportError("TLS encryption failed");
      if (auto ok = sendRaw(record.data(), b[0].cbBuffer + b[1].cbBuffer + b[2].cbBuffer); !ok) return ok;
      data.remove_prefix(n);
    }
    return {};
  }

  // Decrypts one record, or receives until one is complete. An empty record
  // still returns, so the framing above looks at its limits again.
  result<readOutcome> readMore(std::string& into) override {
    while (true) {
      if (tlsClosed) return readOutcome::closed;
      if (!incoming.empty()) {
        // The record's type travels in clear in TLS 1.2 and is covered by
        // its MAC: 21 is an alert.
        const bool alert = static_cast<unsigned char>(incoming[0]) == 21;
        SecBuffer b[4] = {{static_cast<unsigned long>(incoming.size()), SECBUFFER_DATA, incoming.data()},
                          {0, SECBUFFER_EMPTY, nullptr},
                          {0, SECBUFFER_EMPTY, nullptr},
                          {0, SECBUFFER_EMPTY, nullptr}};
        SecBufferDesc desc{SECBUFFER_VERSION, 4, b};
        const SECURITY_STATUS st = DecryptMessage(tls.addressof(), &desc, 0, nullptr);
        if (st == SEC_E_OK) {
          std::string extra;
          std::size_t added = 0;
          for (const SecBuffer& x : b) {
            if (x.BufferType == SECBUFFER_DATA && x.cbBuffer > 0) {
              into.append(static_cast<const char*>(x.pvBuffer), x.cbBuffer);
              added += x.cbBuffer;
            }
            if (x.BufferType == SECBUFFER_EXTRA && x.cbBuffer > 0)
              extra.assign(static_cast<const char*>(x.pvBuffer), x.cbBuffer);
          }
          incoming = std::move(extra);
          // Windows reports the peer's close_notify as SEC_I_CONTEXT_EXPIRED
          // (below); Wine as an alert record that decrypts to nothing.
          if (added == 0 && alert) {
            tlsClosed = true;
            return readOutcome::closed;
          }
          return readOutcome::data;
        }
        if (st == SEC_I_CONTEXT_EXPIRED) {  // the peer's close_notify
          tlsClosed = true;
          return readOutcome::closed;
        }
        if (st == SEC_I_RENEGOTIATE) return transportError("the server asked to renegotiate");
        if (st != SEC_E_INCOMPLETE_MESSAGE) return transportError("TLS decryption failed");
      }
      if (tcpEnded) return readOutcome::cut;
      auto more = receiveRaw();
      if (!more) return std::unexpected(more.error());
      if (!*more) tcpEnded = true;
    }
  }

  // Whether an idle connection is still open and quiet.
  bool stillUsable() {
    if (tcpEnded || tlsClosed || !incoming.empty()) return false;
    char probe;
    const int n = ::recv(sock.get(), &probe, 1, MSG_PEEK);
    return n < 0 && WSAGetLastError() == WSAEWOULDBLOCK;
  }
};

// ---------------------------------------------------------------- requests

pinnedTransport::pinnedTransport(std::shared_ptr<uniqueCertContext> root, nameResolver resolve)
    : root_(std::move(root)), resolve_(resolve) {
  startWinsockOnce();
}
pinnedTransport::~pinnedTransport() = default;

void pinnedTransport::closeIdle() {
  std::vector<std::unique_ptr<pinnedConnection>> doomed;
  std::lock_guard lock(mutex_);
  doomed.swap(idle_);
}

std::unique_ptr<pinnedTransport::pinnedConnection> pinnedTransport::takeIdle(const httpsUrl& url) {
  std::lock_guard lock(mutex_);
  for (auto it = idle_.begin(); it != idle_.end(); ++it) {
    if ((*it)->host == url.Host && (*it)->port == url.Port) {
      auto c = std::move(*it);
      idle_.erase(it);
      return c;
    }
  }
  return nullptr;
}

void pinnedTransport::keep(std::unique_ptr<pinnedConnection> c) {
  std::lock_guard lock(mutex_);
  if (idle_.size() >= kMaxIdle) idle_.erase(idle_.begin());
  idle_.push_back(std::move(c));
}

result<httpResponse> pinnedTransport::send(const httpRequest& request, const httpsUrl& url,
                                           std::chrono::steady_clock::time_point deadline, std::stop_token stop) {
  if (!root_ || !*root_) return transportError("the pinned root certificate is not readable");
  const uniqueHandle stopped(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!stopped) return transportError("cannot wait");
  std::stop_callback wake(stop, [&stopped] { SetEvent(stopped.get()); });
  const requestLimits lim{deadline, stopped.get()};
  const httpLimits limits{deadline, stop};

  for (int attempt = 0; attempt < 2; ++attempt) {
    std::unique_ptr<pinnedConnection> c = attempt == 0 ? takeIdle(url) : nullptr;
    while (c && !c->stillUsable()) c = takeIdle(url);
    const bool kept = c != nullptr;
    if (!c) {
      c = std::make_unique<pinnedConnection>();
      c->host = url.Host;
      c->port = url.Port;
      c->lim = lim;
      if (auto ok = c->connectTo(resolve_); !ok) return std::unexpected(ok.error());
      if (auto ok = c->handshake(); !ok) return std::unexpected(ok.error());
      // Nothing of the request has been written yet.
      if (auto ok = c->checkChain(root_->get()); !ok) return std::unexpected(ok.error());
    }
    c->lim = lim;
    httpExchangeNotes notes;
    auto outcome = exchangeHttp(*c, request, url, limits, notes);
    if (outcome) {
      if (notes.Reusable && c->stillUsable()) keep(std::move(c));
      return outcome;
    }
    // A kept connection the peer had already given up on: once more, afresh,
    // but only for a request that may be repeated.
    if (httpShouldResend(request.Method, kept, notes, limits)) continue;
    return outcome;
  }
  return transportError("connection lost");
}

}  // namespace qv::detail
