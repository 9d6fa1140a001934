#!/usr/bin/env python3
"""Quarvelin.exe's footprint under Wine, side by side with a bare window program.

  footprint.py --exe Quarvelin.exe --bare bare_window.exe --work DIR
               [--release Quarvelin.exe --trust-root trust_root.exe --test-root root.pem]
               [--seconds 60] [--settle 20] [--short]

Both programs run in the same prefix, on the same display and through the same
window of time, so a noisy machine weighs on both alike; every figure is
printed beside the bare program's and the difference. For each state the two
are started afresh (the bare program first), left to settle, and watched:

  visible, peers up     the site, Data Dragon and League client simulators
                        running, the program paired with the site
  visible, offline      no peer reachable
  hidden to the tray    offline, the window closed to the notification area
  overlay, live game    overlay mode, the live game simulator up as well

What is read, all from /proc of each program's Wine process:

  private dirty, resident   smaps_rollup, at the end of the watch
  threads                   the task count at the end
  handles                   open descriptors at the end (Wine 8 keeps Windows
                            handles in its server and reports no count)
  CPU                       run time of every thread over the watch, from
                            schedstat, sampled four times a second so threads
                            that come and go are counted, as % of one core
  wake-ups                  per minute, the quarter-seconds in which a thread
                            ran, summed over the threads: a tick, a timer or a
                            message that wakes a sleeping thread counts once
                            (its round trips to the wine server within the
                            same quarter-second do not)

With --release, the release build as it ships is measured in the same run,
state by state, beside the same bare program: its site and Data Dragon go
through WinHTTP and the system's roots, so in "visible, peers up" and the
overlay state their simulators present leaves of a test root that is added to
the Wine user's root store for the run (and taken out again at the end);
without peers its site is unreachable. Its memory by mapping is printed, and
what it holds beyond the build with pinned roots.

The launch time is from starting Wine to the "window visible" line each
program writes (Quarvelin in its start-up log, the bare program in a file of
the same format), the median over the states.

--short runs one state (visible, offline) for a few seconds: it shows that the
script still works, nothing more; its figures mean little.

Needs QV_WINE, QV_DATA_FOLDER and DISPLAY as bench/footprint/run.sh sets them.
"""
import argparse
import datetime
import json
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
# The X and start-up log helpers of the executable's own tests.
sys.path.insert(0, os.path.join(ROOT, "tests", "shell"))
import exe_test as ui  # noqa: E402

WINE = ui.WINE
DATA = ui.DATA
HARNESS = os.path.join(ROOT, "tools", "sim", "harness.py")


def sim_ports():
    """The simulators' fixed ports, from the one file that names them."""
    ports = {}
    with open(os.path.join(ROOT, "tools", "sim", "ports.sh"), encoding="utf-8") as f:
        for line in f:
            m = re.match(r"^(QV_[A-Z_]+_PORT)=(\d+)$", line.strip())
            if m:
                ports[m.group(1)] = int(m.group(2))
    return ports


PORTS = sim_ports()
PEERS = ["site:port=%d" % PORTS["QV_SITE_SIM_PORT"], "ddragon:port=%d" % PORTS["QV_DDRAGON_SIM_PORT"],
         "league:wine=1"]
# The same peers for the release build: leaves of the root it is made to
# trust through the system's store instead of the pinned local roots.
RELEASE_PEERS = {PEERS[0]: PEERS[0] + ",root=system-test-root", PEERS[1]: PEERS[1] + ",root=system-test-root"}
LIVE = "live:port=2999"
PAIRING_CODE = "A7A0-0000-0001"  # the site simulator accepts it once per start

STATES = [
    ("visible, peers up", {"sims": PEERS, "hidden": False, "overlay": False}),
    ("visible, offline", {"sims": [], "hidden": False, "overlay": False}),
    ("hidden to the tray", {"sims": [], "hidden": True, "overlay": False}),
    ("overlay, live game", {"sims": PEERS + [LIVE], "hidden": False, "overlay": True}),
]

