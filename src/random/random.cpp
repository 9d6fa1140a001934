#include "random/random.h"

#include <algorithm>
#include <string_view>

#include "base/crypto.h"
#include "base/files.h"
#include "base/guard.h"
#include "base/window_messages.h"
#include "site/site_client.h"

namespace qv {

namespace {

// 32 lower-case hexadecimal digits, as openRequest writes them. (A plain
// loop: a regular expression engine would bring C++'s whole locale machinery
// into the program for this one check.)
bool validRequestId(std::string_view id) {
  return id.size() == 32 &&
         std::all_of(id.begin(), id.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

struct randomBody {
  std::string RequestID;
  static constexpr auto jsonFields() { return std::tuple{jsonField("request_id", &randomBody::RequestID)}; }
};

// Makes a new open request for this account and writes it durably.
result<pendingRandom> openRequest(const std::string& account, const std::string& path) {
  auto bytes = randomBytes(16);
  if (!bytes) return fail(bytes.error());
  pendingRandom p{hexLower(*bytes), account};
  auto text = encodeJson(p);
  if (!text) return fail(text.error());
  if (const std::string folder = parentPath(path); !folder.empty()) {
    if (auto made = createPrivateDirs(folder); !made) return fail(made.error());
  }
  if (auto written = writeFileAtomic(path, *text); !written) return fail(written.error());
  return p;
}

}  // namespace

randomOutcome sendRandom(std::stop_token ctx, httpClient& client, const std::string& origin,
                         const std::string& token, const std::string& path) {
  randomOutcome out;
  if (token.empty()) {
    out.Err = error(errExpired);
    return out;
  }
  auto account = sha256Hex(token);
  if (!account) {
    out.Err = account.error();
    return out;
  }

  std::optional<pendingRandom> open;
  auto stored = readFile(path);
  if (stored) {
    pendingRandom p;
    if (!decodeJson(*stored, p) || !validRequestId(p.ID)) {
      // Sending another id could make the site act twice for one press.
      out.Err = error(kRandomDamagedText);
      return out;
    }
    if (p.Account == *account) open = std::move(p);
  } else if (!stored.error().is(errFileMissing)) {
    out.Err = stored.error();
    return out;
  }
  if (!open) {
    auto made = openRequest(*account, path);
    if (!made) {
      out.Err = made.error();
      return out;
    }
    open = std::move(*made);
  }

  randomReply reply;
  if (auto sent = requestJSON(ctx, client, "POST", origin + "/api/sync/random", token, randomBody{open->ID}, &reply);
      !sent) {
    out.Err = sent.error();
    return out;
  }
  out.Reply = reply;
  if (!reply.OK) {
    out.Err = error(kRandomIncompleteText);
  } else if (!*reply.OK) {
    // The site refused; its error text is the result. Same id next time.
  } else if (reply.ChampionshipID.empty()) {
    out.Err = error(kRandomIncompleteText);
  } else if (reply.Posted || !reply.Retry) {
    if (auto removed = removeFile(path); !removed && !removed.error().is(errFileMissing)) {
      out.Err = error(kRandomNotClosedText);
    }
  }
  return out;
}

std::string randomResultLine(const randomOutcome& outcome) {
  if (outcome.Err) {
    return outcome.Err->is(errExpired) ? kRandomReconnectLine : kRandomUnconfirmedLine;
  }
  if (outcome.Reply.Posted) {
    return "Campionat #" + outcome.Reply.ChampionshipID + " creat. Echipele sunt în canalul Discord configurat.";
  }
  return outcome.Reply.Error;
}

randomTeams::~randomTeams() {
  // Ends a request in flight rather than waiting out its time limit.
  task_.request_stop();
  join();
}

bool randomTeams::start(std::string token) {
  {
    std::lock_guard lock(randomMutex_);
    if (randomBusy_) return false;
    randomBusy_ = true;
    randomMessage_ = kRandomWorkingText;
    changes_.fetch_add(1, std::memory_order_release);
  }
  // The previous task has chosen its line already; only its last steps remain.
  if (task_.joinable()) task_.join();
  task_ = std::jthread([this, token = std::move(token)](std::stop_token stop) {
    guarded("Random task", [&] { run(std::move(stop), token); });
  });
  return true;
}

void randomTeams::run(std::stop_token stop, const std::string& token) {
  // Quitting the program aborts the request in flight (the closing thread
  // stops it; no thread waits for the close).
  std::stop_source cancel;
  std::stop_callback cancelOnQuit(quitSignal_.closedToken(), [&cancel] { cancel.request_stop(); });
  std::stop_callback forward(stop, [&cancel] { cancel.request_stop(); });

  randomOutcome outcome;
  std::optional<httpClient> client;
  const bool finished = guarded("Random request", [&] {
    if (request_) {
      outcome = request_(cancel.get_token(), token);
      return;
    }
    client.emplace(cloudClient());
    outcome = sendRandom(cancel.get_token(), *client, settings_.siteOrigin, token,
                         joinPath(settings_.dataFolder, kRandomFileName));
  });
  // A request that failed on the way still ends the busy state, with the
  // line of an unconfirmed request: the same id goes out on the next press.
  if (!finished) outcome.Err = error(errRandomFailed);
  const std::string line = randomResultLine(outcome);
  {
    std::lock_guard lock(randomMutex_);
    randomBusy_ = false;
    randomMessage_ = line;
    changes_.fetch_add(1, std::memory_order_release);
  }
  poster_.post(msgRandomDone);
  if (client) client->closeIdle();
  cancel.request_stop();
}

std::pair<bool, std::string> randomTeams::randomSnapshot() const {
  std::lock_guard lock(randomMutex_);
  return {randomBusy_, randomMessage_};
}

void randomTeams::dismiss() {
  std::lock_guard lock(randomMutex_);
  if (randomBusy_ || randomMessage_.empty()) return;
  randomMessage_.clear();
  changes_.fetch_add(1, std::memory_order_release);
}

void randomTeams::join() {
  if (task_.joinable()) task_.join();
}

randomStart startRandom(randomTeams& random, bool connected, std::string token) {
  if (!connected) return randomStart::needsPairing;
  return random.start(std::move(token)) ? randomStart::started : randomStart::alreadyBusy;
}

}  // namespace qv
