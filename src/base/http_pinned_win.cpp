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
// Every wait is on the socket's event, the stop event and the deadline
// together, so cancellation and the time limit end a request at once.
#include <winsock2.h>
#include <ws2tcpip.h>
#define SECURITY_WIN32
#include <schannel.h>
#include <security.h>
#include <sspi.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/http_detail_win.h"

namespace qv::detail {

// ---------------------------------------------------------------- certificates

certContext certificateFromPem(const std::string& pem) {
  DWORD size = 0;
  if (!CryptStringToBinaryA(pem.c_str(), static_cast<DWORD>(pem.size()), CRYPT_STRING_BASE64HEADER, nullptr, &size,
                            nullptr, nullptr))
    return {};
  std::string der(size, '\0');
  if (!CryptStringToBinaryA(pem.c_str(), static_cast<DWORD>(pem.size()), CRYPT_STRING_BASE64HEADER,
                            reinterpret_cast<BYTE*>(der.data()), &size, nullptr, nullptr))
    return {};
  return certContext(CertCreateCertificateContext(X509_ASN_ENCODING | PKCS_7_ASN_ENCODING,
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

// An intermediate must say it is a certificate authority. A version 1
// certificate cannot say so and is only ever accepted as the pinned root.
bool isAuthority(PCCERT_CONTEXT cert) {
  PCERT_EXTENSION ext =
      CertFindExtension(szOID_BASIC_CONSTRAINTS2, cert->pCertInfo->cExtension, cert->pCertInfo->rgExtension);
  if (!ext) return false;
  CERT_BASIC_CONSTRAINTS2_INFO info{};
  DWORD size = sizeof info;
  if (!CryptDecodeObjectEx(X509_ASN_ENCODING, X509_BASIC_CONSTRAINTS2, ext->Value.pbData, ext->Value.cbData, 0,
                           nullptr, &info, &size))
    return false;
  return info.fCA != FALSE;
}

// A leaf that restricts its use must allow server authentication.
bool usableForServer(PCCERT_CONTEXT leaf) {
  DWORD size = 0;
  if (!CertGetEnhancedKeyUsage(leaf, CERT_FIND_EXT_ONLY_ENHKEY_USAGE_FLAG, nullptr, &size))
    return GetLastError() == static_cast<DWORD>(CRYPT_E_NOT_FOUND);
  std::string buffer(size, '\0');
  auto* usage = reinterpret_cast<CERT_ENHKEY_USAGE*>(buffer.data());
  if (!CertGetEnhancedKeyUsage(leaf, CERT_FIND_EXT_ONLY_ENHKEY_USAGE_FLAG, usage, &size)) return false;
  for (DWORD i = 0; i < usage->cUsageIdentifier; ++i) {
    if (std::strcmp(usage->rgpszUsageIdentifier[i], szOID_PKIX_KP_SERVER_AUTH) == 0) return true;
  }
  return usage->cUsageIdentifier == 0;
}

}  // namespace

bool chainEndsAt(PCCERT_CONTEXT leaf, PCCERT_CONTEXT root) {
  if (!leaf || !root || !usableForServer(leaf) || !timeValid(root)) return false;
  PCCERT_CONTEXT current = leaf;
  certContext held;  // the intermediate `current` points at
  for (int depth = 0; depth < 8; ++depth) {
    if (!timeValid(current)) return false;
    if (signedBy(current, root)) return true;
    PCCERT_CONTEXT found = nullptr;
    PCCERT_CONTEXT it = nullptr;
    while (leaf->hCertStore && (it = CertEnumCertificatesInStore(leaf->hCertStore, it)) != nullptr) {
      if (CertCompareCertificate(X509_ASN_ENCODING, it->pCertInfo, current->pCertInfo)) continue;
      if (isAuthority(it) && signedBy(current, it)) {
        found = CertDuplicateCertificateContext(it);
        CertFreeCertificateContext(it);
        break;
      }
    }
    if (!found) return false;
    held = certContext(found);
    current = held.c;
  }
  return false;
}

std::unexpected<error> transportError(const std::string& why) { return fail(errTransport, "HTTPS: " + why); }

// ---------------------------------------------------------------- connection

namespace {

constexpr std::size_t kMaxHead = 64 * 1024;
constexpr std::size_t kMaxIdle = 4;

void startWinsockOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
  });
}

bool isIpLiteral(const std::string& host) {
  return host.find(':') != std::string::npos ||
         host.find_first_not_of("0123456789.") == std::string::npos;
}

std::wstring widen(const std::string& s) {
  std::wstring out;
  for (char c : s) out.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
  return out;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

struct eventHandle {
  HANDLE h = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  eventHandle() = default;
  ~eventHandle() {
    if (h) CloseHandle(h);
  }
  eventHandle(const eventHandle&) = delete;
  eventHandle& operator=(const eventHandle&) = delete;
};

// Why a request ended without an answer. Lost on a reused connection before
// any byte came back means the peer had closed it while idle: try afresh.
enum class readFault { none, lost, other };

struct requestLimits {
  std::chrono::steady_clock::time_point deadline;
  HANDLE stop;
};

}  // namespace

struct pinnedTransport::pinnedConnection {
  std::string host;
  std::uint16_t port = 0;
  SOCKET sock = INVALID_SOCKET;
  WSAEVENT event = WSA_INVALID_EVENT;
  CredHandle cred{};
  bool hasCred = false;
  CtxtHandle ctx{};
  bool hasCtx = false;
  SecPkgContext_StreamSizes sizes{};
  std::string incoming;  // received, not yet decrypted
  std::string plain;     // decrypted, not yet consumed
  bool peerClosed = false;
  bool receivedAny = false;  // any byte of an answer on this request
  readFault fault = readFault::none;