TICKS = os.sysconf("SC_CLK_TCK")


def log_time(line):
    """The wall-clock time of a start-up log line, in seconds since the epoch."""
    m = re.match(r"^pid=\d+ (\d{4}/\d\d/\d\d \d\d:\d\d:\d\d)\.(\d{6}) ", line)
    if not m:
        return None
    return time.mktime(time.strptime(m.group(1), "%Y/%m/%d %H:%M:%S")) + int(m.group(2)) / 1e6


def wine_path(path):
    return "Z:" + path.replace("/", "\\")


# ---- the simulators -------------------------------------------------------------

class Simulators:
    """The peers as one harness serving in the background; changed only when a state needs others."""

    def __init__(self):
        self.specs = []
        self.proc = None

    def want(self, specs):
        if specs == self.specs:
            return
        self.stop()
        if not specs:
            return
        args = [sys.executable, HARNESS]
        for s in specs:
            args += ["--sim", s]
        self.proc = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, text=True)
        ready = 0
        while ready < len(specs):
            line = self.proc.stdout.readline()
            if not line:
                raise ui.Failure("the simulators did not start (%s)" % " ".join(specs))
            ready += line.startswith("READY ")
        self.specs = list(specs)

    def stop(self):
        if self.proc and self.proc.poll() is None:
            self.proc.send_signal(signal.SIGINT)
            try:
                self.proc.wait(15)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.proc = None
        self.specs = []


# ---- the two programs -----------------------------------------------------------

