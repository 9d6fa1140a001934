#!/usr/bin/env python3
"""The League client's local interface, simulated.

At start it writes the client's `lockfile` ("LeagueClient:<pid>:<port>:<password>:https")
where the program looks for it, and removes it again at stop:

  lockdir=DIR   into DIR (the native tests point QV_LEAGUE_DIR there; this is
                also the default, a folder of the simulator's own)
  wine=1        into C:\\Riot Games\\League of Legends of the build's Wine prefix
                ($QV_WINEPREFIX, else $QV_WINE_DIR/prefix, else build/wine/prefix)

Every path answers only to Basic auth "riot:<password>" (else 401), over TLS
from the private League root (root=league-root: a version 1 SHA-1 root, leaf
named rclient):

  GET /lol-summoner/v1/current-summoner              the seeded summoner
  GET /lol-gameflow/v1/gameflow-phase                a JSON string
  GET /lol-gameflow/v1/session                       {"gameData": {"gameId": live id}}
  GET /lol-game-data/assets/v1/champion-summary.json [{"id", "alias"}]
  GET /lol-match-history/v1/products/lol/<puuid>/matches?begIndex=&endIndex=
                                                     {"games": {"games": [...]}}
  GET /lol-match-history/v1/products/lol/current-summoner/matches?...
                                                     {"games": [...]}
  GET /lol-match-history/v1/games/<id>               the whole game, or 404

Seeds live in `league.json` (QV_SIM_<LABEL>_SEED), read again whenever the
file changes:

  {"summoner": {"gameName", "displayName", "puuid", "tagLine"},
   "phase": "None" | "InProgress" | ...,  "live_game_id": 0,
   "champions": [{"id", "alias"}],
   "games": [game, ...],        newest first: the match history, paged by 20
   "gone": [id, ...],           games listed in the history whose fetch answers 404
   "history": "puuid" | "current"}   "current": the puuid path answers 404

At start the seeds are DEFAULT_SEED: a custom game in the old shape (stats
nested, identities apart), one in the new shape (statistics at the top level,
Riot ids) with an alias, a KIWI game, a ranked game, a custom game with an
outsider, one without the user, an unfinished one, one that answers 404 and the
game being played now. `expected.json` (QV_SIM_<LABEL>_EXPECTED) says what the
program must make of them: {"records": {id: the normalized record},
"ignored": [...], "pending": [...], "live": id}. The records are built from
the same numbers as the games, not by normalizing them.

With the option games=N (N of at least 10) the history is N games instead,
in the same kinds and shapes, repeated: eligible games of both shapes and of
the KIWI mode, ranked games, games with an outsider or without the user,
unfinished ones, one that answers 404 and the game being played now
(`history_seed`). The reliability harnesses sync 40 of them.

New games can arrive while it runs (a long run of passes needs some): with
the seed key "arrive_every": N, every N-th history page asked for brings a
new finished custom game of Ana and Bogdan to the top of the history. The
records the program must make of them are kept in `arrivals.json`
(QV_SIM_<LABEL>_ARRIVALS): {game id: record}.

Misbehaviour goes through the rules file of simbase.py, as for the site.

The custom lobby
----------------

With the option clients=N one simulator plays N League clients on N
machines that share one lobby (the lobby lives in the simulator, so there is
nothing to keep in step). They all answer on the one port and are told apart
by their lockfile's password: client 0 is the one above (its lockfile where
the program looks, the summoner of the seed's "summoner"); client i of 1..N-1
has the password "<password>-i" and its lockfile in
QV_SIM_<LABEL>_CLIENTS/<i>/lockfile. Every request, of every client, is
logged as a line "<client> <METHOD> <path>[?query]" ("-" for a request
without a client's password) in QV_SIM_<LABEL>_REQUESTS.

Each client has its own summoner and names people in the lobby the way its
era did: "current" clients by Riot ID (gameName, tagLine; toSummonerName
"name#tag"), "old" ones by summonerName alone. A summoner is
{"gameName", "tagLine", "puuid", "summonerId", "era"}; missing fields get
defaults (summonerId 1001 for client 0, 2000 + i for client i).

  POST /lol-lobby/v2/lobby          creates the custom lobby; the body must be
                                    exactly {"customGameLobby": {"configuration":
                                    {"gameMode": "CLASSIC", "gameMutator": "",
                                    "gameServerRegion": "", "mapId": 11,
                                    "mutators": {"id": 1}, "spectatorPolicy":
                                    "AllAllowed", "teamSize": 5}, "lobbyName":
                                    non-empty, "lobbyPassword": text},
                                    "isCustom": true}, else 400 {"message"}.
                                    The caller leads it, on team 100. One lobby
                                    exists at a time: a new one replaces it.
  GET  /lol-lobby/v2/lobby          the lobby as the caller's era shows it:
                                    gameConfig (isCustom, customLobbyName,
                                    customTeam100, customTeam200,
                                    customSpectators), members (isLeader),
                                    invitations (toSummonerId, toSummonerName,
                                    state); 404 when the caller is in no lobby
  DELETE /lol-lobby/v2/lobby        the caller leaves (the leader: it closes)
  GET  /lol-summoner/v1/summoners?name=<name#tag>
                                    {summonerId, puuid, gameName, tagLine} of a
                                    summoner of a client or of the seed's
                                    "lobby_directory" (case-insensitive); 404
                                    {"message"} for anyone else
  POST /lol-lobby/v2/lobby/invitations   [{"toSummonerId": n}, ...]: each
                                    recorded as Pending (the caller must be in
                                    the lobby, else 400)
  GET  /lol-lobby/v2/received-invitations  the caller's pending invitations
                                    [{invitationId, fromSummonerId, state}]
  POST /lol-lobby/v2/received-invitations/<id>/accept   joins: team 100 while
                                    it has room for the team size, then team 200,
                                    then the spectators (state Accepted)
  POST /lol-lobby/v2/received-invitations/<id>/decline  state Declined
  POST /lol-lobby/v2/lobby/team/TEAM1|TEAM2   moves the caller alone to team
                                    100 or 200 (400 when full or not in a lobby)

Anything else (champion select, switching teams for others) answers 404 and
stays in the request log. Seed keys for the lobby:

  "lobby_clients": [summoner, ...]  the summoners of clients 1..N-1 (default
                                    LOBBY_CLIENTS: Bogdan#EUNE, Cezar#EUW, ...
                                    with Cezar, Emil and Horia "old")
  "era": "current" | "old"          client 0's era (default "current")
  "lobby_directory": [summoner, ...]  more players the look-up finds, on no
                                    client (invitations to them stay Pending)
  "lobby_refuse": {"status": 4xx, "message": text}  every create is refused so
  "lobby_delay": SECONDS            every lobby and look-up request waits this
                                    long before it is answered (a client that
                                    answers nothing for a while)
  "lobby_epoch": any                when it changes, the lobby is gone (a new
                                    round for the next test)
"""
import base64
import json
import os
import sys
import threading
import time
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from simbase import Behaviour, SimServer, json_answer, reload_seed  # noqa: E402

