// A sync pass, from the League client on. This build finds the client and
// stops there: reading the match history and uploading games come with the
// League client access.
#include "sync/engine.h"

namespace qv {

namespace {

QV_FIXED_ERROR(errMatchSyncMissing, "Sincronizarea meciurilor nu este disponibilă în această versiune.");

}  // namespace

Status engine::leaguePass() {
  auto client = discover ? discover() : noLeagueDiscovery();
  if (!client) {
    report(kWaitingForLeagueText);
    return {};
  }
  client->ctx = ctx;
  if (client->http) client->http->closeIdle();
  return fail(errMatchSyncMissing);
}

}  // namespace qv
