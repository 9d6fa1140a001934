/*
 * Talks to the League client over its HTTP interface: each operation builds a path or JSON body,
 * sends it through leagueClient and turns the answer into a result. Failures to get an answer pass
 * through lobbyTransportError, while refused posts carry the client's own words from
 * clientMessage. lobbyNameFor and newLobbyPassword make values fit for createLobby, and
 * lookupSummoner finds the numeric ids that invite takes. Nothing is remembered between calls, so
 * the current lobby has to be read with readLobby.
 */
#include "lobby/lobby_client.h"

#include "base/crypto.h"
#include "base/log.h"
#include "base/text.h"
#include "base/url.h"

namespace qv {

namespace {

// The create request, field for field as the client's own lobby form sends
// it for a 5v5 custom game on Summoner's Rift, open to spectators.
struct lobbyMutators {
  std::int64_t ID = 1;
  static constexpr auto jsonFields() { return std::tuple{jsonField("id", &lobbyMutators::ID)}; }
};
// The member defaults are the request itself. The quoted keys are what the client reads, so
// members may be renamed freely but the keys may not.
struct lobbyConfiguration {
  std::string GameMode = "CLASSIC";
  std::string GameMutator;
  std::string GameServerRegion;
  std::int64_t MapID = 11;
  lobbyMutators Mutators;
  std::string SpectatorPolicy = "AllAllowed";
  std::int64_t TeamSize = 5;
  static constexpr auto jsonFields() {
    return std::tuple{jsonField("gameMode", &lobbyConfiguration::GameMode),
                      jsonField("gameMutator", &lobbyConfiguration::GameMutator),
                      jsonField("gameServerRegion", &lobbyConfiguration::GameServerRegion),
                      jsonField("mapId", &lobbyConfiguration::MapID),
                      jsonField("mutators", &lobbyConfiguration::Mutators),
                      jsonField("spectatorPolicy", &lobbyConfiguration::SpectatorPolicy),
                      jsonField("teamSize", &lobbyConfiguration::TeamSize)};
  }
};
struct customGameLobby {
  lobbyConfiguration Configuration;
  std::string LobbyName;
  std::string LobbyPassword;
  static constexpr auto jsonFields() {
    return std::tuple{jsonField("configuration", &customGameLobby::Configuration),
                      jsonField("lobbyName", &customGameLobby::LobbyName),
                      jsonField("lobbyPassword", &customGameLobby::LobbyPassword)};
  }
};
// The outermost object. Only the lobby's name and password are filled in per call; everything else
// goes out with its default.
struct createRequest {
  customGameLobby Lobby;
  bool Custom = true;
  static constexpr auto jsonFields() {
    return std::tuple{jsonField("customGameLobby", &createRequest::Lobby), jsonField("isCustom", &createRequest::Custom)};
  }
};

// One array element per invited player.
struct inviteEntry {
  std::int64_t ToSummonerID = 0;
  static constexpr auto jsonFields() { return std::tuple{jsonField("toSummonerId", &inviteEntry::ToSummonerID)}; }
};

// Held as raw JSON so that clientMessage can check the type itself and fall back when the message
// is not text.
struct refusalReply {
  jsonValue Message;
  static constexpr auto jsonFields() { return std::tuple{jsonField("message", &refusalReply::Message)}; }
};

// Any 2xx counts, so an answer without content (204) is a success and a redirect (300) is not.
bool succeeded(const leagueReply& reply) { return reply.Status >= 200 && reply.Status < 300; }

}  // namespace

std::string lobbyMember::name() const {
  // "Ana" with tag "RO1" gives "Ana#RO1". A tag without a game name is ignored, and SummonerName
  // serves only when the game name is empty.
  if (!GameName.empty()) return TagLine.empty() ? GameName : GameName + "#" + TagLine;
  return SummonerName;
}

result<lobbyReply> decodeLobby(std::string_view body) {
  lobbyReply reply;
  if (auto decoded = decodeJson(body, reply); !decoded) {
    // The sentence is for the user; the decoder's own text travels separately as the detail.
    return fail(error(errLobbyAnswer, "Clientul League a trimis un lobby ilizibil.")
                    .withDetail(decoded.error().text()));
  }
  return reply;
}

std::string clientMessage(const leagueReply& reply) {
  refusalReply refusal;
  std::string message;
  // The type is checked before get_ref, which throws when the value is not a string.
  if (decodeJson(reply.Body, refusal) && refusal.Message.is_string()) {
    message = std::string(trimSpace(refusal.Message.get_ref<const std::string&>()));
  }
  // Covers an unreadable body, a missing or non-text message and one of blanks only; a 500 then
  // reads "răspuns 500".
  if (message.empty()) return stringPrintf("răspuns %d", reply.Status);
  // The wording comes from another program, so it is repaired, escaped and capped before it enters
  // an error text.
  return escapeLogText(sanitizeUtf8(message), kClientMessageCap);
}

std::string lobbyNameFor(std::string_view championshipName) {
  const std::string clean = sanitizeUtf8(trimSpace(championshipName));
  // The client refuses a create whose name is longer than its lobby form
  // takes, and that limit is not published for every client version; 32
  // bytes holds a championship's name and number and stays short of any
  // form's field. Bytes rather than characters, so that a name full of
  // diacritics (two bytes each) stays inside too; the cut falls between two
  // characters, never inside one.
  std::string name;
  // The loop header has no step because decodeUtf8 moves pos past one character. With a limit of
  // 32, a two-byte character starting at byte 31 would end at 33, so the name stops at 31 bytes.
  for (std::size_t pos = 0; pos < clean.size();) {
    const std::size_t start = pos;
    (void)decodeUtf8(clean, pos);
    if (pos > kLobbyNameLimit) break;
    name.append(clean, start, pos - start);
  }
  // The cut can leave a blank at the end, hence the second trim. A name with nothing left gets the
  // fixed one.
  name = std::string(trimSpace(name));
  return name.empty() ? "Quarvelin" : name;
}

result<std::string> newLobbyPassword() {
  static constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  // Bytes at or above 248 (4 x 62) are drawn again, so every character is
  // equally likely.
  static constexpr unsigned kLimit = 248;
  std::string password;
  while (password.size() < kLobbyPasswordLength) {
    auto bytes = randomBytes(16);
    // A failed draw ends the call with the error; a partly filled password is never returned.
    if (!bytes) return fail(bytes.error());
    for (unsigned char b : *bytes) {
      // Without the limit, bytes 248 to 255 would map to A to H again and give those letters five
      // source bytes where the others have four. The second test drops the unused rest of the last
      // batch.
      if (b >= kLimit || password.size() == kLobbyPasswordLength) continue;
      // 62 wraps to 'A' and 247 % 62 = 61 gives '9', the last character.
      password += kAlphabet[b % kAlphabet.size()];
    }
  }
  return password;
}

std::string createLobbyBody(std::string_view lobbyName, std::string_view password) {
  createRequest request;
  request.Lobby.LobbyName = std::string(lobbyName);
  request.Lobby.LobbyPassword = std::string(password);
  return encodeJson(request).value_or("");
}

// "Ana Pop#RO1" first becomes "Ana+Pop%23RO1" and leaves as "Ana%20Pop%23RO1".
std::string summonerLookupPath(std::string_view riotId) {
  // Percent escapes throughout ('#' is %23); a space as %20 rather than the
  // form encoding's '+', which not every server reads as a space. A '+' of
  // the name itself is escaped (%2B), so every '+' here was a space.
  std::string value = escapeQueryValue(riotId);
  std::string out;
  for (char c : value) {
    if (c == '+') {
      out += "%20";
    } else {
      out += c;
    }
  }
  return "/lol-summoner/v1/summoners?name=" + out;
}

std::string joinTeamPath(int team) {
  // The empty path marks an invalid team, and joinTeam relies on it to stop before sending
  // anything.
  if (team != 1 && team != 2) return {};
  return team == 1 ? "/lol-lobby/v2/lobby/team/TEAM1" : "/lol-lobby/v2/lobby/team/TEAM2";
}

// An unreachable client and a closed one become the same "no client" error. A certificate failure
// stays distinct, and other errors pass through unchanged.
error lobbyTransportError(const error& err) {
  if (err.is(errLeagueCertificate)) return err;
  if (err.is(errLeagueUnreachable) || err.is(errLeagueClosed)) return error(errLobbyNoClient);
  return err;
}

// Has three outcomes: a lobby, a success holding nothing when the player is in no lobby, and an
// error. Callers must test the inner optional as well as the result.
result<std::optional<lobbyReply>> readLobby(const leagueClient& client) {
  auto body = client.getBody("/lol-lobby/v2/lobby");
  if (!body) {
    // Must come before the general HTTP test, which would otherwise report the ordinary "no lobby"
    // answer as a failure.
    if (isLcuHTTPError(body.error(), 404)) return std::optional<lobbyReply>{};
    if (body.error().is(errLcuHTTP)) {
      return fail(error(errLobbyAnswer, stringPrintf("Clientul League nu arată lobby-ul (%d).", body.error().code()),
                        body.error().code()));
    }
    return fail(lobbyTransportError(body.error()));
  }
  auto reply = decodeLobby(*body);
  if (!reply) return fail(reply.error());
  return std::optional<lobbyReply>(std::move(*reply));
}

// The body of a successful answer is not decoded; success says only that the client accepted the
// request.
result<void> createLobby(const leagueClient& client, std::string_view name, std::string_view password) {
  auto reply = client.postJson("/lol-lobby/v2/lobby", createLobbyBody(name, password));
  if (!reply) return fail(lobbyTransportError(reply.error()));
  if (!succeeded(*reply)) {
    // The HTTP status is kept as the error's code, so callers can tell refusals apart without
    // parsing the text.
    return fail(error(errLobbyRefused, "Clientul League nu a creat lobby-ul: " + clientMessage(*reply),
                      reply->Status));
  }
  return {};
}

result<summonerFound> lookupSummoner(const leagueClient& client, std::string_view riotId) {
  // For messages only. The lookup uses the untouched riotId, since log escaping or the cap could
  // change whom it finds.
  const std::string shown = escapeLogText(sanitizeUtf8(riotId), kClientMessageCap);
  summonerFound found;
  auto body = client.getBody(summonerLookupPath(riotId));
  if (!body) {
    // Here 404 means that the player does not exist, which gets its own error; other HTTP failures
    // say only that the search did not work.
    if (isLcuHTTPError(body.error(), 404)) {
      return fail(error(errLobbyPlayerMissing, "Nu am găsit jucătorul " + shown + "."));
    }
    if (body.error().is(errLcuHTTP)) {
      return fail(error(errLobbyAnswer,
                        stringPrintf("Nu am putut căuta jucătorul %s (%d).", shown.c_str(), body.error().code()),
                        body.error().code()));
    }
    return fail(lobbyTransportError(body.error()));
  }
  // Readable JSON is not enough: an id of 0 counts as missing, because invite could not use it.
  // The detail records which of the two checks failed.
  if (auto decoded = decodeJson(*body, found); !decoded || found.SummonerID == 0) {
    return fail(error(errLobbyAnswer, "Nu am putut căuta jucătorul " + shown + ".")
                    .withDetail(decoded ? "no summonerId" : decoded.error().text()));
  }
  return found;
}

// Sends all ids in one request, in the order given and with duplicates kept, so the client's
// answer covers the whole group.
result<void> invite(const leagueClient& client, std::span<const std::int64_t> summonerIds) {
  std::vector<inviteEntry> entries;
  for (std::int64_t id : summonerIds) entries.push_back({id});
  auto body = encodeJson(entries);
  if (!body) return fail(body.error());
  auto reply = client.postJson("/lol-lobby/v2/lobby/invitations", *body);
  if (!reply) return fail(lobbyTransportError(reply.error()));
  if (!succeeded(*reply)) {
    return fail(error(errLobbyInviteRefused, "Clientul League nu a trimis invitațiile: " + clientMessage(*reply),
                      reply->Status));
  }
  return {};
}

result<void> joinTeam(const leagueClient& client, int team) {
  const std::string path = joinTeamPath(team);
  // Checked locally, so a wrong number costs no request.
  if (path.empty()) return fail(error(errLobbyAnswer, "Echipa poate fi doar 1 (albastră) sau 2 (roșie)."));
  // The path already names the team, so the body stays empty.
  auto reply = client.postJson(path, "");
  if (!reply) return fail(lobbyTransportError(reply.error()));
  if (!succeeded(*reply)) {
    // Other numbers have returned above, so anything but 2 is team 1 here.
    const char* side = team == 2 ? "roșie" : "albastră";
    return fail(error(errLobbyTeamRefused,
                      stringPrintf("Clientul League nu te-a mutat în echipa %s: %s", side, clientMessage(*reply).c_str()),
                      reply->Status));
  }
  return {};
}

}  // namespace qv