PASSWORD = "quarvelin-league-password"
SUMMONER = {"gameName": "Ana", "displayName": "Ana", "puuid": "puuid-ana/1", "tagLine": "EUW"}
CHAMPIONS = [{"id": 1, "alias": "Annie"}, {"id": 2, "alias": "Olaf"}, {"id": 3, "alias": "Galio"},
             {"id": 4, "alias": "TwistedFate"}, {"id": 5, "alias": "XinZhao"}, {"id": 6, "alias": "Urgot"},
             {"id": 7, "alias": "Leblanc"}, {"id": 8, "alias": "Vladimir"}, {"id": 9, "alias": "Fiddlesticks"},
             {"id": 10, "alias": "Kayle"}]
ROSTER = ["Ana", "Bogdan#EUNE", "Cezar", "Dana", "Emil", "Flavia", "Gelu", "Horia", "Ioana", "Jean"]
# The summoners of clients 1..9 when the seed names none (client 0 is SUMMONER).
LOBBY_CLIENTS = [
    {"gameName": "Bogdan", "tagLine": "EUNE"}, {"gameName": "Cezar", "tagLine": "EUW", "era": "old"},
    {"gameName": "Dana", "tagLine": "RO"}, {"gameName": "Emil", "tagLine": "EUW", "era": "old"},
    {"gameName": "Flavia", "tagLine": "EUW"}, {"gameName": "Gelu", "tagLine": "EUW"},
    {"gameName": "Horia", "tagLine": "EUW", "era": "old"}, {"gameName": "Ioana", "tagLine": "EUW"},
    {"gameName": "Jean", "tagLine": "EUW"},
]
LOBBY_CONFIGURATION = {"gameMode": "CLASSIC", "gameMutator": "", "gameServerRegion": "", "mapId": 11,
                       "mutators": {"id": 1}, "spectatorPolicy": "AllAllowed", "teamSize": 5}
LOBBY_PATHS = ("/lol-lobby/", "/lol-summoner/v1/summoners")


