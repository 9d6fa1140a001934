// The HTTPS transport: one request, one answer, nothing clever.
//
// Every outside party (the site, the League client, the live game, Data
// Dragon) is reached through httpClient. The client never follows redirects
// (a 3xx is the answer), reads at most cap + 1 bytes of a body so the caller
// can tell "too large" from "exactly full", holds one overall time limit per
// request, and aborts a request in flight when its stop token is triggered.
//
// Trust is either the system's roots with normal verification, or exactly
// one pinned root: the server's chain must end at that root and the host
// name is not compared (the League interfaces are reached as 127.0.0.1 with
// a certificate naming "rclient"). With a pinned root no request, and so no
// header, leaves before the chain has been checked.
//
// Any failure to get an answer (refused, name not found, TLS, time limit,
// cancellation, connection lost) is errTransport; callers branch on it by
// identity and show their own text. A request the client cannot even build
// (bad URL, bad header) is errHttpRequestInvalid instead. Under a pinned root,
// a server certificate that does not lead to that root, or that is outside
// its validity period, is errUntrustedCertificate: to the user that is
// another story than a peer that is not there (something else answers on the
// port, or the clock is wrong), so callers can say so; it is refused all the
// same.
//
// Implementations: on Windows WinHTTP for the system's roots (http_win.cpp)
// and HTTP/1.1 over Schannel for a pinned root (http_pinned_win.cpp), which
// checks the chain before writing anything; libcurl elsewhere
// (http_posix.cpp).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.h"

namespace qv {

QV_FIXED_ERROR(errTransport, "Conexiune indisponibilă.");
QV_FIXED_ERROR(errHttpRequestInvalid, "Cerere HTTP invalidă.");
// code() is a certRefusal; detail() names the certificate and its dates.
QV_FIXED_ERROR(errUntrustedCertificate, "HTTPS: the server's certificate was refused");

enum class certRefusal {
  notChained = 1,       // no path from the server's certificate to the pinned root
  outsideValidity = 2,  // a certificate of the chain has expired or is not valid yet
};

struct httpHeader {
  std::string Name;
  std::string Value;
};

struct httpRequest {
  std::string Method = "GET";
  std::string Url;  // https://host[:port]/path[?query]
  std::vector<httpHeader> Headers;
  std::optional<std::string> Body;  // sent as is, with its Content-Length
  // The body is read up to BodyCap + 1 bytes; more is left unread.
  std::size_t BodyCap = 8u << 20;
};

struct httpResponse {
  int Status = 0;
  std::string Body;  // at most BodyCap + 1 bytes
  bool Truncated = false;  // Body holds BodyCap + 1 bytes: the server sent more than the cap
};

// Where a client places its trust. Empty PinnedRootPem: the system's roots.
struct httpTrust {
  std::string PinnedRootPem;  // one certificate, PEM text

  static httpTrust systemRoots() { return {}; }
  static httpTrust pinned(std::string pem) { return httpTrust{std::move(pem)}; }
  bool isPinned() const noexcept { return !PinnedRootPem.empty(); }
};

// Pieces of an https URL, checked. The target is what goes on the request
// line: the path (at least "/") and the query.
struct httpsUrl {
  std::string Host;  // a name, an IPv4 address, or an IPv6 address without brackets
  std::uint16_t Port = 443;
  std::string Target;
};

// Accepts https://host[:port][/path][?query] with printable ASCII only,
// well-formed percent escapes, no user info and no fragment.
[[nodiscard]] result<httpsUrl> parseHttpsUrl(std::string_view url);

// Header names must be tokens and values must not hold control characters,
// so a header can never split the request.
[[nodiscard]] result<void> checkHttpHeader(const httpHeader& header);
[[nodiscard]] result<void> checkHttpMethod(std::string_view method);

// A client keeps its trust and time limit and reuses connections between
// requests. send() may be called from several threads at once; every call
// gets its own connection or an idle one.
class httpClient {
 public:
  httpClient(httpTrust trust, std::chrono::milliseconds timeLimit);
  ~httpClient();
  httpClient(httpClient&&) noexcept;
  httpClient& operator=(httpClient&&) noexcept;
  httpClient(const httpClient&) = delete;
  httpClient& operator=(const httpClient&) = delete;

  // Applies to requests sent after the call.
  void setTimeLimit(std::chrono::milliseconds limit);
  std::chrono::milliseconds timeLimit() const;
  const httpTrust& trust() const;

  // Sends the request and reads the answer. Headers are sent as given (the
  // transport adds Host and Content-Length only). Returns errTransport when
  // no answer came, errHttpRequestInvalid when the request is malformed.
  [[nodiscard]] result<httpResponse> send(const httpRequest& request, std::stop_token stop = {});

  // Closes the connections kept for reuse; requests in flight are untouched.
  void closeIdle();

 private:
  struct impl;
  std::shared_ptr<impl> impl_;
};

// Shared by both implementations: checks method, URL and headers.
[[nodiscard]] result<httpsUrl> validateHttpRequest(const httpRequest& request);

}  // namespace qv
