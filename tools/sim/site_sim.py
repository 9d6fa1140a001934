#!/usr/bin/env python3
"""The community site, simulated: the sync endpoints the program calls.

  POST /api/sync/pair      {"code"} -> {"token", "summoner_name", "discord_username"}
                           a seeded one-time code, each usable once; else 401
  GET  /api/sync/config    Bearer token -> the account's configuration and roster
  POST /api/sync/identity  Bearer token, {"puuid", "game_name", "tag_line"}
                           -> the configuration, with the League account
                           associated when the user had none (or the same one)
  POST /api/sync           Bearer token, {"matches": [Match]}
                           -> {"ok": true, "match_results": [{"game_id", "status"}]}
                           "added" for a game the store lacks, "existing" when
                           the same record comes again, "updated" when it differs

A request without a known Bearer token on the last three gets 401.

Seeds live in `site.json` in the simulator's folder (QV_SIM_<LABEL>_SEED),
read again whenever the file changes; at start it holds DEFAULT_SEED:

  {"players": ["Ana", "Bogdan#EUNE", ...],       the roster
   "aliases": {"Ani": "Ana"},                     alias -> roster name
   "accounts": {"<token>": {"summoner_name": "Ana", "discord_username": "ana",
                            "puuid": "", "game_name": "", "tag_line": ""}},
   "codes": {"<code>": "<token>"}}                one-time codes

Codes used, identities associated and stored games survive a reload of the
seeds. The store is also written to `matches.json` (QV_SIM_<LABEL>_STORE)
after every change: game id -> the last record received; and every verdict
the site gives is appended to `uploads.log` (QV_SIM_<LABEL>_UPLOADS), one
line "<game id> <status>" per game received, so duplicates show. A seed key
"epoch" whose value changes empties the store, the upload log and Random's
answers (a new round of a harness, without a new simulator).

Misbehaviour goes through the rules file of simbase.py, per path:

  {"path": "/api/sync/config", "status": 401}                 expired pairing
  {"path": "/api/sync", "status": 500, "body": "{\"error\": \"x\"}"}
  {"path": "/api/sync", "status": 503}                        5xx without error
  {"path": "/api/sync/config", "status": 500, "size": 9000000}  oversized body
  {"path": "/api/sync/config", "status": 302, "location": "https://elsewhere/"}
  {"path": "/api/sync/config", "delay": 30}                    slow answer
  {"path": "/api/sync/pair", "lost": 1}                         lost answer

A rule with status, body or size answers instead of the site (the site does
nothing); delay and the rest are layered over the site's own answer; "lost"
lets the site act (the code is used up, the game stored) and then drops the
connection without answering.
"""
import hashlib
import json
import os
import sys
import threading

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from simbase import Behaviour, Rules, SimServer, json_answer, reload_seed  # noqa: E402
from site_overlay import OverlayRoutes  # noqa: E402  (overlay and Random endpoints)


def _demo_token(name):
    return hashlib.sha256(("quarvelin-demo-" + name).encode()).hexdigest()


DEFAULT_SEED = {
    "players": ["Ana", "Bogdan#EUNE", "Cezar", "Dana", "Emil", "Flavia", "Gelu", "Horia", "Ioana", "Jean"],
    "aliases": {"Ani": "Ana"},
    "accounts": {
        _demo_token("ana"): {"summoner_name": "Ana", "discord_username": "ana.discord",
                             "puuid": "", "game_name": "", "tag_line": ""},
        _demo_token("bogdan"): {"summoner_name": "Bogdan#EUNE", "discord_username": "bogdan.discord",
                                "puuid": "", "game_name": "", "tag_line": ""},
    },
    "codes": {
        "A7A0-0000-0001": _demo_token("ana"),
        "A7A0-0000-0002": _demo_token("ana"),
        "B0DA-0000-0001": _demo_token("bogdan"),
    },
}

_rule = threading.local()  # the rule that matched the request being served


class _SiteRules(Rules):
    """Rules that also tell the site which rule matched (for "lost")."""

    def match(self, method, path):
        rule = super().match(method, path)
        _rule.current = rule
        return rule