def _stats(seat, won):
    """Numbers of one seat; every field differs per seat so a mix-up shows."""
    k, d, a = seat + 1, seat % 4, 2 * seat + 1
    return {
        "win": won, "kills": k, "deaths": d, "assists": a,
        "goldEarned": 9000 + 100 * seat, "totalDamageDealtToChampions": 15000 + 11 * seat,
        "totalDamageTaken": 14000 + 13 * seat, "damageSelfMitigated": 8000 + 17 * seat,
        "totalHeal": 2000 + 19 * seat, "damageDealtToTurrets": 1000 + 23 * seat,
        "damageDealtToObjectives": 3000 + 29 * seat, "visionScore": 20 + seat,
        "largestMultiKill": 1 + seat % 3, "champLevel": 12 + seat % 6,
        "totalMinionsKilled": 100 + seat, "neutralMinionsKilled": 10 + seat,
        "totalTimeCCDealt": 5.5 + seat,
        "item0": 3000 + seat, "item1": 0, "item2": 6600 + seat, "item3": 0, "item4": 1001, "item5": 0, "item6": 3340,
        "playerAugment1": 0, "playerAugment2": 0, "playerAugment3": 10 + seat if seat % 2 else 0,
        "playerAugment4": 0, "playerAugment5": 0, "playerAugment6": 0,
    }


def _record(seat, name, champion_id, team, won):
    s = _stats(seat, won)
    return {
        "summoner_name": name, "champion": CHAMPIONS[champion_id - 1]["alias"], "champion_id": champion_id,
        "team_id": team, "win": won, "kills": s["kills"], "deaths": s["deaths"], "assists": s["assists"],
        "gold": s["goldEarned"], "damage": s["totalDamageDealtToChampions"], "damage_taken": s["totalDamageTaken"],
        "self_mitigated": s["damageSelfMitigated"], "healing": s["totalHeal"],
        "turret_damage": s["damageDealtToTurrets"], "objective_damage": s["damageDealtToObjectives"],
        "vision_score": s["visionScore"], "largest_multikill": s["largestMultiKill"], "level": s["champLevel"],
        "cs": s["totalMinionsKilled"] + s["neutralMinionsKilled"], "cc_score": s["totalTimeCCDealt"],
        "kda": "%.2f" % ((s["kills"] + s["assists"]) / max(1, s["deaths"])),
        "items": [s["item%d" % i] for i in range(7)],
        "augments": [v for v in (s["playerAugment%d" % i] for i in range(1, 7)) if v >= 1],
    }


def make_game(game_id, created_ms, players, shape="old", game_type="CUSTOM_GAME", game_mode="CLASSIC",
              duration=1800, undecided=()):
    """A game; players are (name as the client shows it, tag or "", roster name or None)."""
    game = {"gameId": game_id, "gameCreation": created_ms, "gameDuration": duration,
            "gameType": game_type, "gameMode": game_mode, "queueId": 0 if game_type == "CUSTOM_GAME" else 420,
            "participants": []}
    if shape == "old":
        game["participantIdentities"] = []
    record = {"game_id": str(game_id), "timestamp": created_ms, "duration_minutes": duration / 60,
              "game_type": game_type, "game_mode": game_mode, "participants": []}
    for seat, (shown, tag, roster_name) in enumerate(players):
        team = 100 if seat % 2 == 0 else 200
        won = team == 100
        champion_id = seat % len(CHAMPIONS) + 1
        stats = _stats(seat, won)
        if seat in undecided:
            stats["win"] = None
        if shape == "old":
            game["participantIdentities"].append(
                {"participantId": seat + 1, "player": {"gameName": shown, "tagLine": tag, "summonerName": ""}})
            game["participants"].append({"participantId": seat + 1, "teamId": team, "championId": champion_id,
                                         "stats": stats})
        else:
            p = {"participantId": seat + 1, "teamId": team, "championId": champion_id,
                 "championName": CHAMPIONS[champion_id - 1]["alias"], "riotIdGameName": shown,
                 "riotIdTagline": tag, "stats": {}}
            p.update(stats)
            game["participants"].append(p)
        if roster_name is not None:
            name = roster_name.split("#")[0] + "#" + tag if tag else roster_name
            record["participants"].append(_record(seat, name, champion_id, team, won))
    return game, record


