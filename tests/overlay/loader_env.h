// A loader pointed at the site simulator, with the program's site client and
// no live game (nothing listens on port 1).
#pragma once

#include <chrono>
#include <string>

#include "overlay/overlay_data.h"
#include "site/site_client.h"

namespace qv::test {

inline overlayLoader siteOnlyLoader(const std::string& siteUrl) {
  httpClient cloud = cloudClient();
  cloud.setTimeLimit(std::chrono::seconds(8));
  overlayLoader l(siteUrl, std::move(cloud), httpClient(httpTrust::systemRoots(), std::chrono::seconds(3)));
  l.LiveEndpoint = "https://127.0.0.1:1/liveclientdata/allgamedata";
  return l;
}

}  // namespace qv::test
