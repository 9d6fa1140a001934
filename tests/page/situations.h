// The situations the page is tested in: the UI state, the account, the
// overlay content and the Random line of one moment of the program.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "overlay/overlay_data.h"
#include "ui/ui_state.h"
#include "sync/state.h"
#include "sync/sync_journal.h"

namespace qv::test {

struct situation {
  std::string Name;
  std::string About;
  uiState UI;               // tab, buildPlayer, showPair, journalOpen, collapsed, overlay mode, opacity
  bool Connected = false;
  state Account;            // Owner, RiotName, Discord as the dashboard takes them
  std::string Status;
  bool Loaded = true;       // the content belongs to the request (else: the loading placeholder)
  overlayContent Content;   // Key is filled in from the request
  bool RandomBusy = false;
  std::string RandomMessage;
  std::map<std::string, std::string> ItemNames;
  syncJournal Journal;      // what the worker found and did with each game
};

// Every situation, by name.
std::vector<situation> situations();
std::optional<situation> findSituation(const std::string& name);

}  // namespace qv::test
