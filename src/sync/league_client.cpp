#include "sync/league_client.h"

namespace qv {

Result<leagueClient> noLeagueDiscovery() { return fail(errLeagueClosed); }

}  // namespace qv
