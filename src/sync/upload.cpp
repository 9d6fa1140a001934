// Sending one normalized game to the site; only a clear verdict marks it done.
#include <tuple>
#include <vector>

#include "sync/engine.h"
#include "sync/site_replies.h"

namespace qv {

namespace {

struct uploadRequest {
  std::vector<Match> Matches;
  static constexpr auto jsonFields() { return std::tuple{jsonField("matches", &uploadRequest::Matches)}; }
};

}  // namespace

result<std::string> uploadVerdict(const uploadReply& reply, const std::string& id) {
  if (!reply.OK) return fail(errUploadUnconfirmed);
  std::string verdict;  // the last entry for this game wins
  for (const auto& entry : reply.Results) {
    if (entry.GameID == id) verdict = entry.Status;
  }
  if (verdict != "added" && verdict != "updated" && verdict != "existing") return fail(errUploadVerdict);
  return verdict;
}

result<void> engine::upload(const Match& match) {
  uploadReply reply;
  const uploadRequest body{{match}};
  if (auto sent = requestJSON(ctx, http, "POST", endpoint + "/api/sync", token, body, &reply); !sent) return sent;
  auto verdict = uploadVerdict(reply, match.ID);
  if (!verdict) return fail(verdict.error());

  // The first verdict the site gave for a game is the one kept.
  state.Receipts.try_emplace(match.ID, *verdict);
  const timePoint at = now();
  state.Done[match.ID] = unixSeconds(at);
  state.Pending.erase(match.ID);
  state.Total = static_cast<std::int64_t>(state.Receipts.size());
  state.LastSync = formatDayMonthYearTime(at);
  return persist();
}

}  // namespace qv
