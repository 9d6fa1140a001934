/*
 * Builds the named page states that tests can show, each a full set of what the page is given:
 * content, account, journal, lobby and interface settings. The helpers make the shared data,
 * base() joins it into a paired and loaded state on one tab, and situations() changes in each copy
 * just what its case is about. findSituation() picks one by name. The helpers return new values at
 * each call, so changing one situation does not reach another. Times are fixed numbers, so every
 * run gives the same data.
 */
#include "page/situations.h"

#include "lobby/lobby_client.h"

#include "random/random.h"

namespace qv::test {

namespace {

using namespace std::chrono_literals;

// One fixed load time for all situations; reading the real clock here would make each run's
// content different.
const wallTime kLoadedAt = wallTime{} + 1'760'000'000s;

// The arguments are positional and easy to swap: both ratings come first, then games and wins of
// the last ten, then games and wins of all time. Recent stays unset, so no row is dropped from a
// board as inactive.
boardPlayer boardRow(const char* name, double r10, double r100, int g10, int w10, int g100, int w100,
                     const char* c10, const char* c100) {
  boardPlayer p;
  p.Name = name;
  p.Rating10 = r10;
  p.Rating100 = r100;
  p.Games10 = g10;
  p.Wins10 = w10;
  p.Games100 = g100;
  p.Wins100 = w100;
  p.Champion10.Name = c10;
  p.Champion100.Name = c100;
  return p;
}

// The rows stand in last-10 order, and the overall order differs: dana leads there with 7.51,
// before ana with 7.40 and bogdan with 7.12. jean has 9 all-time matches, one short of what the
// overall board asks for. Situations that change rows by index rely on this order.
std::vector<boardPlayer> board() {
  return {
      boardRow("bogdan", 8.41, 7.12, 10, 8, 64, 39, "Jinx", "Jinx"),
      boardRow("ana", 7.86, 7.40, 10, 7, 88, 52, "Ahri", "Leona"),
      boardRow("cezar.m", 7.35, 6.95, 10, 6, 45, 24, "Thresh", "Thresh"),
      boardRow("dana", 7.02, 7.51, 10, 6, 120, 71, "Lux", "Lux"),
      boardRow("emil", 6.77, 6.10, 10, 5, 31, 15, "Lee Sin", "Zed"),
      boardRow("flavia", 6.40, 6.62, 10, 5, 57, 29, "Kai'Sa", "Caitlyn"),
      boardRow("gelu", 6.12, 5.80, 10, 4, 22, 9, "Garen", "Garen"),
      boardRow("horia", 5.95, 6.05, 10, 4, 40, 19, "Darius", "Darius"),
      boardRow("ioana", 5.44, 5.20, 10, 3, 12, 5, "Sona", "Sona"),
      boardRow("jean", 5.01, 4.90, 10, 3, 9, 3, "Nasus", "Nasus"),
      boardRow("liviu", 4.73, 5.35, 10, 2, 18, 7, "Yasuo", "Yasuo"),
      boardRow("mara", 4.20, 4.65, 10, 2, 26, 10, "Morgana", "Morgana"),
  };
}

// The same two groups of five as in tenPlayerGame(), so the live situations have a series that
// fits their game. The names differ on purpose from the board in capitals and tags, and one player
// has no rating, so the page also gets a row without a figure.
overlaySeries series() {
  overlaySeries s;
  s.ID = "42";
  s.Name = "Seara de vineri";
  s.Status = "active";
  s.Score1 = 1;
  s.Score2 = 0;
  s.Teams = {{1, {{"ana", 7.62}, {"Bogdan#EUNE", 7.80}, {"Cezar", 6.95}, {"Dana", 7.31}, {"Emil", 6.40}}},
             {2, {{"Flavia", 6.62}, {"Gelu", 5.80}, {"Horia", 6.05}, {"Ioana", std::nullopt}, {"Jean", 4.90}}}};
  return s;
}

livePlayer livePlayerOf(const char* riot, const char* champion, const char* team, int k, int d, int a, int cs,
                        std::vector<std::int64_t> items) {
  livePlayer p;
  p.RiotName = riot;
  p.RiotID = std::string(riot) + "#EUNE";
  // The summoner name carries the tag too, so code that shows it must cut it off.
  p.Name = p.RiotID;
  p.Champion = champion;
  std::string raw;
  for (char c : std::string(champion)) {
    // Keeps ASCII letters only, as the game's internal names have no spaces or punctuation: Kai'Sa
    // becomes KaiSa and Lee Sin becomes LeeSin.
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) raw += c;
  }
  p.RawChampion = "game_character_displayname_" + raw;
  p.Team = team;
  p.Level = 11;
  p.Scores = {k, d, a, cs};
  // Items carry only their id and an empty name, so their text has to come from the catalogue in
  // itemNames().
  for (auto id : items) p.Items.push_back({id, ""});
  return p;
}

// Long enough and with enough kills for estimates: 21 for ORDER and 13 for CHAOS. The first
// player, for example, took part in 6 + 7 = 13 of her team's 21 kills, about 62 percent.
liveGame tenPlayerGame() {
  liveGame g;
  g.Data.Time = 1394.6;
  g.Data.Mode = "CLASSIC";
  // Must equal the riot id that livePlayerOf() gives the first player, or the game would have no
  // active player by id.
  g.Active.RiotID = "Ana#EUNE";
  g.Players = {
      livePlayerOf("Ana", "Ahri", "ORDER", 6, 2, 7, 182, {3089, 3020, 4645, 3135, 1058, 0}),
      livePlayerOf("Bogdan", "Jinx", "ORDER", 8, 3, 4, 214, {3031, 3006, 3094, 1038}),
      livePlayerOf("Cezar", "Thresh", "ORDER", 0, 4, 13, 38, {3190, 3117, 3050}),
      livePlayerOf("Dana", "Lee Sin", "ORDER", 4, 5, 6, 141, {6692, 3047, 3071}),
      livePlayerOf("Emil", "Garen", "ORDER", 3, 3, 2, 166, {3078, 3047, 3065}),
      livePlayerOf("Flavia", "Kai'Sa", "CHAOS", 5, 6, 3, 190, {3124, 3006, 3115}),
      livePlayerOf("Gelu", "Zed", "CHAOS", 4, 5, 2, 171, {6692, 3158, 3142}),
      livePlayerOf("Horia", "Darius", "CHAOS", 2, 4, 4, 158, {6632, 3047, 3053}),
      livePlayerOf("Ioana", "Lux", "CHAOS", 1, 3, 8, 120, {6655, 3020, 3165}),
      livePlayerOf("Jean", "Leona", "CHAOS", 1, 4, 7, 30, {3190, 3109, 3111}),
  };
  return g;
}

// The champion is the one the active player of tenPlayerGame() has, written as its key. The builds
// hold six, five and four items, so the page also gets rows that are not full.
buildRecommendations recommendations() {
  buildRecommendations r;
  r.OK = true;
  r.Champion = "ahri";
  r.Sample = 37;
  r.Wins = 22;
  r.Builds = {{{6655, 3020, 4645, 3089, 3135, 3157}, 9, 7, "dana"},
              {{3152, 3020, 4645, 3089, 3102}, 6, 4, "ana"},
              {{6653, 3020, 3089, 3157}, 4, 3, "flavia"}};
  return r;
}

// Timestamps are milliseconds in text form, one day apart: 1760003000000 less 1759916600000 is
// 86,400,000. The last row has none, so the page must manage without a date.
std::vector<historyBuild> history() {
  std::vector<historyBuild> list;
  const struct {
    const char* id;
    const char* champion;
    int win, k, d, a;
    double rating;
    std::vector<std::int64_t> items;
    const char* ts;
  } rows[] = {
      {"EUN1_3501", "Jinx", 1, 11, 3, 7, 8.74, {3031, 3006, 3094, 3036, 3072, 3046}, "1760003000000"},
      {"EUN1_3496", "Caitlyn", 0, 4, 6, 5, 5.12, {6671, 3006, 3094, 3036}, "1759916600000"},
      {"EUN1_3490", "Lee Sin", 1, 7, 2, 12, 7.95, {6692, 3047, 3071, 3053}, "1759830200000"},
      {"EUN1_3483", "Jinx", 1, 9, 4, 6, 7.40, {3031, 3006, 3094, 3036, 3072}, ""},
  };
  for (const auto& r : rows) {
    historyBuild b;
    b.ID = r.id;
    b.Champion = r.champion;
    b.Win = r.win;
    b.Kills = r.k;
    b.Deaths = r.d;
    b.Assists = r.a;
    b.Rating = r.rating;
    // Copied element by element, because the row's list and the build's list are declared with
    // different types.
    b.Items.assign(r.items.begin(), r.items.end());
    b.Timestamp = r.ts;
    b.Duration = 31.5;
    list.push_back(b);
  }
  return list;
}

// Keyed by the id as text while items hold it as a number, so a look-up has to convert. Every item
// in the game, the recommendations and the history is listed here apart from id 0; a new id in
// those needs a name here too, unless a missing text is the point.
std::map<std::string, std::string> itemNames() {
  return {{"1038", "B. F. Sword"},        {"1058", "Needlessly Large Rod"}, {"3006", "Berserker's Greaves"},
          {"3020", "Sorcerer's Shoes"},   {"3031", "Infinity Edge"},         {"3036", "Lord Dominik's Regards"},
          {"3046", "Phantom Dancer"},     {"3047", "Plated Steelcaps"},      {"3050", "Zeke's Convergence"},
          {"3053", "Sterak's Gage"},      {"3065", "Spirit Visage"},         {"3071", "Black Cleaver"},
          {"3072", "Bloodthirster"},      {"3078", "Trinity Force"},         {"3089", "Rabadon's Deathcap"},
          {"3094", "Rapid Firecannon"},   {"3102", "Banshee's Veil"},        {"3109", "Knight's Vow"},
          {"3111", "Mercury's Treads"},   {"3115", "Nashor's Tooth"},        {"3117", "Mobility Boots"},
          {"3124", "Guinsoo's Rageblade"}, {"3135", "Void Staff"},           {"3142", "Youmuu's Ghostblade"},
          {"3152", "Hextech Rocketbelt"}, {"3157", "Zhonya's Hourglass"},    {"3158", "Ionian Boots of Lucidity"},
          {"3165", "Morellonomicon"},     {"3190", "Locket of the Iron Solari"}, {"4645", "Shadowflame"},
          {"6632", "Divine Sunderer"},    {"6653", "Liandry's Torment"},     {"6655", "Luden's Companion"},
          {"6671", "Galeforce"},          {"6692", "Eclipse"}};
}

// Seven games: sent, set aside and waiting, newest first, one not read yet.
syncJournal journal() {
  // Fills one entry; its record time is set 2,400 seconds, or 40 minutes, after the game was
  // played.
  const auto game = [](const char* id, std::string_view outcome, const char* reason, const char* champion, bool win,
                       std::int64_t played) {
    journalEntry e;
    e.GameID = id;
    // A string_view does not turn into a string by itself, so the conversion is written out.
    e.Outcome = std::string(outcome);
    e.Reason = reason;
    e.Champion = champion;
    e.Win = win;
    e.PlayedAt = played;
    e.At = played + 2400;
    return e;
  };
  syncJournal j;
  // The order is that of the game ids, from high to low. The entry not read yet has no champion
  // and a played time of 0, so sorting by time would move it to the end. The journal-full
  // situation counts on there being exactly seven.
  j.Games = {
      game("7411002", kOutcomeWaiting, kLiveGameText, "Ahri", false, 1'760'004'000),
      game("7410876", kOutcomeUploaded, "", "Jinx", true, 1'760'000'400),
      game("7410533", kOutcomeIgnored, "Nu e joc al comunității: 3 jucători din afara listei (Zed#EUW, Mara, Tibi).",
           "Lux", false, 1'759'990'000),
      game("7410400", kOutcomeUploaded, "", "Thresh", true, 1'759'980'000),
      game("7410399", kOutcomeIgnored, "Nu e joc personalizat (mod CLASSIC, coadă 420).", "Lee Sin", true,
           1'759'970'000),
      game("7410120", kOutcomeWaiting, kGameNotFoundText, "", false, 0),
      game("7409987", kOutcomeUploaded, "", "Kai'Sa", false, 1'759'900'000),
  };
  return j;
}

// The owner is the name in the board and in the series, the riot name is the one in the game, so
// the user's own row can be found in all three.
state account() {
  state s;
  s.Owner = "ana";
  s.RiotName = "Ana";
  s.Discord = "ana.lol";
  return s;
}

// The common start: paired, pairing form closed, content loaded without failure, journal and
// catalogue filled. Content has no players, series or game yet, so a situation that adds none
// shows its tab empty. Fields not set here keep the defaults of their types.
situation base(std::string name, std::string about, overlayTab tab) {
  situation s;
  s.Name = std::move(name);
  s.About = std::move(about);
  s.UI.currentTab = tab;
  s.UI.showPair = false;
  s.Connected = true;
  s.Account = account();
  s.Status = "Sincronizat · 128 meciuri";
  s.Content.At = kLoadedAt;
  s.ItemNames = itemNames();
  s.Journal = journal();
  return s;
}

}  // namespace

// Each situation is copied into the list by push_back, so it must be complete by then; a later
// change to the local variable would be lost. The names serve as keys for findSituation() and have
// to differ.
std::vector<situation> situations() {
  std::vector<situation> all;

  situation unpaired = base("unpaired", "first start, no account: the Profil tab with the pairing form", overlayTab::profile);
  // base() starts from a paired user, so the connection, the account, the form and the status all
  // have to be turned back.
  unpaired.Connected = false;
  unpaired.Account = {};
  unpaired.UI.showPair = true;
  unpaired.Status = "Conectează contul: scrie /sync în Discord.";
  all.push_back(unpaired);

  situation pairing = base("pairing-open", "paired, the user asked to change the account", overlayTab::profile);
  // Connected stays true here: the form is open because the user asked for it, not because an
  // account is missing.
  pairing.UI.showPair = true;
  pairing.Content.Players = board();
  all.push_back(pairing);

  situation profile = base("profile", "paired, the Profil tab with the user's figures", overlayTab::profile);
  profile.Content.Players = board();
  all.push_back(profile);

  situation journalOpen = base("journal", "paired, the sync journal opened from Profil", overlayTab::profile);
  journalOpen.UI.journalOpen = true;
  journalOpen.Content.Players = board();
  all.push_back(journalOpen);

  situation journalEmpty = base("journal-empty", "the sync journal before any game was found", overlayTab::profile);
  journalEmpty.UI.journalOpen = true;
  // An empty journal replaces the seven games from base().
  journalEmpty.Journal = {};
  all.push_back(journalEmpty);

  // Fifty games, the most the program publishes.
  situation journalFull = base("journal-full", "a sync journal of fifty games and more", overlayTab::profile);
  journalFull.UI.journalOpen = true;
  // Adds 60 entries to the seven from base(), 67 in all, so the list goes well past the limit.
  for (int i = 0; i < 60; ++i) {
    // A copy, not a reference: push_back below can move the entries to new memory. Taking i modulo
    // 7 reads only the first seven, which stay in place because new entries go to the end.
    journalEntry e = journalFull.Journal.Games[static_cast<std::size_t>(i % 7)];
    // Ids 7300000 to 7300059, different from each other and from the first seven.
    e.GameID = std::to_string(7300000 + i);
    journalFull.Journal.Games.push_back(e);
  }
  all.push_back(journalFull);

  situation last10 = base("last10", "the last-10 leaderboard with the user's row", overlayTab::last10);
  last10.Content.Players = board();
  all.push_back(last10);

  // The site's roster writes the user's name in capitals, the board and the
  // teams in small letters: still the user's rows.
  situation ownCase = base("own-name-case", "the user's rows when the site writes her name in another case",
                           overlayTab::last10);
  // Only the owner changes; the board and the series still say "ana", so an exact comparison would
  // find no row of hers.
  ownCase.Account.Owner = "ANA";
  ownCase.Content.Players = board();
  ownCase.Content.Series = series();
  all.push_back(ownCase);

  situation overall = base("overall", "the overall leaderboard", overlayTab::overall);
  overall.Content.Players = board();
  all.push_back(overall);

  situation champ = base("championship", "the championship score and teams", overlayTab::championship);
  champ.Content.Series = series();
  all.push_back(champ);

  situation lobby = base("lobby-no-client", "the championship with the user in it, no League client running",
                         overlayTab::championship);
  lobby.Content.Series = series();
  // The lobby has been asked for but stays at its default, so the page can tell "no client" from
  // "not looked yet".
  lobby.LobbyRead = true;
  all.push_back(lobby);

  // Ten drawn players in every state a lobby can hold them in: the user on
  // the wrong side, players seated, invited, declined, one to invite by
  // hand, and a look-up that failed.
  situation inLobby = base("lobby", "the championship's lobby in the League client, the user on the wrong side",
                           overlayTab::championship);
  inLobby.Content.Series = series();
  {
    lobbyView v;
    v.Watching = true;
    v.Read = true;
    v.ClientFound = true;
    // Ana sits in customTeam200 while Bogdan and Cezar, from her drawn team, are in customTeam100,
    // and Flavia is misplaced the other way round. Dana and Jean have open invitations and Emil
    // declined. Ioana appears nowhere, which leaves her as the one to invite by hand.
    auto reply = decodeLobby(
        R"({"gameConfig":{"customTeam100":[{"gameName":"Bogdan","tagLine":"EUNE"},{"summonerName":"Cezar"},)"
        R"({"summonerName":"Flavia"}],"customTeam200":[{"summonerName":"Ana"},{"summonerName":"Gelu"},)"
        R"({"summonerName":"Horia"}]},"invitations":[{"toSummonerName":"Dana","state":"Pending"},)"
        R"({"toSummonerName":"Emil","state":"Declined"},{"toSummonerName":"Jean","state":"Pending"}]})");
    if (reply) v.Lobby = *reply;
    const state who = account();
    // The plan is worked out by the program's own code from the series and the decoded lobby, so
    // it must come after both are set. The user is given by both names, as the lobby knows her
    // riot name and the series may hold either.
    v.Plan = planLobby(*inLobby.Content.Series, {who.Owner, who.RiotName}, v.Lobby);
    v.Created = lobbyCredentials{"Seara de vineri", "k3Y9pQ2m"};
    v.Failure = "Nu am găsit jucătorul Jean.";
    inLobby.Lobby = v;
  }
  all.push_back(inLobby);

  situation noSeries = base("championship-empty", "no championship running", overlayTab::championship);
  all.push_back(noSeries);

  situation busy = base("random-busy", "a Random request in flight", overlayTab::championship);
  busy.Content.Series = series();
  // Both parts are needed: the flag marks the request as running, and the message is the line
  // shown meanwhile.
  busy.RandomBusy = true;
  busy.RandomMessage = kRandomWorkingText;
  all.push_back(busy);

  situation result = base("random-result", "the Random result line", overlayTab::championship);
  result.Content.Series = series();
  result.RandomMessage = "Campionat #43 creat. Echipele sunt în canalul Discord configurat.";
  all.push_back(result);

  situation live = base("live", "a ten-player game with estimates and recommended builds", overlayTab::live);
  live.Content.Game = tenPlayerGame();
  live.Content.Series = series();
  live.Content.Recommendations = recommendations();
  all.push_back(live);

  // Where only the program's words will do: a player known only by his
  // summoner name and its tag, Wukong known only by that name, an item the
  // catalogue lacks.
  situation decided = base("live-decided", "a game whose names, pictures and item texts the program decides",
                           overlayTab::live);
  decided.Content.Game = tenPlayerGame();
  // A reference into the game's list, so the changes below land in the situation itself. It stays
  // valid because only this player's items grow, not the list of players.
  livePlayer& bogdan = decided.Content.Game->Players[1];
  // With no riot name and no riot id, the shown name falls back to the summoner name without its
  // tag.
  bogdan.RiotName.clear();
  bogdan.RiotID.clear();
  bogdan.Name = "Bogdan#EUNE";
  bogdan.Champion = "Wukong";
  // Without the raw name the key must come from "Wukong" itself, which the program turns into
  // monkeyking.
  bogdan.RawChampion.clear();
  // This id is not in itemNames(), and the item has no name of its own.
  bogdan.Items.push_back({3074, ""});
  all.push_back(decided);

  situation noGame = base("live-empty", "no game running", overlayTab::live);
  noGame.Content.Series = series();
  all.push_back(noGame);

  situation refused = base("live-refused", "the game's certificate does not lead to the League root", overlayTab::live);
  // The note explains why there is no game; Content.Game stays empty, so nothing but the note
  // tells this from live-empty.
  refused.Content.Note = kLiveCertificateNote;
  refused.Content.Series = series();
  all.push_back(refused);

  situation expired = base("live-expired", "the game's certificate is out of its dates", overlayTab::live);
  expired.Content.Note = kLiveCertificateDatesNote;
  all.push_back(expired);

  situation history = base("history", "a player's recent matches, opened from a row", overlayTab::player);
  history.UI.buildPlayer = "bogdan";
  // The full name is needed because the local variable history hides the function of the same
  // name.
  history.Content.Builds = ::qv::test::history();
  all.push_back(history);

  situation overlay = base("overlay", "the last-10 leaderboard in overlay mode", overlayTab::last10);
  overlay.UI.overlayMode = true;
  overlay.UI.overlayAlpha = 191;
  overlay.Content.Players = board();
  all.push_back(overlay);

  situation collapsed = base("collapsed", "collapsed to one line during a championship", overlayTab::last10);
  // The series is there because the collapsed line is meant for a running championship; the board
  // belongs to the tab underneath.
  collapsed.UI.collapsed = true;
  collapsed.Content.Players = board();
  collapsed.Content.Series = series();
  all.push_back(collapsed);

  situation loading = base("loading", "the content of the tab is still loading", overlayTab::overall);
  // The content from base() has a load time, so only this flag says that the tab is still waiting.
  loading.Loaded = false;
  all.push_back(loading);

  situation offline = base("offline", "the last load failed, older data kept", overlayTab::last10);
  offline.Content.Players = board();
  // The load time from base() stays, so the freshness text speaks of older data being kept.
  offline.Content.Failed = true;
  all.push_back(offline);

  situation unreachable = base("unreachable", "the site never answered", overlayTab::last10);
  unreachable.Content.Failed = true;
  // A failure with a zero load time means that nothing was ever received, and the text then says
  // there is no connection.
  unreachable.Content.At = wallTime{};
  all.push_back(unreachable);

  situation hostile = base("hostile-name", "a player named like markup", overlayTab::last10);
  hostile.Content.Players = board();
  // If either text were taken as markup, its script would set window.__qvInjected, to 1 from the
  // name or to 2 from the champion, so a check on the page can tell which one ran. The names must
  // appear as plain text.
  hostile.Content.Players[2].Name = "<img src=x onerror=\"window.__qvInjected=1\">";
  hostile.Content.Players[2].Champion10.Name = "\"><script>window.__qvInjected=2</script>";
  // U+2028 may stand as it is in JSON but ended a line inside older JavaScript string literals, so
  // the status also tests how text is carried into the page.
  hostile.Status = "<b>bold</b> & \u2028 separator";
  all.push_back(hostile);

  // Everything from outside far longer than the window (100 KB where a peer
  // could send it), as the program publishes it.
  situation longTexts = base("long-texts", "every outside text far too long: names, champions, messages, the account",
                             overlayTab::last10);
  // The filler is one unbroken run of 100,000 wide letters, with no space at which a line could
  // wrap.
  const auto huge = [](const std::string& start) { return start + std::string(100'000, 'W'); };
  // In UTF-8 the start takes 7 bytes and each letter added below takes 2, for 1,607 in all. Every
  // letter after the start begins at an odd offset, so a cut after an even number of bytes would
  // split one in two and leave invalid text.
  std::string accented = "\u0218tefan";
  for (int i = 0; i < 400; ++i) accented += "\u0219\u021b";
  longTexts.Account.Owner = huge("Owner");
  longTexts.Account.Discord = huge("discord");
  longTexts.Status = huge("Status ");
  longTexts.RandomMessage = huge("Random");
  longTexts.Content.Players = board();
  longTexts.Content.Players[0].Name = huge("bogdan");
  longTexts.Content.Players[1].Name = accented;
  longTexts.Content.Players[2].Champion10.Name = huge("Champion");
  longTexts.Content.Players[2].Champion100.Name = huge("Champion");
  longTexts.Content.Series = series();
  longTexts.Content.Series->ID = huge("");
  longTexts.Content.Series->Teams[0].Players[1].Name = huge("Bogdan");
  longTexts.Content.Series->Teams[1].Players[0].Name = accented;
  longTexts.Content.Game = tenPlayerGame();
  for (auto& p : longTexts.Content.Game->Players) {
    p.RiotName = huge(p.RiotName);
    // Built from the lengthened name, so the tag comes only after 100,000 letters and is lost in
    // any shorter cut.
    p.RiotID = p.RiotName + "#EUNE";
    p.Name = p.RiotID;
    p.Champion = huge(p.Champion);
  }
  // Has to follow the loop: the active player is found by exact riot id, and the old one no longer
  // exists in the game.
  longTexts.Content.Game->Active.RiotID = longTexts.Content.Game->Players[0].RiotID;
  longTexts.Content.Recommendations = recommendations();
  longTexts.Content.Recommendations->Builds[0].Player = huge("dana");
  longTexts.Content.Builds = ::qv::test::history();
  longTexts.Content.Builds[0].Champion = huge("Jinx");
  for (auto& [id, name] : longTexts.ItemNames) name = huge(name);
  for (auto& e : longTexts.Journal.Games) {
    e.GameID = huge(e.GameID);
    e.Champion = huge(e.Champion);
    e.Reason = huge(e.Reason);
  }
  // Set after the loop, which would otherwise add the long filler to this name as well.
  longTexts.Journal.Games[1].Champion = accented;
  all.push_back(longTexts);

  // A board of 1,234 players: four-digit ranks.
  situation big = base("big-board", "a leaderboard of 1,234 players", overlayTab::last10);
  for (int i = 0; i < 1234; ++i) {
    const char* champions[] = {"Jinx", "Ahri", "Thresh", "Lux", "Garen", "Darius", "Sona", "Yasuo"};
    // Adding 10000 and dropping the first digit pads the number to four digits: 7 becomes
    // player0007. The names then have equal length and run in the order of the ranks.
    const std::string name = "player" + std::to_string(10000 + i).substr(1);
    // Both ratings fall at every step and stay above zero: for the last row, i = 1233, they are
    // 9.99 - 9.864 = 0.126 and 9.5 - 8.631 = 0.869. The rank is therefore i + 1 on either board.
    // Wins run from 100 down to 1 and from 99 down to 10, within the 100 games.
    big.Content.Players.push_back(boardRow(name.c_str(), 9.99 - i * 0.008, 9.5 - i * 0.007, 100, 100 - i % 100,
                                           100, 99 - i % 90, champions[i % 8], champions[(i + 3) % 8]));
  }
  big.Content.Game = tenPlayerGame();
  big.Content.Series = series();
  all.push_back(big);

  return all;
}

// Builds the whole list at each call and returns a copy of the match, so the caller may change it
// freely. An unknown name gives nullopt.
std::optional<situation> findSituation(const std::string& name) {
  for (auto& s : situations()) {
    if (s.Name == name) return s;
  }
  return std::nullopt;
}

}  // namespace qv::test
