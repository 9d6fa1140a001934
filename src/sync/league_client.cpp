/*
 * Finds the League client's local interface from a lockfile and talks to it over pinned HTTPS.
 * Discovery walks candidate paths, reads each with a cap and returns a client for the first one
 * that parses, so a bad file costs only its own turn. A GET or a POST then builds a request and
 * hands it to exchange, which adds the authentication, enforces the reply limit and translates
 * transport errors. The GET path also turns a status other than 200 into an error, while the POST
 * path returns the reply as it came.
 */
#include "sync/league_client.h"

#include <charconv>

#include "base/crypto.h"
#include "base/files.h"
#include "base/log.h"
#include "base/text.h"
#include "build_config.h"

namespace qv {

result<leagueClient> noLeagueDiscovery() { return fail(errLeagueClosed); }

error lcuHTTPError(int status) {
  return error(errLcuHTTP, stringPrintf("Clientul League încă nu are datele disponibile (%d).", status), status);
}

bool isLcuHTTPError(const error& err, int status) { return err.is(errLcuHTTP) && err.code() == status; }

error leagueCertificateError(const error& refused) {
  const bool dates = refused.code() == static_cast<int>(certRefusal::outsideValidity);
  // The refusal's own code is kept, so a caller can still tell the cases apart after the text has
  // been chosen.
  return error(errLeagueCertificate, dates ? kLeagueCertificateDatesText : kLeagueCertificateForeignText,
               refused.code())
      .withDetail(refused.detail());
}

result<leagueClient> clientFromLockfile(std::string_view bytes) {
  return clientFromLockfile(bytes, config::kLeagueRootPem);
}

result<leagueClient> clientFromLockfile(std::string_view bytes, const std::string& rootPem) {
  // Trimming matters for the last field: with a trailing newline it would not equal "https".
  const std::string_view text = trimSpace(bytes);
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t colon = text.find(':', start);
    fields.push_back(text.substr(start, colon == std::string_view::npos ? std::string_view::npos : colon - start));
    if (colon == std::string_view::npos) break;
    start = colon + 1;
  }
  // Exactly five fields: "a:12:50123:pw:https" gives port text "50123" and password "pw". Empty
  // input yields one empty field and is refused here, as is a password containing a colon.
  if (fields.size() != 5 || fields[4] != "https" || fields[3].empty()) return fail(errLockfileInvalid);

  const std::string_view portText = fields[2];
  int port = 0;
  const auto [end, ec] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
  // The end check refuses trailing characters such as "50123x", which from_chars alone would
  // accept as 50123.
  if (portText.empty() || ec != std::errc() || end != portText.data() + portText.size() || port < 1 ||
      port > 65535) {
    return fail(errLockfilePort);
  }

  leagueClient client;
  client.endpoint = stringPrintf("https://127.0.0.1:%d", port);
  client.password = std::string(fields[3]);
  client.http = std::make_shared<httpClient>(httpTrust::pinned(rootPem), kLeagueTimeLimit);
  return client;
}

result<leagueReply> leagueClient::exchange(httpRequest request) const {
  // A default-constructed leagueClient has no transport, and using it reports the client as
  // unreachable.
  if (!http) return fail(errLeagueUnreachable);
  request.Headers.push_back({"Authorization", "Basic " + base64Encode("riot:" + password)});
  request.Headers.push_back({"Accept", "application/json"});
  request.BodyCap = kLeagueReplyCap;
  if (auto valid = validateHttpRequest(request); !valid) return fail(valid.error());
  auto response = http->send(request, ctx);
  if (!response) {
    // An invalid request and a refused certificate keep their own meaning; other transport
    // failures collapse into errLeagueUnreachable.
    if (response.error().is(errHttpRequestInvalid)) return fail(response.error());
    if (response.error().is(errUntrustedCertificate)) return fail(leagueCertificateError(response.error()));
    return fail(errLeagueUnreachable);
  }
  leagueReply reply{response->Status, std::move(response->Body)};
  if (reply.Body.size() > kLeagueReplyCap) reply.Body.resize(kLeagueReplyCap);
  return reply;
}

result<std::string> leagueClient::getBody(std::string_view path) const {
  httpRequest request;
  request.Method = "GET";
  request.Url = endpoint + std::string(path);
  auto reply = exchange(std::move(request));
  if (!reply) return fail(reply.error());
  if (reply->Status != 200) return fail(lcuHTTPError(reply->Status));
  return std::move(reply->Body);
}

result<leagueReply> leagueClient::postJson(std::string_view path, std::string_view json) const {
  httpRequest request;
  request.Method = "POST";
  request.Url = endpoint + std::string(path);
  request.Body = std::string(json);
  if (!json.empty()) request.Headers.push_back({"Content-Type", "application/json"});
  return exchange(std::move(request));
}

bool lockfileSkips::first(const std::string& path) {
  std::lock_guard lock(mutex_);
  // Lookup and insertion are one step under the lock, so two threads offering the same path cannot
  // both get true.
  return named_.insert(path).second;
}

result<leagueClient> clientFromCandidates(const std::vector<std::string>& paths, lockfileSkips& skips) {
  for (const auto& path : paths) {
    // The fixed folders are open to anyone who can write to the drive: what
    // lies there is read with a cap, and a pass goes on without it.
    auto bytes = readFile(path, kLockfileCap);
    if (!bytes) {
      // The missing test comes first, so an absent file is not noted in skips and is still logged
      // if it later exists but cannot be read.
      if (!bytes.error().is(errFileMissing) && skips.first(path)) {
        startupLog().logf("League lockfile skipped: %s", bytes.error().text().c_str());
      }
      continue;
    }
    if (auto client = clientFromLockfile(*bytes)) return client;
  }
  return fail(errLeagueClosed);
}

result<leagueClient> clientFromCandidates(const std::vector<std::string>& paths) {
  static lockfileSkips skips;
  return clientFromCandidates(paths, skips);
}

result<leagueClient> discoverLeague() { return clientFromCandidates(leagueLockfileCandidates()); }

}  // namespace qv
