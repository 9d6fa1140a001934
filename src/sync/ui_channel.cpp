/*
 * Hands the worker's status, dashboard, journal view and site token to other threads. One mutex
 * guards these fields; setters that change what is shown also raise changes_ and post
 * msgDashboard, and readers get copies.
 */
#include "sync/ui_channel.h"

namespace qv {

void uiChannel::setStatus(std::string text) {
  {
    std::lock_guard lock(dashboardMutex_);
    statusText_ = std::move(text);
    changes_.fetch_add(1, std::memory_order_release);
  }
  // Posted after the lock is released, so a receiver that reads at once does not wait on this
  // call.
  poster_.post(msgDashboard);
}

void uiChannel::updateDashboard(bool connected, const state& s) {
  // The first field falls back to the owner's roster name while RiotName is empty.
  dashboard next{s.RiotName.empty() ? s.Owner : s.RiotName, s.Owner, s.Discord, connected};
  {
    std::lock_guard lock(dashboardMutex_);
    dashboard_ = std::move(next);
    changes_.fetch_add(1, std::memory_order_release);
  }
  poster_.post(msgDashboard);
}

// Raises no change count and posts nothing, as the snapshot does not carry the token.
void uiChannel::setSiteToken(std::string token) {
  std::lock_guard lock(dashboardMutex_);
  siteToken_ = std::move(token);
}

std::string uiChannel::siteToken() const {
  std::lock_guard lock(dashboardMutex_);
  return siteToken_;
}

const sharedJournalView& emptyJournalView() {
  static const sharedJournalView empty = std::make_shared<const journalView>();
  return empty;
}

void uiChannel::setJournal(const syncJournal& journal) {
  // Built before locking, since viewOf copies up to 50 entries.
  auto view = std::make_shared<const journalView>(viewOf(journal));
  {
    std::lock_guard lock(dashboardMutex_);
    journal_ = std::move(view);
    changes_.fetch_add(1, std::memory_order_release);
  }
  poster_.post(msgDashboard);
}

sharedJournalView uiChannel::journal() const {
  std::lock_guard lock(dashboardMutex_);
  return journal_;
}

std::string uiChannel::statusText() const {
  std::lock_guard lock(dashboardMutex_);
  return statusText_;
}

dashboard uiChannel::currentDashboard() const {
  std::lock_guard lock(dashboardMutex_);
  return dashboard_;
}

uiSnapshot uiChannel::snapshot() const {
  // One lock for all three, so they belong to the same moment; separate getters could straddle an
  // update.
  std::lock_guard lock(dashboardMutex_);
  return {statusText_, dashboard_, journal_};
}

}  // namespace qv
