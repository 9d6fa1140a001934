// The League client's local HTTPS interface, as the sync pass reaches it.
// Finding the client (its lockfile) and reading from it live beside this file.
#pragma once

#include <functional>
#include <memory>
#include <stop_token>
#include <string>

#include "base/error.h"
#include "base/http.h"

namespace qv {

QV_FIXED_ERROR(errLeagueClosed, "League of Legends nu este deschis.");

struct leagueClient {
  std::stop_token ctx;                // bound to every request
  std::shared_ptr<HttpClient> http;   // 10 s, redirects never followed, the League root
  std::string endpoint;               // "https://127.0.0.1:<port>"
  std::string password;               // from the lockfile
};

// How the engine finds the running client.
using leagueDiscovery = std::function<Result<leagueClient>()>;

// The discovery of a build that cannot look for the client: never finds one.
Result<leagueClient> noLeagueDiscovery();

}  // namespace qv
