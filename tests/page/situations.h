// The situations the page is tested in: the UI state, the account, the
// overlay content and the Random line of one moment of the program.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "lobby/lobby_task.h"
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
  // The lobby helper reads the League client (none is found) and shows what
  // it found; otherwise it never reads, and the championship is shown alone.
  bool LobbyRead = false;
  // A lobby the helper found in the client, as its task would publish it:
  // the state's "lobby" is the program's words for this view.
  std::optional<lobbyView> Lobby;
};

// Every situation, by name.
std::vector<situation> situations();
std::optional<situation> findSituation(const std::string& name);

}  // namespace qv::test