class Simulator(SimServer):
    kind = "site"

    def __init__(self, **options):
        super().__init__(**options)
        self.rules = _SiteRules(self.rules.path)
        self.seed_path = os.path.join(self.work_dir, "site.json")
        self.store_path = os.path.join(self.work_dir, "matches.json")
        self.uploads_path = os.path.join(self.work_dir, "uploads.log")
        self._epoch = None
        self._lock = threading.Lock()
        self._stamp = None
        self._seed = {}
        self._used_codes = set()
        self._identities = {}  # token -> (puuid, game_name, tag_line)
        self._store = {}       # game id -> record
        with open(self.seed_path + ".tmp", "w") as f:
            json.dump(DEFAULT_SEED, f, indent=1)
        os.replace(self.seed_path + ".tmp", self.seed_path)
        self._write_store()
        open(self.uploads_path, "w").close()
        self.overlay = OverlayRoutes(self)

    def environment(self, label):
        env = super().environment(label)
        p = "QV_SIM_%s_" % label.upper().replace("-", "_")
        env[p + "SEED"] = self.seed_path
        env[p + "STORE"] = self.store_path
        env[p + "UPLOADS"] = self.uploads_path
        return env

    # ---- seeds and store --------------------------------------------------

    def _reload(self):
        seed, self._stamp = reload_seed(self.seed_path, self._stamp, "site sim")
        if seed is not None:
            self._seed = seed
            if seed.get("epoch") != self._epoch:
                if self._epoch is not None or seed.get("epoch") is not None:
                    self._store = {}
                    self._write_store()
                    open(self.uploads_path, "w").close()
                    self.overlay.forget()
                self._epoch = seed.get("epoch")

    def _write_store(self):
        with open(self.store_path + ".tmp", "w") as f:
            json.dump(self._store, f, sort_keys=True)
        os.replace(self.store_path + ".tmp", self.store_path)

    def _account(self, req):
        auth = req.headers.get("Authorization") or ""
        if not auth.startswith("Bearer "):
            return None, None
        token = auth[len("Bearer "):]
        account = (self._seed.get("accounts") or {}).get(token)
        return (token, account) if isinstance(account, dict) else (None, None)

    def _config(self, token, account):
        puuid, game, tag = self._identities.get(
            token, (account.get("puuid", ""), account.get("game_name", ""), account.get("tag_line", "")))
        return {
            "discord_username": account.get("discord_username", ""),
            "puuid": puuid,
            "game_name": game,
            "tag_line": tag,
            "aliases": self._seed.get("aliases") or {},
            "summoner_name": account.get("summoner_name", ""),
            "players": self._seed.get("players") or [],
        }

    # ---- routes -------------------------------------------------------------

    def handle(self, req):
        rule = getattr(_rule, "current", None)
        with self._lock:
            self._reload()
            answer = self._route(req)
        if rule is not None and rule.get("lost"):
            return Behaviour(drop=True)
        return answer

    def _route(self, req):
        answer = self.overlay.route(req)
        if answer is not None:
            return answer
        routes = {
            ("POST", "/api/sync/pair"): self._pair,
            ("GET", "/api/sync/config"): self._get_config,
            ("POST", "/api/sync/identity"): self._identity,
            ("POST", "/api/sync"): self._sync,
        }
        route = routes.get((req.method, req.path))
        if route is None:
            return json_answer({"error": "Not found"}, status=404)
        try:
            body = req.json() if req.body else None
        except ValueError:
            return json_answer({"error": "Cerere invalidă."}, status=400)
        if req.path == "/api/sync/pair":
            return route(body)
        token, account = self._account(req)
        if account is None:
            return json_answer({"error": "Unauthorized"}, status=401)
        return route(token, account, body)

    def _pair(self, body):
        code = body.get("code") if isinstance(body, dict) else None
        if not isinstance(code, str):
            return json_answer({"error": "Cerere invalidă."}, status=400)
        token = (self._seed.get("codes") or {}).get(code)
        account = (self._seed.get("accounts") or {}).get(token) if isinstance(token, str) else None
        if code in self._used_codes or not isinstance(account, dict):
            return json_answer({"error": "Cod invalid."}, status=401)
        self._used_codes.add(code)
        return json_answer({
            "token": token,
            "summoner_name": account.get("summoner_name", ""),
            "discord_username": account.get("discord_username", ""),
        })

    def _get_config(self, token, account, _body):
        return json_answer(self._config(token, account))

    def _identity(self, token, account, body):
        fields = ("puuid", "game_name", "tag_line")
        if not isinstance(body, dict) or not all(isinstance(body.get(k), str) and body[k] for k in fields):
            return json_answer({"error": "Identitate incompletă."}, status=400)
        current = self._config(token, account)["puuid"]
        if not current or current == body["puuid"]:
            self._identities[token] = tuple(body[k] for k in fields)
        return json_answer(self._config(token, account))

    def _sync(self, _token, _account, body):
        matches = body.get("matches") if isinstance(body, dict) else None
        if not isinstance(matches, list) or not matches:
            return json_answer({"error": "Niciun meci."}, status=400)
        results = []
        for match in matches:
            game_id = match.get("game_id") if isinstance(match, dict) else None
            if not isinstance(game_id, str) or not game_id:
                return json_answer({"error": "Meci fără game_id."}, status=400)
            before = self._store.get(game_id)
            status = "added" if before is None else ("existing" if before == match else "updated")
            self._store[game_id] = match
            results.append({"game_id": game_id, "status": status})
        self._write_store()
        with open(self.uploads_path, "a") as f:
            f.write("".join("%s %s\n" % (r["game_id"], r["status"]) for r in results))
        return json_answer({"ok": True, "match_results": results})


if __name__ == "__main__":
    s = Simulator(port=int(sys.argv[1]) if len(sys.argv) > 1 else 0).start()
    print("READY site %d (seeds: %s)" % (s.port, s.seed_path), flush=True)
    try:
        threading.Event().wait()
    except KeyboardInterrupt:
        s.stop()
