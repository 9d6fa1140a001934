// Every request to the community site (and the plain JSON fetches of the
// overlay) goes through requestJSON: one set of headers, one size limit, and
// one mapping from HTTP statuses to the texts the user sees.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <type_traits>

#include "base/error.h"
#include "base/http.h"
#include "base/json.h"

namespace qv {

// The site answered 401: the pairing is no longer valid. Compared by identity.
QV_FIXED_ERROR(errExpired, "Conectarea a expirat. Generează un cod nou cu /sync în Discord.");
// No answer at all (refused, TLS, time limit, cancelled, connection lost).
QV_FIXED_ERROR(errNoConnection, "Conexiune indisponibilă; reîncerc automat.");
QV_FIXED_ERROR(errReplyTooLarge, "Răspuns prea mare.");
// Any other failed status without a usable error text; the text carries the code.
QV_FIXED_ERROR(errServerUnavailable, "Server indisponibil; reîncerc automat.");

inline constexpr std::chrono::seconds kSiteTimeLimit{20};
// Replies are read up to this many bytes; one more means "too large".
inline constexpr std::size_t kReplyCap = 8u << 20;

// The site's trust: the pinned root of a local build, else the system's roots.
httpTrust siteTrust();

// A client for the site: 20 seconds per request, redirects never followed.
// Callers that need another limit set it on the client.
httpClient cloudClient();

namespace detail {
using replyDecoder = std::function<result<void>(std::string_view body)>;
[[nodiscard]] result<void> requestJSONEncoded(std::stop_token ctx, httpClient& http, std::string_view method,
                                        const std::string& url, std::string_view token,
                                        std::optional<std::string> body, const replyDecoder& decode);
}  // namespace detail

// One request: body encoded as JSON when given (nullptr: none), the reply
// decoded into target when given. An empty token sends no Authorization.
template <typename Body = std::nullptr_t, typename Target = std::nullptr_t>
[[nodiscard]] result<void> requestJSON(std::stop_token ctx, httpClient& http, std::string_view method,
                                 const std::string& url, std::string_view token, const Body& body = nullptr,
                                 Target* target = nullptr) {
  std::optional<std::string> encoded;
  if constexpr (!std::is_same_v<Body, std::nullptr_t>) {
    auto text = encodeJson(body);
    if (!text) return fail(text.error());
    encoded = std::move(*text);
  }
  detail::replyDecoder decode;
  if constexpr (!std::is_same_v<Target, std::nullptr_t>) {
    if (target != nullptr) decode = [target](std::string_view reply) { return decodeJson(reply, *target); };
  }
  return detail::requestJSONEncoded(std::move(ctx), http, method, url, token, std::move(encoded), decode);
}

}  // namespace qv