  ~pinnedConnection() {
    if (hasCtx) DeleteSecurityContext(&ctx);
    if (hasCred) FreeCredentialsHandle(&cred);
    if (sock != INVALID_SOCKET) closesocket(sock);
    if (event != WSA_INVALID_EVENT) WSACloseEvent(event);
  }

  result<void> failed(readFault f, const std::string& why) {
    fault = f;
    return transportError(why);
  }

  // Waits until the socket has news, or fails on stop or deadline.
  result<void> wait(const requestLimits& lim, WSANETWORKEVENTS* seen = nullptr) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(lim.deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) return failed(readFault::other, "time limit");
    HANDLE handles[2] = {lim.stop, event};
    const DWORD r = WaitForMultipleObjects(2, handles, FALSE, static_cast<DWORD>(std::min<long long>(left, 0x7ffffffe)));
    if (r == WAIT_OBJECT_0) return failed(readFault::other, "cancelled");
    if (r == WAIT_TIMEOUT) return failed(readFault::other, "time limit");
    if (r != WAIT_OBJECT_0 + 1) return failed(readFault::other, "wait failed");
    WSANETWORKEVENTS ne{};
    WSAEnumNetworkEvents(sock, event, &ne);
    if (seen) *seen = ne;
    return {};
  }

  result<void> connectTo(const requestLimits& lim) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || !found)
      return failed(readFault::other, "name not found");
    std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> list(found, &freeaddrinfo);
    std::string why = "cannot connect";
    for (addrinfo* ai = found; ai; ai = ai->ai_next) {
      SOCKET s = socket(ai->ai_family, ai->ai_socktype, ai->ai_protocol);
      if (s == INVALID_SOCKET) continue;
      WSAEVENT ev = WSACreateEvent();
      if (ev == WSA_INVALID_EVENT) {
        closesocket(s);
        continue;
      }
      sock = s;
      event = ev;
      // Also makes the socket non-blocking.
      WSAEventSelect(sock, event, FD_CONNECT | FD_READ | FD_WRITE | FD_CLOSE);
      BOOL noDelay = TRUE;
      setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay), sizeof noDelay);
      bool connected = ::connect(sock, ai->ai_addr, static_cast<int>(ai->ai_addrlen)) == 0;
      if (!connected && WSAGetLastError() == WSAEWOULDBLOCK) {
        while (true) {
          WSANETWORKEVENTS ne{};
          if (auto ok = wait(lim, &ne); !ok) return ok;
          if (ne.lNetworkEvents & FD_CONNECT) {
            connected = ne.iErrorCode[FD_CONNECT_BIT] == 0;
            break;
          }
        }
      }
      if (connected) return {};
      closesocket(sock);
      WSACloseEvent(event);
      sock = INVALID_SOCKET;
      event = WSA_INVALID_EVENT;
      why = "connection refused";
    }
    return failed(readFault::other, why);
  }

  result<void> sendRaw(const char* data, std::size_t size, const requestLimits& lim) {
    while (size > 0) {
      const int n = ::send(sock, data, static_cast<int>(std::min<std::size_t>(size, 1 << 20)), 0);
      if (n > 0) {
        data += n;
        size -= static_cast<std::size_t>(n);
        continue;
      }
      if (WSAGetLastError() != WSAEWOULDBLOCK) return failed(readFault::lost, "connection lost while sending");
      if (auto ok = wait(lim); !ok) return ok;
    }
    return {};
  }

  // Appends what arrives to `incoming`; false when the peer closed.
  result<bool> receiveRaw(const requestLimits& lim) {
    char buffer[16 * 1024];
    while (true) {
      const int n = ::recv(sock, buffer, sizeof buffer, 0);
      if (n > 0) {
        incoming.append(buffer, static_cast<std::size_t>(n));
        return true;
      }
      if (n == 0) return false;
      const int err = WSAGetLastError();
      if (err != WSAEWOULDBLOCK) {
        if (err == WSAECONNRESET || err == WSAECONNABORTED) return false;
        return std::unexpected(failed(readFault::other, "receive failed").error());
      }
      if (auto ok = wait(lim); !ok) return std::unexpected(ok.error());
    }
  }

  result<void> sendToken(SecBuffer& token, const requestLimits& lim) {
    result<void> ok;
    if (token.cbBuffer > 0 && token.pvBuffer) ok = sendRaw(static_cast<const char*>(token.pvBuffer), token.cbBuffer, lim);
    if (token.pvBuffer) FreeContextBuffer(token.pvBuffer);
    token.pvBuffer = nullptr;
    return ok;
  }

  result<void> handshake(const requestLimits& lim) {
    SCHANNEL_CRED sc{};
    sc.dwVersion = SCHANNEL_CRED_VERSION;
    // TLS 1.2 everywhere: the same protocol on Windows and under Wine, and no
    // post-handshake messages to handle.
    sc.grbitEnabledProtocols = SP_PROT_TLS1_2_CLIENT;
    // The chain is ours to check (below); there is no client certificate.
    sc.dwFlags = SCH_CRED_MANUAL_CRED_VALIDATION | SCH_CRED_NO_DEFAULT_CREDS;
    TimeStamp expiry;
    if (AcquireCredentialsHandleW(nullptr, const_cast<wchar_t*>(UNISP_NAME_W), SECPKG_CRED_OUTBOUND, nullptr, &sc,
                                  nullptr, nullptr, &cred, &expiry) != SEC_E_OK)
      return failed(readFault::other, "TLS is not available");
    hasCred = true;

    // No server name indication for an address.
    std::wstring target = widen(host);
    wchar_t* targetName = isIpLiteral(host) ? nullptr : target.data();
    const DWORD want = ISC_REQ_SEQUENCE_DETECT | ISC_REQ_REPLAY_DETECT | ISC_REQ_CONFIDENTIALITY |
                       ISC_REQ_ALLOCATE_MEMORY | ISC_REQ_STREAM | ISC_REQ_MANUAL_CRED_VALIDATION;
    DWORD got = 0;
    SecBuffer out{0, SECBUFFER_TOKEN, nullptr};
    SecBufferDesc outDesc{SECBUFFER_VERSION, 1, &out};
    SECURITY_STATUS st = InitializeSecurityContextW(&cred, nullptr, targetName, want, 0, 0, nullptr, 0, &ctx,
                                                    &outDesc, &got, &expiry);
    if (st != SEC_I_CONTINUE_NEEDED) return failed(readFault::other, "TLS handshake could not start");
    hasCtx = true;
    if (auto ok = sendToken(out, lim); !ok) return ok;

    bool needInput = true;
    while (true) {
      if (needInput) {
        auto more = receiveRaw(lim);
        if (!more) return std::unexpected(more.error());
        if (!*more) return failed(readFault::other, "TLS handshake failed: connection closed");
      }
      SecBuffer in[2] = {{static_cast<unsigned long>(incoming.size()), SECBUFFER_TOKEN, incoming.data()},
                         {0, SECBUFFER_EMPTY, nullptr}};
      SecBufferDesc inDesc{SECBUFFER_VERSION, 2, in};
      out = SecBuffer{0, SECBUFFER_TOKEN, nullptr};
      st = InitializeSecurityContextW(&cred, &ctx, targetName, want, 0, 0, &inDesc, 0, nullptr, &outDesc, &got,
                                      &expiry);
      if (st == SEC_E_INCOMPLETE_MESSAGE) {
        needInput = true;
        continue;
      }
      if (auto ok = sendToken(out, lim); !ok) return ok;
      if (FAILED(st)) return failed(readFault::other, "TLS handshake failed");
      if (in[1].BufferType == SECBUFFER_EXTRA && in[1].cbBuffer > 0)
        incoming.erase(0, incoming.size() - in[1].cbBuffer);
      else
        incoming.clear();
      if (st == SEC_E_OK) break;
      if (st != SEC_I_CONTINUE_NEEDED && st != SEC_I_INCOMPLETE_CREDENTIALS)
        return failed(readFault::other, "TLS handshake failed");
      needInput = incoming.empty();
    }
    if (QueryContextAttributesW(&ctx, SECPKG_ATTR_STREAM_SIZES, &sizes) != SEC_E_OK)
      return failed(readFault::other, "TLS handshake failed");
    return {};
  }

  result<void> checkChain(PCCERT_CONTEXT root) {
    PCCERT_CONTEXT server = nullptr;
    if (QueryContextAttributesW(&ctx, SECPKG_ATTR_REMOTE_CERT_CONTEXT, &server) != SEC_E_OK || !server)
      return failed(readFault::other, "the server sent no certificate");
    certContext held(server);
    if (!chainEndsAt(server, root)) return failed(readFault::other, "the server's certificate does not chain to the pinned root");
    return {};
  }

  result<void> write(std::string_view data, const requestLimits& lim) {
    while (!data.empty()) {
      const std::size_t n = std::min<std::size_t>(data.size(), sizes.cbMaximumMessage);
      std::string record(sizes.cbHeader + n + sizes.cbTrailer, '\0');
      std::memcpy(record.data() + sizes.cbHeader, data.data(), n);
      SecBuffer b[4] = {{sizes.cbHeader, SECBUFFER_STREAM_HEADER, record.data()},
                        {static_cast<unsigned long>(n), SECBUFFER_DATA, record.data() + sizes.cbHeader},
                        {sizes.cbTrailer, SECBUFFER_STREAM_TRAILER, record.data() + sizes.cbHeader + n},
                        {0, SECBUFFER_EMPTY, nullptr}};
      SecBufferDesc desc{SECBUFFER_VERSION, 4, b};
      if (EncryptMessage(&ctx, 0, &desc, 0) != SEC_E_OK) return failed(readFault::other, "TLS encryption failed");
      if (auto ok = sendRaw(record.data(), b[0].cbBuffer + b[1].cbBuffer + b[2].cbBuffer, lim); !ok) return ok;
      data.remove_prefix(n);
    }
    return {};
  }

  // Decrypts more into `plain`; false when the peer has finished.
  result<bool> readMore(const requestLimits& lim) {
    while (true) {
      if (!incoming.empty()) {
        SecBuffer b[4] = {{static_cast<unsigned long>(incoming.size()), SECBUFFER_DATA, incoming.data()},
                          {0, SECBUFFER_EMPTY, nullptr},
                          {0, SECBUFFER_EMPTY, nullptr},
                          {0, SECBUFFER_EMPTY, nullptr}};
        SecBufferDesc desc{SECBUFFER_VERSION, 4, b};
        const SECURITY_STATUS st = DecryptMessage(&ctx, &desc, 0, nullptr);
        if (st == SEC_E_OK) {
          std::size_t added = 0;
          std::string extra;
          for (const SecBuffer& x : b) {
            if (x.BufferType == SECBUFFER_DATA && x.cbBuffer > 0) {
              plain.append(static_cast<const char*>(x.pvBuffer), x.cbBuffer);
              added += x.cbBuffer;
            }
            if (x.BufferType == SECBUFFER_EXTRA && x.cbBuffer > 0) extra.assign(static_cast<const char*>(x.pvBuffer), x.cbBuffer);
          }
          incoming = std::move(extra);
          if (added > 0) {
            receivedAny = true;
            return true;
          }
          continue;
        }
        if (st == SEC_I_CONTEXT_EXPIRED) {  // the peer's close_notify
          peerClosed = true;
          return false;
        }
        if (st != SEC_E_INCOMPLETE_MESSAGE) return std::unexpected(failed(readFault::other, "TLS decryption failed").error());
      }
      auto more = receiveRaw(lim);
      if (!more) return std::unexpected(more.error());
      if (!*more) {
        peerClosed = true;
        return false;
      }
    }
  }

  // Whether an idle connection is still open and quiet.
  bool stillUsable() {
    if (peerClosed || !incoming.empty() || !plain.empty()) return false;
    char probe;
    const int n = ::recv(sock, &probe, 1, MSG_PEEK);
    return n < 0 && WSAGetLastError() == WSAEWOULDBLOCK;
  }
};

