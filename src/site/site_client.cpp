#include "site/site_client.h"

#include "build_config.h"

#include <tuple>

#include "base/text.h"

namespace qv {

namespace {

// The error body of a failed site request.
struct siteError {
  std::string Message;
  static constexpr auto jsonFields() { return std::tuple{jsonField("error", &siteError::Message)}; }
};

error failedStatus(int status, std::string_view body) {
  siteError e;
  if (decodeJson(body, e) && !e.Message.empty() && e.Message.size() < 200) return error(std::move(e.Message));
  return error(errServerUnavailable, stringPrintf("Server indisponibil (%d); reîncerc automat.", status));
}

}  // namespace

httpTrust siteTrust() {
  const std::string_view pem = config::kSiteRootPem;
  if (pem.empty()) return httpTrust::systemRoots();
  return httpTrust::pinned(std::string(pem));
}

httpClient cloudClient() { return httpClient(siteTrust(), kSiteTimeLimit); }

namespace detail {

result<void> requestJSONEncoded(std::stop_token ctx, httpClient& http, std::string_view method, const std::string& url,
                          std::string_view token, std::optional<std::string> body, const replyDecoder& decode) {
  httpRequest request;
  request.Method = std::string(method);
  request.Url = url;
  request.BodyCap = kReplyCap;
  request.Headers.push_back({"User-Agent", config::kUserAgent});
  if (body) {
    request.Headers.push_back({"Content-Type", "application/json"});
    request.Body = std::move(body);
  }
  if (!token.empty()) request.Headers.push_back({"Authorization", "Bearer " + std::string(token)});

  auto response = http.send(request, std::move(ctx));
  if (!response) {
    if (response.error().is(errTransport)) return fail(errNoConnection);
    // No answer either, to the user; the kind stays for callers that say
    // more (the live game), the certificate's name for the log.
    if (response.error().is(errUntrustedCertificate)) {
      return fail(error(errUntrustedCertificate, errNoConnection.text, response.error().code())
                      .withDetail(response.error().detail()));
    }
    return fail(response.error());
  }
  // The size test comes before the status: a huge 401 is still too large.
  if (response->Truncated || response->Body.size() > kReplyCap) return fail(errReplyTooLarge);
  const int status = response->Status;
  if (status == 401) return fail(errExpired);
  if (status >= 200 && status <= 299) {
    if (decode) return decode(response->Body);
    return {};
  }
  return fail(failedStatus(status, response->Body));
}

}  // namespace detail

}  // namespace qv
