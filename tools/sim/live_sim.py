#!/usr/bin/env python3
"""The game's Live Client Data interface, simulated.

  GET /liveclientdata/allgamedata    the running game (no authentication)

Served on 127.0.0.1:2999 by default (the program asks only that address), over
TLS from the private League root (root=league-root, a leaf named rclient), as
the real game does. Only one such simulator can run at a time on a machine:
tests that start it share the ctest resource lock "port2999".

The game is ten players who arrive mixed (CHAOS, ORDER, CHAOS, ...), so the
program's ORDER-first ordering shows. The clock advances with real time and
the scores follow the clock, so two reads a few seconds apart differ. The
user is Ana ("activePlayer"), who plays Kai'Sa; another player's champion
comes only as a raw "game_character_displayname_" name (Wukong).

Seeds live in `live.json` (QV_SIM_<LABEL>_SEED), read again whenever the file
changes:

  {"running": true,          false: answers 404 like a game not started
   "start_time": 600.0,      game seconds at the simulator's start
   "speed": 1.0,             game seconds per real second
   "active": {"summonerName", "riotId"},
   "players": [player, ...]} in the order the game sends them

Misbehaviour goes through the rules file of simbase.py, as for the site.
"""
import json
import os
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from simbase import Behaviour, SimServer, json_answer, reload_seed  # noqa: E402

PATH = "/liveclientdata/allgamedata"
PORT = 2999


def _player(name, tag, champion, team, raw=None, items=()):
    return {
        "summonerName": name,
        "riotId": "%s#%s" % (name, tag),
        "riotIdGameName": name,
        "championName": champion,
        "rawChampionName": raw or "game_character_displayname_" + champion.replace("'", "").replace(" ", ""),
        "team": team,
        "items": [{"itemID": i, "displayName": "Item %d" % i} for i in items],
    }


def default_seed():
    # The championship of the site simulator's seeds: its first team plays as
    # CHAOS here, so the live game matches the series with the teams swapped.
    order = ["Flavia", "Gelu", "Horia", "Ioana", "Jean"]
    chaos = ["Ana", "Bogdan", "Cezar", "Dana", "Emil"]
    champions = {"Ana": "Kai'Sa", "Bogdan": "Ahri", "Cezar": "Wukong", "Dana": "Lulu", "Emil": "Dr. Mundo",
                 "Flavia": "Jinx", "Gelu": "Garen", "Horia": "Lux", "Ioana": "Annie", "Jean": "Olaf"}
    players = []
    for c, o in zip(chaos, order):
        for name, team in ((c, "CHAOS"), (o, "ORDER")):
            raw = "game_character_displayname_MonkeyKing" if champions[name] == "Wukong" else None
            players.append(_player(name, "EUW", champions[name], team, raw=raw, items=(1055, 3006)))
    return {"running": True, "start_time": 600.0, "speed": 1.0,
            "active": {"summonerName": "Ana", "riotId": "Ana#EUW"}, "players": players}


def game_document(seed, seconds):
    """The allgamedata document at `seconds` of game time."""
    minutes = seconds / 60.0
    players = []
    for seat, p in enumerate(seed.get("players", [])):
        q = dict(p)
        # Every seat advances at its own pace; all counts only grow.
        q["scores"] = {
            "kills": int(minutes * (seat % 4 + 1) / 6),
            "deaths": int(minutes * (seat % 3 + 1) / 8),
            "assists": int(minutes * (seat % 5 + 2) / 5),
            "creepScore": int(minutes * (5 + seat % 4)),
            "wardScore": round(minutes * 0.7, 1),
        }
        q["level"] = min(18, 1 + int(minutes / 1.6))
        q["isDead"] = int(seconds) % 97 == seat
        players.append(q)
    return {
        "activePlayer": dict(seed.get("active", {})),
        "allPlayers": players,
        "events": {"Events": []},
        "gameData": {"gameMode": "CLASSIC", "gameTime": round(seconds, 3), "mapName": "Map11",
                     "mapNumber": 11, "mapTerrain": "Default"},
    }


def _write_json(path, value):
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        json.dump(value, f, indent=1)
    os.replace(tmp, path)


class Simulator(SimServer):
    kind = "live"

    def __init__(self, root="league-root", port=PORT, **options):
        super().__init__(root=root, port=port, **options)
        self.seed_path = os.path.join(self.work_dir, "live.json")
        self._lock = threading.Lock()
        self._stamp = None
        self._seed = {}
        self._started = time.monotonic()
        _write_json(self.seed_path, default_seed())

    def environment(self, label):
        env = super().environment(label)
        env["QV_SIM_%s_SEED" % label.upper().replace("-", "_")] = self.seed_path
        return env

    def _current_seed(self):
        with self._lock:
            seed, self._stamp = reload_seed(self.seed_path, self._stamp, "live sim")
            if seed is not None:
                self._seed = seed
            return self._seed

    def handle(self, req):
        if req.method != "GET" or req.path != PATH:
            return Behaviour(status=404, body=b'{"errorCode":"RESOURCE_NOT_FOUND","httpStatus":404}',
                             content_type="application/json")
        seed = self._current_seed()
        if not seed.get("running", True):
            return Behaviour(status=404, body=b'{"errorCode":"RESOURCE_NOT_FOUND","httpStatus":404}',
                             content_type="application/json")
        elapsed = time.monotonic() - self._started
        seconds = float(seed.get("start_time", 0)) + elapsed * float(seed.get("speed", 1.0))
        return json_answer(game_document(seed, seconds))


if __name__ == "__main__":
    s = Simulator(port=int(sys.argv[1]) if len(sys.argv) > 1 else PORT).start()
    print("READY live %d (seeds: %s)" % (s.port, s.seed_path), flush=True)
    try:
        threading.Event().wait()
    except KeyboardInterrupt:
        s.stop()