// ---------------------------------------------------------------- HTTP/1.1

namespace {

using pinnedConnection = pinnedTransport::pinnedConnection;

struct responseHead {
  int status = 0;
  bool http11 = false;
  bool chunked = false;
  bool closes = false;
  long long length = -1;
};

result<void> protocolError(pinnedConnection& c, const char* why) { return c.failed(readFault::other, std::string("bad answer: ") + why); }

result<std::string> readLine(pinnedConnection& c, const requestLimits& lim, std::size_t max) {
  while (true) {
    const std::size_t end = c.plain.find("\r\n");
    if (end != std::string::npos) {
      std::string line = c.plain.substr(0, end);
      c.plain.erase(0, end + 2);
      return line;
    }
    if (c.plain.size() > max) return std::unexpected(protocolError(c, "line too long").error());
    auto more = c.readMore(lim);
    if (!more) return std::unexpected(more.error());
    if (!*more) return std::unexpected(c.failed(readFault::lost, "connection lost").error());
  }
}

result<responseHead> readHead(pinnedConnection& c, const requestLimits& lim) {
  while (true) {
    auto line = readLine(c, lim, kMaxHead);
    if (!line) return std::unexpected(line.error());
    responseHead head;
    // "HTTP/1.1 200 OK"
    if (line->size() < 12 || line->compare(0, 7, "HTTP/1.") != 0 || (*line)[8] != ' ')
      return std::unexpected(protocolError(c, "status line").error());
    head.http11 = (*line)[7] == '1';
    const std::string code = line->substr(9, 3);
    if (code.find_first_not_of("0123456789") != std::string::npos || (line->size() > 12 && (*line)[12] != ' '))
      return std::unexpected(protocolError(c, "status code").error());
    head.status = std::stoi(code);
    head.closes = !head.http11;
    std::size_t total = 0;
    while (true) {
      auto h = readLine(c, lim, kMaxHead);
      if (!h) return std::unexpected(h.error());
      if (h->empty()) break;
      total += h->size();
      if (total > kMaxHead) return std::unexpected(protocolError(c, "headers too long").error());
      const std::size_t colon = h->find(':');
      if (colon == std::string::npos) return std::unexpected(protocolError(c, "header").error());
      const std::string name = h->substr(0, colon);
      std::string value = h->substr(colon + 1);
      value.erase(0, value.find_first_not_of(" \t"));
      value.erase(value.find_last_not_of(" \t") + 1);
      if (equalsNoCase(name, "Content-Length")) {
        if (value.empty() || value.size() > 18 || value.find_first_not_of("0123456789") != std::string::npos)
          return std::unexpected(protocolError(c, "Content-Length").error());
        const long long n = std::stoll(value);
        if (head.length >= 0 && head.length != n) return std::unexpected(protocolError(c, "Content-Length").error());
        head.length = n;
      } else if (equalsNoCase(name, "Transfer-Encoding")) {
        std::string lower;
        for (char ch : value) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        head.chunked = lower.find("chunked") != std::string::npos;
      } else if (equalsNoCase(name, "Connection")) {
        std::string lower;
        for (char ch : value) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        if (lower.find("close") != std::string::npos) head.closes = true;
        if (lower.find("keep-alive") != std::string::npos && !head.http11) head.closes = false;
      }
    }
    // Interim answers (100 Continue and the like) precede the real one.
    if (head.status >= 100 && head.status < 200 && head.status != 101) continue;
    return head;
  }
}

// Moves up to `want` bytes from the decrypted stream into the body, stopping
// at the cap. Returns false when the body hit the cap.
bool take(pinnedConnection& c, std::string& body, std::size_t limit, std::size_t want) {
  const std::size_t n = std::min({want, c.plain.size(), limit - body.size()});
  body.append(c.plain, 0, n);
  c.plain.erase(0, n);
  return body.size() < limit;
}

enum class bodyEnd { complete, full, closedByPeer };

result<bodyEnd> readExactly(pinnedConnection& c, const requestLimits& lim, std::string& body, std::size_t limit,
                            unsigned long long count) {
  while (count > 0) {
    if (c.plain.empty()) {
      auto more = c.readMore(lim);
      if (!more) return std::unexpected(more.error());
      if (!*more) return std::unexpected(c.failed(readFault::other, "connection lost in the body").error());
    }
    const std::size_t before = body.size();
    const std::size_t step = static_cast<std::size_t>(std::min<unsigned long long>(count, c.plain.size()));
    const bool room = take(c, body, limit, step);
    count -= body.size() - before;
    if (!room) return bodyEnd::full;
  }
  return bodyEnd::complete;
}

result<bodyEnd> readBody(pinnedConnection& c, const requestLimits& lim, const responseHead& head, bool bodyless, std::string& body,
                         std::size_t limit) {
  if (bodyless || head.status == 204 || head.status == 304) return bodyEnd::complete;
  if (head.chunked) {
    while (true) {
      auto line = readLine(c, lim, 1024);
      if (!line) return std::unexpected(line.error());
      const std::string hex = line->substr(0, line->find(';'));
      if (hex.empty() || hex.size() > 15 || hex.find_first_not_of("0123456789abcdefABCDEF \t") != std::string::npos)
        return std::unexpected(protocolError(c, "chunk size").error());
      const unsigned long long size = std::stoull(hex, nullptr, 16);
      if (size == 0) {
        while (true) {  // trailers, up to the blank line
          auto t = readLine(c, lim, kMaxHead);
          if (!t) return std::unexpected(t.error());
          if (t->empty()) return bodyEnd::complete;
        }
      }
      auto part = readExactly(c, lim, body, limit, size);
      if (!part || *part == bodyEnd::full) return part;
      auto crlf = readLine(c, lim, 2);
      if (!crlf) return std::unexpected(crlf.error());
      if (!crlf->empty()) return std::unexpected(protocolError(c, "chunk end").error());
    }
  }
  if (head.length >= 0) return readExactly(c, lim, body, limit, static_cast<unsigned long long>(head.length));
  // No length: the body runs to the end of the connection.
  while (true) {
    if (!take(c, body, limit, c.plain.size())) return bodyEnd::full;
    auto more = c.readMore(lim);
    if (!more) return std::unexpected(more.error());
    if (!*more) return bodyEnd::closedByPeer;
  }
}

std::string buildHead(const httpRequest& request, const httpsUrl& url) {
  std::string host = url.Host.find(':') != std::string::npos ? "[" + url.Host + "]" : url.Host;
  if (url.Port != 443) host += ":" + std::to_string(url.Port);
  std::string head = request.Method + " " + url.Target + " HTTP/1.1\r\nHost: " + host + "\r\n";
  for (const httpHeader& h : request.Headers) head += h.Name + ": " + h.Value + "\r\n";
  if (request.Body || request.Method == "POST")
    head += "Content-Length: " + std::to_string(request.Body ? request.Body->size() : 0) + "\r\n";
  head += "\r\n";
  return head;
}

}  // namespace