def default_seed(now_ms=None):
    """The default history and what the program must make of it."""
    now_ms = now_ms if now_ms is not None else int(time.time() * 1000)
    hour = 3600 * 1000
    everyone = [(n.split("#")[0], "", n) for n in ROSTER]
    g = []
    exp = {"records": {}, "ignored": [], "pending": []}

    def eligible(game_id, *args, **kw):
        game, record = make_game(game_id, *args, **kw)
        g.append(game)
        exp["records"][str(game_id)] = record

    def other(kind, game_id, *args, **kw):
        game, _ = make_game(game_id, *args, **kw)
        g.append(game)
        exp[kind].append(str(game_id))

    live_game, _ = make_game(1010, now_ms - 10 * 60 * 1000, everyone[:2])
    g.append(live_game)
    # Old shape, ten roster players, one with a tag line kept from the identity.
    eligible(1001, now_ms - 9 * hour, [("Ana", "EUW", "Ana")] + everyone[1:])
    # New shape: the user under an alias in capitals, Riot ids with tags.
    eligible(1002, now_ms - 8 * hour, [("ANI", "EUW", "Ana"), ("Bogdan", "EUNE", "Bogdan#EUNE"),
                                       ("cezar", "", "Cezar"), ("Dana", "RO", "Dana")], shape="new")
    eligible(1003, now_ms - 7 * hour, everyone[:4], shape="new", game_type="MATCHED_GAME", game_mode="KIWI")
    other("ignored", 1004, now_ms - 6 * hour, everyone, game_type="MATCHED_GAME", game_mode="CLASSIC")
    other("ignored", 1005, now_ms - 5 * hour, everyone[:3] + [("Stranger", "", None)])
    other("ignored", 1006, now_ms - 4 * hour, everyone[1:5])
    other("pending", 1007, now_ms - 3 * hour, everyone[:4], undecided=(1,))
    other("pending", 1008, now_ms - 2 * hour, everyone[:2])
    eligible(1009, now_ms - 1 * hour, everyone[:2], shape="new")
    g.sort(key=lambda game: -game["gameCreation"])
    seed = {"summoner": dict(SUMMONER), "phase": "InProgress", "live_game_id": 1010, "champions": CHAMPIONS,
            "games": g, "gone": [1008], "history": "puuid"}
    exp["pending"].append("1010")
    exp["live"] = "1010"
    return seed, exp


def history_seed(count, now_ms=None):
    """A history of `count` games (newest first) and what the program must make of it.

    Every eighth game from the first is, in turn: eligible in the old shape,
    eligible in the new shape with the user under an alias, eligible in the
    KIWI mode, eligible with two players, eligible with ten, ranked, with an
    outsider or without the user (alternately), and unfinished. The last two
    are a game whose fetch answers 404 and the game being played now.
    """
    if count < 10:
        raise ValueError("a history of at least 10 games")
    now_ms = now_ms if now_ms is not None else int(time.time() * 1000)
    hour = 3600 * 1000
    everyone = [(n.split("#")[0], "", n) for n in ROSTER]
    games, exp = [], {"records": {}, "ignored": [], "pending": []}
    for i in range(count - 2):
        game_id, created = 3001 + i, now_ms - (i + 2) * hour
        kind = i % 8
        if kind == 0:
            game, record = make_game(game_id, created, [("Ana", "EUW", "Ana")] + everyone[1:])
        elif kind == 1:
            game, record = make_game(game_id, created, [("ANI", "EUW", "Ana"), ("Bogdan", "EUNE", "Bogdan#EUNE"),
                                                        ("cezar", "", "Cezar"), ("Dana", "RO", "Dana")], shape="new")
        elif kind == 2:
            game, record = make_game(game_id, created, everyone[:4], shape="new", game_type="MATCHED_GAME",
                                     game_mode="KIWI")
        elif kind == 3:
            game, record = make_game(game_id, created, everyone[:2])
        elif kind == 4:
            game, record = make_game(game_id, created, everyone, shape="new")
        elif kind == 5:
            game, record = make_game(game_id, created, everyone, game_type="MATCHED_GAME")[0], None
        elif kind == 6:
            players = everyone[:3] + [("Stranger", "", None)] if i % 16 == 6 else everyone[1:5]
            game, record = make_game(game_id, created, players)[0], None
        else:
            game, record = make_game(game_id, created, everyone[:4], undecided=(1,))[0], None
        games.append(game)
        if record is not None:
            exp["records"][str(game_id)] = record
        elif kind in (5, 6):
            exp["ignored"].append(str(game_id))
        else:
            exp["pending"].append(str(game_id))
    gone_id, live_id = 3001 + count - 2, 3001 + count - 1
    games.append(make_game(gone_id, now_ms - count * hour, everyone[:2])[0])
    games.append(make_game(live_id, now_ms - 10 * 60 * 1000, everyone[:2])[0])
    exp["pending"] += [str(gone_id), str(live_id)]
    exp["live"] = str(live_id)
    games.sort(key=lambda game: -game["gameCreation"])
    seed = {"summoner": dict(SUMMONER), "phase": "InProgress", "live_game_id": live_id, "champions": CHAMPIONS,
            "games": games, "gone": [gone_id], "history": "puuid"}
    return seed, exp


