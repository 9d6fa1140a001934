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

    def __init__(self, lockdir=None, wine=None, password=PASSWORD, root="league-root", games=None, **options):
        super().__init__(root=root, **options)
        self.password = password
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
        env["QV_LEAGUE_DIR"] = self.lockdir  # where native discovery looks
        return env

    def _reload(self):
        seed, self._stamp = reload_seed(self.seed_path, self._stamp, "league sim")
        if seed is not None:
            self._seed = seed

    def handle(self, req):
        expected = "Basic " + base64.b64encode(("riot:" + self.password).encode()).decode()
        if req.headers.get("Authorization") != expected:
            return json_answer({"errorCode": "RPC_ERROR", "httpStatus": 401, "message": "Unauthorized"}, 401)
        if req.method != "GET":
            return json_answer({"httpStatus": 405, "message": "Method not allowed"}, 405)
        with self._lock:
            self._reload()
            return self._route(req)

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
