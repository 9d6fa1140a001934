// Shared by the tests that run against the site simulator: a scratch folder
// with its own token key, the simulator with clean rules, and a worker that
// can be started, stopped and started again on the same state file.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "support/prerequisite.h"
#include "support/temp_folder.h"
#include "support/site_env.h"
#include "sync/worker.h"
#include "test_keys.h"

namespace qv::test {

// Records the window messages instead of posting them.
class recordingPoster : public uiPoster {
 public:
  void post(unsigned message) override {
    std::lock_guard lock(mutex_);
    posted_.push_back(message);
  }
  int count(unsigned message) const {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (unsigned m : posted_) n += m == message ? 1 : 0;
    return n;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<unsigned> posted_;
};

// One worker task with its own shared values, as the shell would start it.
class workerRun {
 public:
  explicit workerRun(workerSettings settings)
      : thread_([this, settings = std::move(settings)] { worker(settings, shared, quit); }) {}
  ~workerRun() { stop(); }
  workerRun(const workerRun&) = delete;
  workerRun& operator=(const workerRun&) = delete;

  void stop() {
    quit.close();
    if (thread_.joinable()) thread_.join();
  }
  std::string status() const { return shared.ui.statusText(); }
  bool waitStatus(const std::string& text) {
    return waitFor([&] { return status() == text; }, std::chrono::seconds(30));
  }

  recordingPoster poster;
  syncShared shared{poster};
  signal quit;

 private:
  std::thread thread_;  // last: starts once everything above exists
};

// A League discovery that holds the pass until released, counting calls.
class discoveryGate {
 public:
  leagueDiscovery discovery() {
    return [self = shared_] {
      std::unique_lock lock(self->mutex);
      ++self->calls;
      self->changed.notify_all();
      self->changed.wait(lock, [&] { return self->open; });
      return result<leagueClient>(fail(errLeagueClosed));
    };
  }
  void release() {
    std::lock_guard lock(shared_->mutex);
    shared_->open = true;
    shared_->changed.notify_all();
  }
  int calls() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->calls;
  }

 private:
  struct gateState {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    int calls = 0;
  };
  std::shared_ptr<gateState> shared_ = std::make_shared<gateState>();
};

class SiteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    found_ = findSiteSim();
    QV_NEEDS(found_, "the site simulator");
    ASSERT_TRUE(found_->rules("[]"));
  }
  void TearDown() override {
    if (found_) (void)found_->rules("[]");
  }
  const siteSim& site() const { return *found_; }

  // Seeds one account with its code; codes are single-use, so each test
  // names its own.
  void seedAccount(const std::string& code, const std::string& token, const std::string& owner,
                   const std::string& gameName = "") {
    seedAccounts({{code, token, owner, gameName}});
  }
  struct seededAccount {
    std::string Code, Token, Owner, GameName;
  };
  void seedAccounts(const std::vector<seededAccount>& accounts) {
    std::string codes, list;
    for (const auto& a : accounts) {
      if (!codes.empty()) codes += ",";
      if (!list.empty()) list += ",";
      codes += "\"" + a.Code + "\":\"" + a.Token + "\"";
      list += "\"" + a.Token + "\":{\"summoner_name\":\"" + a.Owner + "\",\"discord_username\":\"" + a.Owner +
              ".discord\",\"game_name\":\"" + a.GameName + "\"}";
    }
    ASSERT_TRUE(site().seed(R"({"players":["Ana","Bogdan#EUNE","Cezar"],"aliases":{"Ani":"Ana"},"accounts":{)" +
                            list + "},\"codes\":{" + codes + "}}"));
  }

  tempFolder dir;
  privateKeyFolder keys{dir};
  std::string statePath = dir.file("Tessomardel/state.json");

 private:
  std::optional<siteSim> found_;
};

}  // namespace qv::test
