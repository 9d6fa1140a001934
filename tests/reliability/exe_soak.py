#!/usr/bin/env python3
"""The soak run on the real Quarvelin.exe under Wine.

The program pairs through its code field once, then runs on while passes are
asked for one after another with Ctrl+Shift+S (QV_EXE_SOAK_PASSES, 1,000 by
default) and the League client simulator lets a new game arrive every few
history pages. A pass is counted when the League client simulator is asked for
the summoner, which every pass does first. Every QV_EXE_SOAK_EVERY passes the
Wine process's private dirty memory, resident memory, open descriptors and
threads are read from /proc (Wine 8 keeps the Windows handles in its server and
gives no count of them; the descriptors are what those handles hold open here).
After the warm-up (QV_EXE_SOAK_WARMUP passes) private dirty memory must stay
within 1 MB of its value then and the descriptors must not grow; every game
that arrived must be at the site when the run ends.

  exe_soak.py <Quarvelin.exe>

Needs what exe_test.py needs (wine_harness.sh sets it) and the simulators'
variables (QV_SIM_SITE_*, QV_SIM_LEAGUE_*).
"""
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "shell"))
sys.path.insert(0, HERE)
import exe_test as t  # noqa: E402
import exe_kill_loop as loop  # noqa: E402

PASS_PATH = "GET /lol-summoner/v1/current-summoner "


class PassCounter:
    """Counts the passes from the League client simulator's recorded requests, reading only new ones."""

    def __init__(self, record):
        self.record = record
        self.next = 1  # the simulator numbers its requests from 1
        self.passes = 0

    def count(self):
        while True:
            path = os.path.join(self.record, "req-%04d.http" % self.next)
            try:
                with open(path, "rb") as f:
                    first = f.readline().decode("latin-1")
            except FileNotFoundError:
                return self.passes
            if not first:
                return self.passes  # still being written
            self.next += 1
            self.passes += first.startswith(PASS_PATH)

    def next_request(self):
        self.count()
        return self.next


def settle(counter, quiet=1.5):
    """Waits until the League client simulator has heard nothing for `quiet` seconds."""
    seen, since = counter.next_request(), time.monotonic()
    while time.monotonic() - since < quiet:
        time.sleep(0.1)
        if counter.next_request() != seen:
            seen, since = counter.next_request(), time.monotonic()


def measure(pid):
    rollup = t.read("/proc/%d/smaps_rollup" % pid)

    def kb(name):
        for line in rollup.splitlines():
            if line.startswith(name + ":"):
                return int(line.split()[1])
        return 0
    threads = 0
    for line in t.read("/proc/%d/status" % pid).splitlines():
        if line.startswith("Threads:"):
            threads = int(line.split()[1])
    return {"private_dirty": kb("Private_Dirty"), "resident": kb("Rss"),
            "descriptors": len(os.listdir("/proc/%d/fd" % pid)), "threads": threads}


def main(argv):
    if len(argv) != 1:
        sys.exit("usage: exe_soak.py <Quarvelin.exe>")
    t.EXE = argv[0]
    passes = int(os.environ.get("QV_EXE_SOAK_PASSES") or 1000)
    every = int(os.environ.get("QV_EXE_SOAK_EVERY") or 100)
    warmup = int(os.environ.get("QV_EXE_SOAK_WARMUP") or 100)
    arrive_every = int(os.environ.get("QV_EXE_SOAK_ARRIVE_EVERY") or 10)
    store_path = os.environ["QV_SIM_SITE_STORE"]
    arrivals_path = os.environ["QV_SIM_LEAGUE_ARRIVALS"]
    loop.arrive_every(arrive_every)

    t.fresh_data_folder()
    t.stop_leftovers()
    loop.pair()
    counter = PassCounter(os.environ["QV_SIM_LEAGUE_RECORD"])
    p = t.Program().wait_ready()
    t.wait_until("the window", t.main_window)
    t.wait_until("the first pass", lambda: counter.count() >= 1, timeout=60)
    began = time.monotonic()
    start = counter.count()
    samples = []
    print("soak (Quarvelin.exe under Wine): %d passes; pass, private dirty kB, resident kB, descriptors, threads"
          % passes, flush=True)
    done = 0
    while True:
        if done % every == 0 and (not samples or samples[-1][0] != done):
            # Read between passes: a pass holds its connections open until it ends.
            settle(counter)
            m = measure(p.proc.pid)
            samples.append((done, m))
            print("soak (exe): %6d %9d %9d %4d %3d" % (done, m["private_dirty"], m["resident"], m["descriptors"],
                                                      m["threads"]), flush=True)
        if done >= passes:
            break
        t.check(p.proc.poll() is None, "the program ended after %d passes" % done)
        t.x("xdotool", "key", "ctrl+shift+s")
        # The next pass has begun once the simulator is asked for the summoner.
        t.wait_until("pass %d" % (done + 1), lambda: counter.count() - start > done, timeout=60)
        done = counter.count() - start
    seconds = time.monotonic() - began

    # Let the last pass finish its uploads before the site's store is read.
    def not_at_site():
        arrived = loop.load_json(arrivals_path, {})
        stored = loop.load_json(store_path, {})
        return sum(1 for game, record in arrived.items() if stored.get(game) != record)
    try:
        t.wait_until("every game that arrived at the site", lambda: not_at_site() == 0, timeout=60)
        missing = 0
    except t.Failure:
        missing = not_at_site()
    t.quit_from_tray(p)

    base = next(m for n, m in samples if n >= warmup)
    after = [m for n, m in samples if n >= warmup]
    growth = max(m["private_dirty"] for m in after) - base["private_dirty"]
    fd_growth = max(m["descriptors"] for m in after) - base["descriptors"]
    arrived = len(loop.load_json(arrivals_path, {}))
    print("soak (exe): %d passes in %.0f s; after warm-up (pass %d): private dirty %+d kB at the peak, %+d kB at "
          "the end; descriptors %+d at the peak" % (done, seconds, warmup, growth,
                                                   samples[-1][1]["private_dirty"] - base["private_dirty"], fd_growth),
          flush=True)
    print("soak (exe): %d games arrived, %d not at the site when the run ended" % (arrived, missing), flush=True)
    ok = growth < 1024 and fd_growth <= 0 and missing == 0
    return 0 if ok else 1


if __name__ == "__main__":
    t.run_harness(main)
