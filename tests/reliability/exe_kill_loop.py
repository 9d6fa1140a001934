#!/usr/bin/env python3
"""Kill loops on the real Quarvelin.exe under Wine.

The program pairs through its code field once; then it is started and killed
(SIGKILL to the Wine process) at a random moment of its first pass, again and
again (QV_EXE_KILL_LOOPS, 50 by default), on the same data folder. So that the
kills land inside passes with work to do, the simulators answer each game and
each upload a little late (QV_EXE_KILL_DELAY seconds, a pass of 40 games then
takes several seconds) and a new game arrives with every history page asked
for. After every
kill state.json must be whole JSON holding the protected token (it cannot be
unprotected outside the program, which the next start does), and every game it
calls done must be at the site. At the end one run that is not killed syncs
the rest (a pass on each Ctrl+Shift+S): every eligible game at the site once
with its record, the ineligible ones ignored, only the unsendable ones pending.

  exe_kill_loop.py <Quarvelin.exe>

Needs what exe_test.py needs (wine_harness.sh sets it) and the simulators'
variables (QV_SIM_SITE_*, QV_SIM_LEAGUE_*).
"""
import json
import os
import random
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "shell"))
import exe_test as t  # noqa: E402

CODE = "A7A0-0000-0001"  # one of the site simulator's default codes


def state_path():
    return os.path.join(t.DATA, "state.json")


def load_json(path, default=None):
    try:
        with open(path, encoding="utf-8") as f:
            return json.load(f)
    except (OSError, ValueError):
        return default


def write_json(path, value):
    with open(path + ".tmp", "w") as f:
        json.dump(value, f)
    os.replace(path + ".tmp", path)


def arrive_every(pages):
    """A new game in the League client with every `pages`-th history page asked for (0: none)."""
    seed = load_json(os.environ["QV_SIM_LEAGUE_SEED"], {})
    seed["arrive_every"] = pages
    write_json(os.environ["QV_SIM_LEAGUE_SEED"], seed)


def late_answers(delay):
    """Games and uploads answered `delay` seconds late (0: on time)."""
    write_json(os.environ["QV_SIM_LEAGUE_RULES"],
               [{"prefix": "/lol-match-history/v1/games/", "delay": delay}] if delay else [])
    write_json(os.environ["QV_SIM_SITE_RULES"], [{"method": "POST", "path": "/api/sync", "delay": delay}] if delay else [])


def stamp(path):
    try:
        st = os.stat(path)
    except FileNotFoundError:
        return None
    return st.st_ino, st.st_mtime_ns, st.st_size


def pair():
    p = t.Program().wait_ready()
    t.pair(p, t.wait_until("the window", t.main_window)[0], CODE)
    t.quit_from_tray(p)


def main(argv):
    if len(argv) != 1:
        sys.exit("usage: exe_kill_loop.py <Quarvelin.exe>")
    t.EXE = argv[0]
    loops = int(os.environ.get("QV_EXE_KILL_LOOPS") or 50)
    window = float(os.environ.get("QV_EXE_KILL_WINDOW") or 8.0)
    seed = int(os.environ.get("QV_RELIABILITY_SEED") or random.SystemRandom().randrange(1 << 32))
    rng = random.Random(seed)
    print("kill loops (Quarvelin.exe under Wine): random seed %d (QV_RELIABILITY_SEED replays it)" % seed, flush=True)
    store_path = os.environ["QV_SIM_SITE_STORE"]
    uploads_path = os.environ["QV_SIM_SITE_UPLOADS"]
    expected = load_json(os.environ["QV_SIM_LEAGUE_EXPECTED"])
    records, ignored, pending = expected["records"], set(expected["ignored"]), set(expected["pending"])
    t.check(len(records) + len(ignored) + len(pending) == 40, "the League client simulator must hold 40 games")

    arrivals_path = os.environ["QV_SIM_LEAGUE_ARRIVALS"]
    delay = float(os.environ.get("QV_EXE_KILL_DELAY") or 0.1)
    late_answers(delay)
    arrive_every(1)

    def expected_records():
        """The default history's records and those of the games that arrived since."""
        return {**records, **load_json(arrivals_path, {})}

    t.fresh_data_folder()
    t.stop_leftovers()
    pair()
    in_replacement = damaged = lost = mid_pass = 0
    last_tmp = None
    for n in range(loops):
        p = t.Program()  # returns once its start line is in the log
        time.sleep(rng.uniform(0, window))
        p.kill()
        tmp = stamp(state_path() + ".tmp")
        if tmp is not None and tmp != last_tmp:
            in_replacement += 1
        last_tmp = tmp
        s = load_json(state_path())
        if not isinstance(s, dict) or s.get("version") != 2 or not s.get("protected_token"):
            damaged += 1
            print("loop %d: state.json damaged: %r" % (n + 1, t.read(state_path()) if os.path.exists(state_path())
                                                         else "missing"), flush=True)
            continue
        stored = load_json(store_path, {})
        # Killed before its pass had sent every eligible game the client offered.
        mid_pass += bool(set(expected_records()) - set(s.get("done") or {}))
        for game in s.get("done") or {}:
            if game not in stored:
                lost += 1
                print("loop %d: game %s done here but not at the site" % (n + 1, game), flush=True)

    # The run that is not killed: a pass at start, then one per Ctrl+Shift+S,
    # with no more games arriving and no more delays.
    arrive_every(0)
    late_answers(0)
    p = t.Program().wait_ready()
    t.wait_until("the window", t.main_window)

    def synced():
        s = load_json(state_path(), {})
        if set(load_json(store_path, {})) >= set(expected_records()) and set(s.get("pending") or {}) == pending:
            return True
        t.x("xdotool", "key", "ctrl+shift+s")
        time.sleep(3)
        return False
    t.wait_until("every eligible game at the site", synced, timeout=180)
    t.quit_from_tray(p)

    s = load_json(state_path(), {})
    stored = load_json(store_path, {})
    eligible = expected_records()
    for game, record in eligible.items():
        if stored.get(game) != record or game not in (s.get("done") or {}):
            lost += 1
            print("eligible game %s lost or changed" % game, flush=True)
    t.check(set(stored) == set(eligible),
            "the site holds games it should not: %s" % sorted(set(stored) - set(eligible)))
    t.check(set(s.get("ignored") or {}) == ignored, "ignored: %s" % sorted(s.get("ignored") or {}))
    t.check(set(s.get("pending") or {}) == pending, "pending: %s" % sorted(s.get("pending") or {}))
    verdicts = {}
    with open(uploads_path) as f:
        for line in f:
            game, verdict = line.split()
            verdicts[verdict] = verdicts.get(verdict, 0) + 1
    print("kill loops (Quarvelin.exe under Wine): loops %d, kills before the pass had sent everything %d, "
          "kills inside a file replacement %d, eligible games %d, games lost %d, damaged files %d, "
          "duplicate uploads answered \"existing\" %d, records changed %d"
          % (loops, mid_pass, in_replacement, len(eligible), lost, damaged, verdicts.get("existing", 0),
             verdicts.get("updated", 0)), flush=True)
    return 0 if lost == 0 and damaged == 0 and verdicts.get("updated", 0) == 0 else 1


if __name__ == "__main__":
    t.run_harness(main)
