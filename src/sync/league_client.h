// The League client's local HTTPS interface, as the sync pass and the lobby
// helper reach it: finding the running client through its lockfile,
// authenticated GETs, and POSTs with a JSON body.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/http.h"
#include "base/json.h"

namespace qv {

QV_FIXED_ERROR(errLeagueClosed, "League of Legends nu este deschis.");
QV_FIXED_ERROR(errLockfileInvalid, "lockfile invalid");
QV_FIXED_ERROR(errLockfilePort, "port invalid");
// No answer from the interface: closed, refused, too slow, cancelled.
QV_FIXED_ERROR(errLeagueUnreachable, "Aștept clientul League of Legends.");
// The interface presented a certificate that does not lead to the League
// root, or one out of its dates: something else answers on the client's port,
// or the clock is wrong. Nothing is sent to it. Its code() is the
// certRefusal, its detail() names the certificate; the text says what to do.
QV_FIXED_ERROR(errLeagueCertificate, "Certificatul clientului League nu a putut fi verificat.");
inline constexpr const char* kLeagueCertificateForeignText =
    "Certificatul clientului League nu a putut fi verificat.\r\n"
    "Repornește League of Legends; dacă mesajul rămâne, un program (antivirus, proxy) interceptează conexiunea.";
inline constexpr const char* kLeagueCertificateDatesText =
    "Certificatul clientului League nu a putut fi verificat.\r\n"
    "Certificatul a expirat sau nu este încă valabil: verifică data și ora din Windows.";
// The interface answered with a status other than 200; the text carries it.
QV_FIXED_ERROR(errLcuHTTP, "Clientul League încă nu are datele disponibile.");

// Time limit of every request to the interface.
inline constexpr std::chrono::seconds kLeagueTimeLimit{10};
// Replies are decoded from at most this many bytes.
inline constexpr std::size_t kLeagueReplyCap = 8u << 20;

// lcuHTTPError: the interface's status code as an error value; the status is
// its code() and appears in its text.
error lcuHTTPError(int status);
// Whether err is lcuHTTPError(status): the kind and the code both match.
bool isLcuHTTPError(const error& err, int status);
// errLeagueCertificate for the transport's errUntrustedCertificate.
error leagueCertificateError(const error& refused);

// A reply of the interface whatever its status: the caller judges it (a
// refusal's JSON carries the client's own "message").
struct leagueReply {
  int Status = 0;
  std::string Body;  // at most kLeagueReplyCap bytes
};

struct leagueClient {
  std::stop_token ctx;                // bound to every request
  std::shared_ptr<httpClient> http;   // 10 s, redirects never followed, the League root
  std::string endpoint;               // "https://127.0.0.1:<port>"
  std::string password;               // from the lockfile

  // GET endpoint + path with Basic auth "riot", the reply's body on 200.
  [[nodiscard]] result<std::string> getBody(std::string_view path) const;

  // GET endpoint + path, decoding the JSON reply into target.
  template <typename T>
  [[nodiscard]] result<void> get(std::string_view path, T& target) const {
    auto body = getBody(path);
    if (!body) return fail(body.error());
    return decodeJson(*body, target);
  }

  // POST endpoint + path with the JSON body (none when empty), the same
  // authentication, time limit and transport errors as getBody; every status
  // is an answer.
  [[nodiscard]] result<leagueReply> postJson(std::string_view path, std::string_view json) const;

 private:
  [[nodiscard]] result<leagueReply> exchange(httpRequest request) const;
};

// How the engine finds the running client.
using leagueDiscovery = std::function<result<leagueClient>()>;

// The discovery of a build that cannot look for the client: never finds one.
result<leagueClient> noLeagueDiscovery();

// Reads the lockfile "name:pid:port:password:https" into a client trusting
// the League root of this build.
[[nodiscard]] result<leagueClient> clientFromLockfile(std::string_view bytes);
// The same with a root of the caller's choosing (tests, fuzzing).
[[nodiscard]] result<leagueClient> clientFromLockfile(std::string_view bytes, const std::string& rootPem);

// Finds the running client: the lockfiles beside the running client
// processes first, then the fixed installation folders.
[[nodiscard]] result<leagueClient> discoverLeague();

// The lockfiles discoverLeague tries, in order (platform part).
std::vector<std::string> leagueLockfileCandidates();
// A lockfile holds one short line; anything larger was not written by the client.
inline constexpr std::size_t kLockfileCap = 4096;

// The candidates already named in the log as unreadable: each is named once.
class lockfileSkips {
 public:
  // True the first time path is offered.
  bool first(const std::string& path);

 private:
  std::mutex mutex_;
  std::set<std::string> named_;
};

// Tries the candidates in order; the first readable lockfile that parses wins.
// One that exists but cannot be read (larger than kLockfileCap, no access)
// is passed over as a missing one and logged the first time skips sees it.
[[nodiscard]] result<leagueClient> clientFromCandidates(const std::vector<std::string>& paths, lockfileSkips& skips);
// The same, noting skips for the whole process (discoverLeague's).
[[nodiscard]] result<leagueClient> clientFromCandidates(const std::vector<std::string>& paths);

}  // namespace qv