def _create_body_problem(body):
    """What is wrong with a create request's body, or "" when it is the expected one."""
    if not isinstance(body, dict) or set(body) != {"customGameLobby", "isCustom"}:
        return "expected exactly customGameLobby and isCustom"
    if body["isCustom"] is not True:
        return "isCustom must be true"
    lobby = body["customGameLobby"]
    if not isinstance(lobby, dict) or set(lobby) != {"configuration", "lobbyName", "lobbyPassword"}:
        return "customGameLobby must hold exactly configuration, lobbyName and lobbyPassword"
    # Compared as JSON text: in Python true == 1 and 11.0 == 11, in JSON they differ.
    if json.dumps(lobby["configuration"], sort_keys=True) != json.dumps(LOBBY_CONFIGURATION, sort_keys=True):
        return "unexpected configuration"
    if not isinstance(lobby["lobbyName"], str) or not lobby["lobbyName"]:
        return "lobbyName must be a non-empty string"
    if not isinstance(lobby["lobbyPassword"], str):
        return "lobbyPassword must be a string"
    return ""


def _write_json(path, value):
    with open(path + ".tmp", "w") as f:
        json.dump(value, f, indent=1, sort_keys=True)
    os.replace(path + ".tmp", path)


def wine_lockdir():
    root = os.path.abspath(os.path.join(HERE, "..", ".."))
    prefix = os.environ.get("QV_WINEPREFIX") or os.path.join(
        os.environ.get("QV_WINE_DIR") or os.path.join(root, "build", "wine"), "prefix")
    return os.path.join(prefix, "drive_c", "Riot Games", "League of Legends")