class Quarvelin:
    def __init__(self, exe):
        known = {p for p, _ in ui.log_entries()}
        self.launched = time.time()
        self.proc = subprocess.Popen([WINE, exe], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
        self.pid = ui.wait_until("Quarvelin's start line",
                                 lambda: next((p for p, t in ui.log_entries() if p not in known and
                                               t.startswith("start ")), None))
        for text in ("window visible", "message loop ready", "tray ready="):
            ui.wait_log(self.pid, text, timeout=60)

    def visible_after(self):
        """Seconds from starting Wine to the window showing."""
        with open(ui.LOG, encoding="utf-8") as f:
            for line in f:
                if line.startswith("pid=%d " % self.pid) and line.rstrip("\n").endswith(" window visible"):
                    return log_time(line) - self.launched
        return None

    def hide(self):
        ui.close_window(ui.wait_until("the window", ui.main_window)[0])
        ui.wait_log(self.pid, "window closed: hidden to the tray")
        ui.wait_until("the window to hide", lambda: not ui.main_window())

    def quit(self):
        ui.tray_menu(["Up", "Return"])  # "Închide aplicația"
        try:
            self.proc.wait(30)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
            raise ui.Failure("Quarvelin did not quit from its tray menu")


class Bare:
    def __init__(self, exe, log):
        self.log = log
        before = self._lines()
        self.launched = time.time()
        self.proc = subprocess.Popen([WINE, exe, wine_path(log)], stdin=subprocess.DEVNULL,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.line = ui.wait_until("the bare window", lambda: next(iter(self._lines()[len(before):]), None), 60)

    def _lines(self):
        try:
            with open(self.log, encoding="utf-8") as f:
                return f.read().splitlines()
        except FileNotFoundError:
            return []

    def visible_after(self):
        return log_time(self.line) - self.launched

    def quit(self):
        self.proc.terminate()
        self.proc.wait()


# ---- what /proc says ------------------------------------------------------------

def read(path):
    try:
        with open(path) as f:
            return f.read()
    except OSError:
        return ""


def field(text, name):
    m = re.search(r"^%s:\s+(\d+)" % re.escape(name), text, re.M)
    return int(m.group(1)) if m else 0


class Watch:
    """Run time of every thread of a process, and the samples in which each ran."""

    def __init__(self, pid):
        self.pid = pid
        self.first = {}  # tid -> run time (ns) when first seen
        self.last = {}
        self.woke = 0
        self.started = time.monotonic()
        self.sample(initial=True)

    def sample(self, initial=False):
        tids = os.listdir("/proc/%d/task" % self.pid) if os.path.isdir("/proc/%d" % self.pid) else []
        for tid in tids:
            stat = read("/proc/%d/task/%s/schedstat" % (self.pid, tid)).split()
            if not stat:
                continue
            ran = int(stat[0])
            # A thread born during the watch counts from nothing.
            self.first.setdefault(tid, ran if initial else 0)
            if not initial and ran != self.last.get(tid, 0):
                self.woke += 1
            self.last[tid] = ran

    def finish(self):
        self.sample()
        seconds = time.monotonic() - self.started
        ns = sum(self.last[t] - self.first[t] for t in self.last)
        return {"cpu": 100.0 * ns / 1e9 / seconds, "wakeups": self.woke * 60.0 / seconds,
                "threads_seen": len(self.last)}


def memory(pid):
    rollup = read("/proc/%d/smaps_rollup" % pid)
    try:
        fds = len(os.listdir("/proc/%d/fd" % pid))
    except OSError:
        fds = 0
    return {"private_dirty": field(rollup, "Private_Dirty") / 1024.0, "rss": field(rollup, "Rss") / 1024.0,
            "threads": field(read("/proc/%d/status" % pid), "Threads"), "handles": fds}


def where(pid):
    """Private dirty kB by mapping: the file, or the kind of anonymous memory."""
    out, name = {}, None
    for line in read("/proc/%d/smaps" % pid).splitlines():
        head = re.match(r"^[0-9a-f]+-[0-9a-f]+ \S+ \S+ \S+ \S+\s*(.*)$", line)
        if head:
            name = os.path.basename(head.group(1)) if head.group(1) else "[anonymous]"
            continue
        if line.startswith("Private_Dirty:"):
            out[name] = out.get(name, 0) + int(line.split()[1])
    return out


def wineserver_ticks():
    """utime + stime of the prefix's wineserver (it works for both programs alike)."""
    pid = read(os.path.join(os.environ.get("QV_WINE_DIR", ""), "wineserver.pid")).strip()
    stat = read("/proc/%s/stat" % pid).rsplit(")", 1)[-1].split() if pid else []
    return int(stat[11]) + int(stat[12]) if len(stat) > 12 else None


# ---- a state --------------------------------------------------------------------

def prepare_data(overlay):
    os.makedirs(DATA, exist_ok=True)
    with open(os.path.join(DATA, "appearance.json"), "w") as f:
        json.dump({"opacity": 90, "overlay": overlay}, f, separators=(",", ":"))


def pair(exe):
    """Pairs the data folder's program with the site simulator through its code field."""
    q = Quarvelin(exe)
    try:
        ui.pair(q, ui.wait_until("the window", ui.main_window)[0], PAIRING_CODE, timeout=60)
    finally:
        q.quit()


def peers_for(exe, args, specs):
    if exe != args.release:
        return specs
    return [RELEASE_PEERS.get(s, s) for s in specs]


def trust_test_root(args, verb):
    subprocess.run([WINE, args.trust_root, verb, wine_path(os.path.abspath(args.test_root))], check=True,
                   stdin=subprocess.DEVNULL, timeout=120)


def run_state(exe, name, how, args, sims):
    sims.want(peers_for(exe, args, how["sims"]))
    prepare_data(how["overlay"])
    bare = Bare(args.bare, os.path.join(args.work, "bare-window.log"))
    q = None
    try:
        q = Quarvelin(exe)
        if how["hidden"]:
            q.hide()
        time.sleep(args.settle)
        watches = [Watch(q.proc.pid), Watch(bare.proc.pid)]
        server_before = wineserver_ticks()
        end = time.monotonic() + args.seconds
        while time.monotonic() < end:
            time.sleep(0.25)
            for w in watches:
                w.sample()
        server_after = wineserver_ticks()
        figures = {}
        for key, w, proc in (("ours", watches[0], q.proc), ("bare", watches[1], bare.proc)):
            if proc.poll() is not None:
                raise ui.Failure("a program ended during the watch (%s)" % name)
            figures[key] = w.finish()
            figures[key].update(memory(proc.pid))
        figures["server"] = None
        if server_before is not None and server_after is not None:
            figures["server"] = 100.0 * (server_after - server_before) / TICKS / args.seconds
        figures["launch"] = (q.visible_after(), bare.visible_after())
        figures["where"] = (where(q.proc.pid), where(bare.proc.pid))
        return figures
    finally:
        if q is not None and q.proc.poll() is None:
            q.quit()
        bare.quit()


# ---- the table ------------------------------------------------------------------

def row(label, ours, bare, unit, digits):
    fmt = "%%12.%df" % digits
    diff = ours - bare
    print("  %-34s %s %s %s  %s" % (label, fmt % ours, fmt % bare, (("%+12." + str(digits) + "f") % diff), unit))


def report(args, exe, results):
    print()
    print("%s beside a bare window program, under Wine, one prefix, one run" % exe)
    print("  %-34s %12s %12s %12s" % ("", "Quarvelin", "bare", "difference"))
    row("executable size", os.path.getsize(exe) / 1e6, os.path.getsize(args.bare) / 1e6, "MB", 3)
    launches = [r["launch"] for r in results.values() if r["launch"][0] is not None]
    if launches:
        ours = statistics.median(l[0] for l in launches) * 1000
        bare = statistics.median(l[1] for l in launches) * 1000
        row("launch to window visible (median)", ours, bare, "ms, %d launches" % len(launches), 0)
    for name, figures in results.items():
        q, b = figures["ours"], figures["bare"]
        print("%s (after %g s, watched %g s):" % (name, args.settle, args.seconds))
        row("private dirty", q["private_dirty"], b["private_dirty"], "MB", 1)
        row("resident", q["rss"], b["rss"], "MB", 1)
        row("handles (open descriptors)", q["handles"], b["handles"], "", 0)
        row("threads", q["threads"], b["threads"], "(%d seen during the watch)" % q["threads_seen"], 0)
        row("CPU", q["cpu"], b["cpu"], "% of a core", 3)
        row("wake-ups", q["wakeups"], b["wakeups"], "per minute", 0)
        if figures["server"] is not None:
            print("  %-34s %12.3f  %% of a core (serving both)" % ("wineserver CPU", figures["server"]))
    if args.where:
        name, figures = next(iter(results.items()))
        ours, bare = figures["where"]
        print("\nWhere the private dirty memory is (%s; kB, largest differences):" % name)
        diffs = sorted(set(ours) | set(bare), key=lambda k: -(ours.get(k, 0) - bare.get(k, 0)))
        for k in diffs[:args.where]:
            print("  %-40s %8d %8d %+8d" % (k[:40], ours.get(k, 0), bare.get(k, 0), ours.get(k, 0) - bare.get(k, 0)))


def where_beyond(results, name, base, exe, rows):
    """Private dirty kB by mapping of exe over base in one state, largest first."""
    ours, theirs = results[exe][name]["where"][0], results[base][name]["where"][0]
    print("\nWhere %s holds more than %s (%s; kB):" % (exe, base, name))
    keys = sorted(set(ours) | set(theirs), key=lambda k: -(ours.get(k, 0) - theirs.get(k, 0)))
    for k in keys[:rows]:
        print("  %-40s %8d %8d %+8d" % (k[:40], ours.get(k, 0), theirs.get(k, 0), ours.get(k, 0) - theirs.get(k, 0)))


def compare(results, before, after):
    """Before against after, each as its difference over the bare program beside it."""
    b, a = results[before], results[after]
    print("\nBefore (%s) and after (%s), each over the bare program beside it:" % (before, after))
    print("  %-34s %12s %12s %12s" % ("", "before", "after", "change"))
    for name in a:
        print("%s:" % name)
        for key, label, unit, digits in (("private_dirty", "private dirty", "MB", 1), ("rss", "resident", "MB", 1),
                                         ("threads", "threads", "", 0), ("handles", "handles", "", 0),
                                         ("cpu", "CPU", "% of a core", 3), ("wakeups", "wake-ups", "per minute", 0)):
            before_over, after_over = [r[name]["ours"][key] - r[name]["bare"][key] for r in (b, a)]
            fmt = "%%12.%df" % digits
            print("  %-34s %s %s %s  %s" % (label, fmt % before_over, fmt % after_over,
                                            ("%+12." + str(digits) + "f") % (after_over - before_over), unit))


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("--exe", required=True)
    p.add_argument("--bare", required=True)
    p.add_argument("--work", required=True, help="a folder for the bare program's log")
    p.add_argument("--seconds", type=float, default=60)
    p.add_argument("--settle", type=float, default=20)
    p.add_argument("--short", action="store_true", help="one state for a few seconds: the script works")
    p.add_argument("--states", help="comma-separated state numbers (1-4) to run")
    p.add_argument("--where", type=int, default=15, help="rows of the memory-by-mapping list (0: none)")
    p.add_argument("--before", help="earlier Quarvelin.exe builds, comma-separated, oldest first, measured in "
                   "the same run, state by state; each is compared with the next and the oldest with --exe")
    p.add_argument("--release", help="the release build as it ships, measured in the same run")
    p.add_argument("--trust-root", help="trust_root.exe, which puts --test-root in the Wine user's root store")
    p.add_argument("--test-root", help="the root (PEM) of the release build's simulators")
    args = p.parse_args()
    if args.release and not (args.trust_root and args.test_root):
        p.error("--release needs --trust-root and --test-root")
    ui.EXE = args.exe
    os.makedirs(args.work, exist_ok=True)
    states = STATES
    if args.short:
        states = [STATES[1]]
        args.seconds, args.settle = min(args.seconds, 5), min(args.settle, 1)
    elif args.states:
        states = [STATES[int(i) - 1] for i in args.states.split(",")]

    shutil.rmtree(DATA, ignore_errors=True)
    sims = Simulators()
    exes = (args.before.split(",") if args.before else []) + [args.exe]
    measured = exes + ([args.release] if args.release else [])
    results = {exe: {} for exe in measured}
    trusted = False
    try:
        if args.release:
            trust_test_root(args, "add")
            trusted = True
        if any(PEERS[0] in how["sims"] for _, how in states):
            sims.want(PEERS)
            prepare_data(False)
            pair(args.exe)
        for name, how in states:
            for exe in measured:
                print("%s, %s: watching..." % (name, exe), flush=True)
                results[exe][name] = run_state(exe, name, how, args, sims)
    except ui.Failure as e:
        print("footprint: %s" % e, file=sys.stderr)
        try:
            print("  startup.log:\n    " + "\n    ".join(ui.read(ui.LOG).splitlines()[-20:]), file=sys.stderr)
        except OSError:
            pass
        return 1
    finally:
        sims.stop()
        ui.stop_leftovers()
        if trusted:
            trust_test_root(args, "remove")
    for exe in measured:
        report(args, exe, results[exe])
    if args.release and args.where:
        for name in results[args.release]:
            where_beyond(results, name, args.exe, args.release, args.where)
    for before, after in zip(exes, exes[1:]):
        compare(results, before, after)
    if len(exes) > 2:
        compare(results, exes[0], exes[-1])
    return 0


if __name__ == "__main__":
    sys.exit(main())
