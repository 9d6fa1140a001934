// Pairing: a one-time code from Discord becomes the long-lived site token,
// stored protected for the current user.
#include <tuple>

#include "base/crypto.h"
#include "base/text.h"
#include "sync/engine.h"
#include "sync/protect.h"
#include "sync/site_replies.h"

namespace qv {

namespace {

struct pairRequest {
  std::string Code;
  static constexpr auto jsonFields() { return std::tuple{jsonField("code", &pairRequest::Code)}; }
};

}  // namespace

result<void> engine::pair(const std::string& code) {
  pairReply reply;
  // No token: the code is the credential here.
  if (auto got = requestJSON(ctx, http, "POST", endpoint + "/api/sync/pair", "", pairRequest{code}, &reply); !got) {
    if (got.error().is(errExpired)) return fail(errPairCode);
    return got;
  }
  if (reply.Token.size() != kTokenSize) return fail(errPairReply);
  auto blob = protect(reply.Token);
  if (!blob) return fail(errPairProtect);

  ::qv::state previousState = state;
  std::string previousToken = token;

  // A code of another community player starts a new history; the same player
  // (whatever the case, spaces or #tag) keeps done, ignored and pending games.
  if (!state.Owner.empty() && base(reply.Owner) != base(state.Owner)) state = freshState();
  state.Owner = reply.Owner;
  state.Discord = reply.Discord;
  state.RiotName.clear();
  identitySignature.clear();
  token = reply.Token;
  state.ProtectedToken = base64Encode(*blob);

  if (auto saved = persist(); !saved) {
    state = std::move(previousState);
    token = std::move(previousToken);
    return saved;
  }
  configTime = {};
  historyTime = {};
  return {};
}

}  // namespace qv