class Simulator(SimServer):
    kind = "league"

    def __init__(self, lockdir=None, wine=None, password=PASSWORD, root="league-root", games=None, clients=1,
                 **options):
        super().__init__(root=root, **options)
        self.password = password
        self.clients_dir = os.path.join(self.work_dir, "clients")
        self.requests_path = os.path.join(self.work_dir, "requests.log")
        open(self.requests_path, "w").close()
        # Client i answers to password i (client 0: the lockfile's own).
        self._passwords = [password] + ["%s-%d" % (password, i) for i in range(1, int(clients))]
        self._lobby = None
        self._lobby_epoch = None
        self._invitation_count = 0
        self.seed_path = os.path.join(self.work_dir, "league.json")
        self.expected_path = os.path.join(self.work_dir, "expected.json")
        self.arrivals_path = os.path.join(self.work_dir, "arrivals.json")
        self._arrived = []         # games that arrived while running, newest first
        self._arrival_records = {}
        self._pages_asked = 0
        self._lock = threading.Lock()
        self._stamp = None
        self._seed = {}
        seed, expected = history_seed(int(games)) if games else default_seed()
        _write_json(self.seed_path, seed)
        _write_json(self.expected_path, expected)
        if wine and wine not in ("0", "false"):
            self.lockdir = wine_lockdir()
        else:
            self.lockdir = os.path.abspath(lockdir or os.path.join(self.work_dir, "League of Legends"))
        self.lockfile = os.path.join(self.lockdir, "lockfile")
        self._lock_text = "LeagueClient:%d:%d:%s:https" % (os.getpid(), self.port, self.password)

    def start(self):
        os.makedirs(self.lockdir, exist_ok=True)
        with open(self.lockfile + ".tmp", "w") as f:
            f.write(self._lock_text)
        os.replace(self.lockfile + ".tmp", self.lockfile)
        for i, password in enumerate(self._passwords[1:], start=1):
            folder = os.path.join(self.clients_dir, str(i))
            os.makedirs(folder, exist_ok=True)
            with open(os.path.join(folder, "lockfile"), "w") as f:
                f.write("LeagueClient:%d:%d:%s:https" % (os.getpid(), self.port, password))
        return super().start()

    def stop(self):
        try:
            with open(self.lockfile) as f:
                ours = f.read() == self._lock_text
            if ours:
                os.remove(self.lockfile)
        except OSError:
            pass
        super().stop()

    def environment(self, label):
        env = super().environment(label)
        p = "QV_SIM_%s_" % label.upper().replace("-", "_")
        env[p + "SEED"] = self.seed_path
        env[p + "EXPECTED"] = self.expected_path
        env[p + "LOCKFILE"] = self.lockfile
        env[p + "ARRIVALS"] = self.arrivals_path
        env[p + "CLIENTS"] = self.clients_dir
        env[p + "REQUESTS"] = self.requests_path
        env["QV_LEAGUE_DIR"] = self.lockdir  # where native discovery looks
        return env

    def _reload(self):
        seed, self._stamp = reload_seed(self.seed_path, self._stamp, "league sim")
        if seed is not None:
            self._seed = seed

    def handle(self, req):
        client = self._client_of(req.headers.get("Authorization"))
        self._log_request(client, req)
        if client is None:
            return json_answer({"errorCode": "RPC_ERROR", "httpStatus": 401, "message": "Unauthorized"}, 401)
        if req.path.startswith(LOBBY_PATHS):
            with self._lock:
                self._reload()
                delay = self._seed.get("lobby_delay") or 0
            if delay:
                time.sleep(float(delay))  # outside the lock: the other clients go on
            with self._lock:
                self._reload()
                return self._route_lobby(client, req)
        if req.method != "GET":
            return json_answer({"httpStatus": 405, "message": "Method not allowed"}, 405)
        with self._lock:
            self._reload()
            return self._route(req)

    def _client_of(self, authorization):
        for i, password in enumerate(self._passwords):
            if authorization == "Basic " + base64.b64encode(("riot:" + password).encode()).decode():
                return i
        return None

    def _log_request(self, client, req):
        target = req.path
        if req.query:
            target += "?" + urllib.parse.urlencode(req.query, quote_via=urllib.parse.quote)
        with self._lock:
            with open(self.requests_path, "a") as f:
                f.write("%s %s %s\n" % ("-" if client is None else client, req.method, target))

    # ---- the lobby -----------------------------------------------------------

    def _summoner(self, client):
        """The summoner of a client, its defaults filled in."""
        if client == 0:
            s = dict(self._seed.get("summoner") or SUMMONER)
            s.setdefault("summonerId", 1001)
            s.setdefault("era", self._seed.get("era", "current"))
        else:
            listed = self._seed.get("lobby_clients") or LOBBY_CLIENTS
            s = dict(listed[client - 1]) if client - 1 < len(listed) else {"gameName": "Client%d" % client}
            s.setdefault("summonerId", 2000 + client)
        s.setdefault("tagLine", "")
        s.setdefault("puuid", "puuid-%s" % s.get("gameName", "").lower())
        s.setdefault("era", "current")
        return s

    def _directory(self):
        people = [self._summoner(i) for i in range(len(self._passwords))]
        for extra in self._seed.get("lobby_directory") or []:
            s = dict(extra)
            s.setdefault("tagLine", "")
            s.setdefault("puuid", "puuid-%s" % s.get("gameName", "").lower())
            people.append(s)
        return people

    def _client_with(self, summoner_id):
        for i in range(len(self._passwords)):
            if self._summoner(i)["summonerId"] == summoner_id:
                return i
        return None

    def _person(self, s, era, leader=False):
        p = {"summonerId": s["summonerId"], "puuid": s["puuid"], "isLeader": leader}
        if era == "old":
            p["summonerName"] = s.get("gameName", "")
        else:
            p["gameName"] = s.get("gameName", "")
            p["tagLine"] = s.get("tagLine", "")
        return p

    def _lobby_view(self, client):
        lobby = self._lobby
        era = self._summoner(client)["era"]
        sides = {100: [], 200: [], "spectator": []}
        members = []
        for who, side in lobby["seats"].items():
            person = self._person(self._summoner(who), era, who == lobby["leader"])
            sides[side].append(person)
            members.append(person)
        invitations = []
        for inv in lobby["invitations"]:
            to = next((s for s in self._directory() if s["summonerId"] == inv["to"]), None)
            name = ""
            if to is not None:
                name = to.get("gameName", "") if era == "old" or not to.get("tagLine") else \
                    "%s#%s" % (to.get("gameName", ""), to["tagLine"])
            invitations.append({"invitationId": inv["id"], "toSummonerId": inv["to"], "toSummonerName": name,
                                "state": inv["state"], "timestamp": str(inv["at"])})
        return {"partyId": lobby["id"], "canStartActivity": False,
                "gameConfig": {"isCustom": True, "customLobbyName": lobby["name"], "mapId": 11,
                               "gameMode": "CLASSIC", "maxLobbySize": 10, "customSpectatorPolicy": "AllAllowed",
                               "customTeam100": sides[100], "customTeam200": sides[200],
                               "customSpectators": sides["spectator"]},
                "members": members, "invitations": invitations,
                "localMember": self._person(self._summoner(client), era, client == lobby["leader"])}

    def _in_lobby(self, client):
        return self._lobby is not None and client in self._lobby["seats"]

    def _route_lobby(self, client, req):
        epoch = self._seed.get("lobby_epoch")
        if epoch != self._lobby_epoch:
            self._lobby_epoch, self._lobby = epoch, None
        path, method = req.path, req.method
        missing = json_answer({"errorCode": "RPC_ERROR", "httpStatus": 404, "message": "LOBBY_NOT_FOUND"}, 404)
        if path == "/lol-lobby/v2/lobby":
            if method == "POST":
                return self._create(client, req)
            if method == "DELETE":
                if self._in_lobby(client):
                    if self._lobby["leader"] == client:
                        self._lobby = None
                    else:
                        del self._lobby["seats"][client]
                return Behaviour(status=204)
            if method == "GET":
                return json_answer(self._lobby_view(client)) if self._in_lobby(client) else missing
        if path == "/lol-summoner/v1/summoners" and method == "GET":
            return self._lookup(req.query.get("name", ""))
        if path == "/lol-lobby/v2/lobby/invitations" and method == "POST":
            return self._invite(client, req)
        if path == "/lol-lobby/v2/received-invitations" and method == "GET":
            me = self._summoner(client)["summonerId"]
            pending = []
            if self._lobby is not None:
                for inv in self._lobby["invitations"]:
                    if inv["to"] == me and inv["state"] == "Pending":
                        pending.append({"invitationId": inv["id"], "state": "Pending",
                                        "fromSummonerId": self._summoner(inv["from"])["summonerId"]})
            return json_answer(pending)
        prefix = "/lol-lobby/v2/received-invitations/"
        if path.startswith(prefix) and method == "POST":
            wanted, _, action = path[len(prefix):].partition("/")
            return self._answer_invitation(client, wanted, action)
        team_prefix = "/lol-lobby/v2/lobby/team/"
        if path.startswith(team_prefix) and method == "POST":
            return self._change_side(client, path[len(team_prefix):])
        return json_answer({"httpStatus": 404, "message": "no such path"}, 404)

    def _create(self, client, req):
        refuse = self._seed.get("lobby_refuse")
        if refuse:
            return json_answer({"errorCode": "RPC_ERROR", "httpStatus": int(refuse.get("status", 400)),
                                "message": refuse.get("message", "")}, int(refuse.get("status", 400)))
        try:
            body = req.json()
        except ValueError:
            return json_answer({"httpStatus": 400, "message": "body is not JSON"}, 400)
        problem = _create_body_problem(body)
        if problem:
            return json_answer({"errorCode": "RPC_ERROR", "httpStatus": 400, "message": problem}, 400)
        self._invitation_count += 1
        lobby = body["customGameLobby"]
        self._lobby = {"id": "party-%d" % self._invitation_count, "name": lobby["lobbyName"],
                       "password": lobby["lobbyPassword"], "leader": client, "seats": {client: 100},
                       "invitations": []}
        return json_answer(self._lobby_view(client))

    def _lookup(self, name):
        wanted = name.strip().casefold()
        found = []
        for s in self._directory():
            riot_id = ("%s#%s" % (s.get("gameName", ""), s["tagLine"])).casefold()
            if wanted == riot_id or ("#" not in wanted and wanted == s.get("gameName", "").casefold()):
                found.append(s)
        if len(found) != 1:
            return json_answer({"errorCode": "RPC_ERROR", "httpStatus": 404,
                                "message": "summoner not found: %s" % name}, 404)
        s = found[0]
        return json_answer({"summonerId": s["summonerId"], "accountId": s["summonerId"] * 10, "puuid": s["puuid"],
                            "gameName": s.get("gameName", ""), "tagLine": s["tagLine"],
                            "displayName": s.get("gameName", "")})

    def _invite(self, client, req):
        if not self._in_lobby(client):
            return json_answer({"httpStatus": 400, "message": "not in a lobby"}, 400)
        try:
            wanted = req.json()
        except ValueError:
            wanted = None
        if not isinstance(wanted, list) or not all(isinstance(w, dict) and isinstance(w.get("toSummonerId"), int)
                                                   for w in wanted):
            return json_answer({"httpStatus": 400, "message": "expected [{\"toSummonerId\": n}]"}, 400)
        for w in wanted:
            sid = w["toSummonerId"]
            if any(inv["to"] == sid and inv["state"] == "Pending" for inv in self._lobby["invitations"]):
                continue
            self._invitation_count += 1
            self._lobby["invitations"].append({"id": "inv-%d" % self._invitation_count, "to": sid, "from": client,
                                               "state": "Pending", "at": int(time.time() * 1000)})
        return json_answer(wanted)

    def _answer_invitation(self, client, wanted, action):
        me = self._summoner(client)["summonerId"]
        inv = None
        if self._lobby is not None:
            inv = next((i for i in self._lobby["invitations"] if i["id"] == wanted and i["to"] == me), None)
        if inv is None or inv["state"] != "Pending" or action not in ("accept", "decline"):
            return json_answer({"httpStatus": 404, "message": "no such invitation"}, 404)
        if action == "decline":
            inv["state"] = "Declined"
            return Behaviour(status=204)
        inv["state"] = "Accepted"
        seats = self._lobby["seats"]
        for side in (100, 200, "spectator"):
            if side == "spectator" or sum(1 for v in seats.values() if v == side) < 5:
                seats[client] = side
                break
        return Behaviour(status=204)

    def _change_side(self, client, team):
        side = {"TEAM1": 100, "TEAM2": 200}.get(team)
        if side is None:
            return json_answer({"httpStatus": 400, "message": "unknown team %s" % team}, 400)
        if not self._in_lobby(client):
            return json_answer({"httpStatus": 400, "message": "not in a lobby"}, 400)
        seats = self._lobby["seats"]
        if seats[client] != side and sum(1 for v in seats.values() if v == side) >= 5:
            return json_answer({"httpStatus": 400, "message": "team is full"}, 400)
        seats[client] = side
        return Behaviour(status=204)

    def _route(self, req):
        seed = self._seed
        path = req.path
        if path == "/lol-summoner/v1/current-summoner":
            return json_answer(seed.get("summoner") or {})
        if path == "/lol-gameflow/v1/gameflow-phase":
            return json_answer(seed.get("phase", "None"))
        if path == "/lol-gameflow/v1/session":
            return json_answer({"phase": seed.get("phase", "None"),
                                "gameData": {"gameId": seed.get("live_game_id", 0)}})
        if path == "/lol-game-data/assets/v1/champion-summary.json":
            return json_answer(seed.get("champions") or [])
        history = "/lol-match-history/v1/products/lol/"
        if path.startswith(history) and path.endswith("/matches"):
            self._arrive()
            who = path[len(history):-len("/matches")]
            games = self._page(req)
            if who == "current-summoner":
                return json_answer({"games": games})
            puuid = (seed.get("summoner") or {}).get("puuid", "")
            if seed.get("history", "puuid") != "puuid" or urllib.parse.unquote(who) != puuid:
                return json_answer({"httpStatus": 404, "message": "not found"}, 404)
            return json_answer({"games": {"gameCount": len(games), "games": games}})
        prefix = "/lol-match-history/v1/games/"
        if path.startswith(prefix):
            wanted = path[len(prefix):]
            if wanted in {str(i) for i in seed.get("gone") or []}:
                return json_answer({"httpStatus": 404, "message": "game not found"}, 404)
            for game in self._arrived + (seed.get("games") or []):
                if str(game.get("gameId")) == wanted:
                    return json_answer(game)
            return json_answer({"httpStatus": 404, "message": "game not found"}, 404)
        return json_answer({"httpStatus": 404, "message": "no such path"}, 404)

    def _arrive(self):
        every = self._seed.get("arrive_every")
        if not isinstance(every, int) or every <= 0:
            return
        self._pages_asked += 1
        if self._pages_asked % every:
            return
        game_id = 900001 + len(self._arrived)
        everyone = [(n.split("#")[0], "", n) for n in ROSTER]
        game, record = make_game(game_id, int(time.time() * 1000) - 35 * 60 * 1000, everyone[:2])
        self._arrived.insert(0, game)
        self._arrival_records[str(game_id)] = record
        _write_json(self.arrivals_path, self._arrival_records)

    def _page(self, req):
        try:
            beg = int(req.query.get("begIndex", "0"))
            end = int(req.query.get("endIndex", "19"))
        except ValueError:
            return []
        games = self._arrived + (self._seed.get("games") or [])
        summaries = []
        for game in games[max(0, beg):max(0, end + 1)]:
            summaries.append({k: game.get(k) for k in ("gameId", "gameCreation", "gameDuration", "gameType",
                                                      "gameMode", "queueId")})
        return summaries


if __name__ == "__main__":
    opts = dict(a.split("=", 1) for a in sys.argv[1:])
    s = Simulator(**opts).start()
    print("READY league %d (lockfile: %s, seeds: %s)" % (s.port, s.lockfile, s.seed_path), flush=True)
    try:
        threading.Event().wait()
    except KeyboardInterrupt:
        s.stop()