pinnedTransport::pinnedTransport(std::shared_ptr<certContext> root) : root_(std::move(root)) { startWinsockOnce(); }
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
  if (!root_ || !root_->c) return transportError("the pinned root certificate is not readable");
  eventHandle stopped;
  if (!stopped.h) return transportError("cannot wait");
  std::stop_callback wake(stop, [&stopped] { SetEvent(stopped.h); });
  const requestLimits lim{deadline, stopped.h};
  const std::string head = buildHead(request, url);
  const bool bodyless = request.Method == "HEAD";

  for (int attempt = 0; attempt < 2; ++attempt) {
    std::unique_ptr<pinnedConnection> c = attempt == 0 ? takeIdle(url) : nullptr;
    while (c && !c->stillUsable()) c = takeIdle(url);
    const bool reused = c != nullptr;
    if (!c) {
      c = std::make_unique<pinnedConnection>();
      c->host = url.Host;
      c->port = url.Port;
      if (auto ok = c->connectTo(lim); !ok) return std::unexpected(ok.error());
      if (auto ok = c->handshake(lim); !ok) return std::unexpected(ok.error());
      // Nothing of the request has been written yet.
      if (auto ok = c->checkChain(root_->c); !ok) return std::unexpected(ok.error());
    }
    c->receivedAny = false;
    c->fault = readFault::none;

    auto outcome = [&]() -> result<httpResponse> {
      if (auto ok = c->write(head, lim); !ok) return std::unexpected(ok.error());
      if (request.Body) {
        if (auto ok = c->write(*request.Body, lim); !ok) return std::unexpected(ok.error());
      }
      auto h = readHead(*c, lim);
      if (!h) return std::unexpected(h.error());
      httpResponse response;
      response.Status = h->status;
      const std::size_t limit = request.BodyCap + 1;
      auto end = readBody(*c, lim, *h, bodyless, response.Body, limit);
      if (!end) return std::unexpected(end.error());
      response.Truncated = response.Body.size() > request.BodyCap;
      if (*end == bodyEnd::complete && !h->closes && !c->peerClosed) keep(std::move(c));
      return response;
    }();
    if (outcome) return outcome;
    // A kept connection the peer had already given up on: once more, afresh.
    if (reused && c && c->fault == readFault::lost && !c->receivedAny && !stop.stop_requested()) continue;
    return outcome;
  }
  return transportError("connection lost");
}

}  // namespace qv::detail
