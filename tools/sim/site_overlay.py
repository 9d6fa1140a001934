"""The site's overlay and Random endpoints, for site_sim.py.

  GET  /api/players                        {"ok", "players": [leaderboard rows]}
  GET  /api/championships?status=active    {"ok", "championships": [series]}
  GET  /api/player/<name>?limit=10         {"ok", "matches": [past matches]}
                                           (the name percent-decoded; unknown -> [])
  GET  /api/build-recommendations?champion=<key>
                                           {"ok", "champion", "sample_count", "wins", "builds"}
  POST /api/sync/random  Bearer token, {"request_id": 32 hex digits}
                         -> {"ok", "posted", "retry", "championship_id", "error"}

Random is idempotent on request_id: the first request with an id creates a
championship (numbered from 100) and remembers its answer; the same id later
gets the same answer, without a second championship. The count of
championships created is written to `random.json` beside the seeds
({"created": n, "requests": {id: answer}}).

Seed keys in site.json (each optional; DEFAULTS below otherwise):

  "board": [rows], "championships": [series], "history": {name: [matches]},
  "recommendations": {champion key: reply}, and "random": switches for the
  answers of new requests:
     {"ok": false, "error": "Nu e nimeni în cameră."}   refused
     {"posted": false, "retry": true}                  try the same id later
     {"posted": false, "error": "Canal indisponibil."} created, not posted
     {"omit_ok": true} / {"omit_championship": true}   incomplete answers
  A lost answer after the site acted is the rules file's
  {"path": "/api/sync/random", "lost": 1}.
"""
import json
import os
import re
import urllib.parse

from simbase import json_answer

_ID = re.compile(r"^[a-f0-9]{32}$")


def _row(name, r10, g10, w10, r100, g100, w100, champ10, champ100, recent=True):
    return {"discord_username": name, "overall_rating": r10, "all_time_rating": r100,
            "last10_total": g10, "last10_wins": w10, "all_time_matches": g100,
            "all_time_wins": w100, "is_recent_active": recent,
            "last10_most_played_champion": {"name": champ10},
            "most_played_champion": {"name": champ100}}


DEFAULTS = {
    "board": [
        _row("ana.discord", 7.8, 10, 7, 7.1, 64, 38, "Ahri", "Lux"),
        _row("bogdan.discord", 6.9, 10, 5, 7.4, 120, 70, "Kai'Sa", "Jinx"),
        _row("cezar", 7.8, 10, 6, 6.2, 9, 5, "Wukong", "Wukong"),
        _row("dana", 5.4, 8, 3, 5.9, 30, 14, "Lulu", "Lulu", recent=None),
        _row("emil", 8.6, 10, 8, 8.0, 55, 36, "Dr. Mundo", "Garen", recent=False),
    ],
    "championships": [{
        "id": "42", "name": "Cupa de vineri", "status": "active", "score1": 1, "score2": 0,
        "teams": [
            {"number": 1, "players": [{"name": n, "avg_rating": 7.0} for n in
                                      ("Ana", "Bogdan", "Cezar", "Dana", "Emil")]},
            {"number": 2, "players": [{"name": n, "avg_rating": 6.5} for n in
                                      ("Flavia", "Gelu", "Horia", "Ioana", "Jean")]},
        ],
    }],
    "history": {
        "ana.discord": [
            {"game_id": "EUN1_1001", "champion": "Ahri", "win": 1, "kills": 8, "deaths": 2, "assists": 11,
             "rating": 8.4, "is_mvp": True, "items": [3089, 3020, 4645, 3157, 3135, 3165, 2055, 1],
             "timestamp": 1712345678901, "duration_minutes": 31.5},
            {"game_id": "EUN1_1000", "champion": "Lux", "win": 0, "kills": 2, "deaths": 6, "assists": 9,
             "rating": 5.1, "is_mvp": False, "items": "[6655, 3020, 3285]",
             "timestamp": 1712259278901, "duration_minutes": 27.0},
        ],
    },
    "recommendations": {
        "ahri": {"ok": True, "champion": "ahri", "sample_count": 12, "wins": 8,
                 "builds": [{"items": [6655, 3020, 4645, 3089], "appearances": 5, "wins": 4, "player": "ana.discord"}]},
        "kaisa": {"ok": True, "champion": "kaisa", "sample_count": 7, "wins": 4,
                  "builds": [{"items": "[3124, 3006, 3115]", "appearances": 3, "wins": 2, "player": "bogdan.discord"}]},
    },
}


class OverlayRoutes:
    """Routes of the overlay and Random; `site` is the site simulator."""

    def __init__(self, site):
        self.site = site
        self.random_path = os.path.join(site.work_dir, "random.json")
        self.created = 0
        self.answers = {}  # request id -> answer
        self._write()

    def forget(self):
        """A new round: no request seen, no championship created."""
        self.created = 0
        self.answers = {}
        self._write()

    def _write(self):
        with open(self.random_path + ".tmp", "w") as f:
            json.dump({"created": self.created, "requests": self.answers}, f, sort_keys=True)
        os.replace(self.random_path + ".tmp", self.random_path)

    def _seed(self, key):
        value = self.site._seed.get(key)
        return DEFAULTS[key] if value is None else value

    def route(self, req):
        """The answer for an overlay or Random request, else None."""
        if req.method == "GET":
            if req.path == "/api/players":
                return json_answer({"ok": True, "players": self._seed("board")})
            if req.path == "/api/championships":
                active = [c for c in self._seed("championships")
                          if req.query.get("status") != "active" or c.get("status") == "active"]
                return json_answer({"ok": True, "championships": active})
            if req.path.startswith("/api/player/"):
                name = urllib.parse.unquote(req.path[len("/api/player/"):])
                limit = int(req.query.get("limit") or 10)
                return json_answer({"ok": True, "matches": (self._seed("history").get(name) or [])[:limit]})
            if req.path == "/api/build-recommendations":
                champion = req.query.get("champion", "")
                reply = self._seed("recommendations").get(champion)
                if reply is None:
                    reply = {"ok": True, "champion": champion, "sample_count": 0, "wins": 0, "builds": []}
                return json_answer(reply)
        if req.method == "POST" and req.path == "/api/sync/random":
            return self._random(req)
        return None

    def _random(self, req):
        token, account = self.site._account(req)
        if account is None:
            return json_answer({"error": "Unauthorized"}, status=401)
        try:
            body = req.json()
        except ValueError:
            body = None
        rid = body.get("request_id") if isinstance(body, dict) else None
        if not isinstance(rid, str) or not _ID.match(rid):
            return json_answer({"error": "request_id invalid."}, status=400)
        answer = self.answers.get(rid)
        if answer is None:
            sw = self.site._seed.get("random") or {}
            answer = {"ok": bool(sw.get("ok", True)), "posted": False, "retry": False,
                      "championship_id": "", "error": sw.get("error", "")}
            if answer["ok"]:
                self.created += 1
                answer["championship_id"] = str(99 + self.created)
                answer["posted"] = bool(sw.get("posted", True))
                answer["retry"] = bool(sw.get("retry", False))
            if sw.get("omit_championship"):
                answer["championship_id"] = ""
            if sw.get("omit_ok"):
                del answer["ok"]
            self.answers[rid] = answer
            self._write()
        return json_answer(answer)
