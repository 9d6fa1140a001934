#!/usr/bin/env python3
"""The real Quarvelin.exe under Wine, observed through its start-up log, the
X windows Wine makes for it (xdotool, xprop) and the files it writes.

  exe_test.py <Quarvelin.exe> [test names...]

Needs QV_WINE (the wine binary), QV_DATA_FOLDER (the data folder as a Linux
path) and DISPLAY, as exe_test.sh sets them. The program is single-instance
per prefix, so these tests run one at a time and leave nothing running.
"""
import json
import os
import re
import shutil
import subprocess
import sys
import time
import traceback

EXE = None
WINE = os.environ.get("QV_WINE", "wine")
DATA = os.environ.get("QV_DATA_FOLDER", "")
LOG = os.path.join(DATA, "startup.log")
APPEARANCE = os.path.join(DATA, "appearance.json")
TITLE = "^Quarvelin$"


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def needs(present, what):
    """Whether a prerequisite is there. Under ctest (QV_PREREQUISITES=required,
    set by the test wiring) a missing one is a failure that names it; run by
    hand, the test is skipped and says why."""
    if present:
        return True
    if os.environ.get("QV_PREREQUISITES") == "required":
        raise Failure("missing prerequisite: %s" % what)
    print("  SKIPPED: missing prerequisite: %s" % what, flush=True)
    return False


def wait_until(what, predicate, timeout=20.0):
    end = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > end:
            raise Failure("timed out waiting for " + what)
        time.sleep(0.1)


def x(*args):
    """Runs an X tool; its output, or "" when it fails (xdotool search finding nothing)."""
    done = subprocess.run(list(args), capture_output=True, text=True, timeout=30)
    return done.stdout if done.returncode == 0 else ""


# ---- the start-up log --------------------------------------------------------

LINE = re.compile(r"^pid=(\d+) \d{4}/\d\d/\d\d \d\d:\d\d:\d\d\.\d{6} (.*)$")


def log_entries():
    """(pid, text) for every line of startup.log."""
    try:
        with open(LOG, encoding="utf-8") as f:
            lines = f.read().splitlines()
    except FileNotFoundError:
        return []
    entries = []
    for line in lines:
        m = LINE.match(line)
        if m:
            entries.append((int(m.group(1)), m.group(2)))
    return entries


def texts(pid):
    return [t for p, t in log_entries() if p == pid]


def wait_log(pid, text, timeout=20.0):
    """Waits for a line from that process; a text ending in '=' matches a prefix."""
    def found():
        for t in texts(pid):
            if t == text or (text.endswith("=") and t.startswith(text)):
                return t
        return None
    return wait_until("log line %r from pid %d" % (text, pid), found, timeout)


# ---- the program ---------------------------------------------------------------

class Program:
    """One run of Quarvelin.exe; its Windows pid is read from the log."""

    def __init__(self):
        self.known = {p for p, _ in log_entries()}
        self.proc = subprocess.Popen([WINE, EXE], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
        self.pid = wait_until("the program's start line", self._new_pid)

    def _new_pid(self):
        for p, t in log_entries():
            if p not in self.known and t.startswith("start "):
                return p
        return None

    def wait_ready(self):
        for text in ("start 1.0.0-beta.15", "window visible", "message loop ready", "tray ready="):
            wait_log(self.pid, text)
        return self

    def wait_exit(self, timeout=30.0):
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            raise Failure("the program did not end")

    def texts(self):
        return texts(self.pid)

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()


def main_window(visible_only=True):
    ids = x("xdotool", "search", "--onlyvisible", "--name", TITLE) if visible_only else \
        x("xdotool", "search", "--name", TITLE)
    return [int(w) for w in ids.split()]


def geometry(window):
    out = x("xdotool", "getwindowgeometry", str(window))
    pos = re.search(r"Position: (-?\d+),(-?\d+)", out)
    size = re.search(r"Geometry: (\d+)x(\d+)", out)
    check(pos and size, "no geometry for window %d" % window)
    return tuple(int(v) for v in pos.groups() + size.groups())


def screen():
    width, height = x("xdotool", "getdisplaygeometry").split()
    return int(width), int(height)


def centred():
    """Where the window first shows: 320 x 154 at 96 DPI, centred on the screen."""
    width, height = screen()
    return (width - 320) // 2, (height - 154) // 2


def docked():
    """The overlay's place: top centre of the screen."""
    return (screen()[0] - 320) // 2, 0


def opacity(window):
    """Wine puts a layered window's alpha on its X window as _NET_WM_WINDOW_OPACITY."""
    out = x("xprop", "-id", str(window), "_NET_WM_WINDOW_OPACITY")
    m = re.search(r"= (\d+)", out)
    return int(m.group(1)) if m else None


def tray_menu(keys):
    """Right-click on the program's icon in Wine's tray window, then keys in the menu."""
    trays = wait_until("the tray window", lambda: x("xdotool", "search", "--onlyvisible", "--name",
                                                   "^Wine System Tray$").split())
    left, top, _, height = geometry(int(trays[0]))
    before = set(x("xdotool", "search", "--onlyvisible", "--name", "").split())
    x("xdotool", "mousemove", str(left + height // 2), str(top + height // 2), "click", "3")
    menu = wait_until("the tray menu", lambda: set(x("xdotool", "search", "--onlyvisible", "--name", "").split())
                      - before)
    # The menu's own window takes the keys even when the program's window is
    # hidden and another program had the keyboard.
    x("xdotool", "windowfocus", "--sync", sorted(menu)[0])
    time.sleep(0.3)
    for key in keys:
        x("xdotool", "key", key)
        time.sleep(0.2)


def close_window(window):
    """Alt+F4 on the window, focused by a click on its body (below the header)."""
    left, top, _, _ = geometry(window)
    x("xdotool", "mousemove", str(left + 160), str(top + 70), "click", "1")
    x("xdotool", "windowfocus", "--sync", str(window))
    time.sleep(0.3)
    x("xdotool", "key", "alt+F4")


def quit_from_tray(program):
    tray_menu(["Up", "Return"])  # the last item: "Închide aplicația"
    program.wait_exit()


def pair(program, window, code="A7A0-0000-0001", timeout=30.0):
    """Types a pairing code into the field the unpaired Profil page offers, presses "Leagă", waits for the pairing."""
    left, top, _, _ = geometry(window)
    # The field at (12, 95) and "Leagă" at (235, 95).
    x("xdotool", "mousemove", str(left + 60), str(top + 111), "click", "1")
    x("xdotool", "type", "--delay", "40", code)
    x("xdotool", "mousemove", str(left + 270), str(top + 111), "click", "1")
    wait_log(program.pid, "pairing queued (pairing field)")
    wait_log(program.pid, "sync: paired", timeout=timeout)


def site_requests(site, before, start):
    """The requests the site simulator recorded since `before` whose request line begins with `start`."""
    found = []
    for f in sorted(set(os.listdir(site)) - before):
        if f.startswith("req-") and f.endswith(".http") and read(os.path.join(site, f)).startswith(start):
            found.append(f)
    return found


def fresh_data_folder():
    shutil.rmtree(DATA, ignore_errors=True)


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


# ---- tests ----------------------------------------------------------------------

def test_starts_and_quits_from_the_tray():
    p = Program().wait_ready()
    check(wait_log(p.pid, "tray ready=") == "tray ready=true", "no tray icon")
    windows = wait_until("the window", main_window)
    check(len(windows) == 1, "expected one window, got %r" % windows)
    check(geometry(windows[0]) == centred() + (320, 154), "window at %r" % (geometry(windows[0]),))
    check(p.proc.poll() is None, "the program ended on its own")

    quit_from_tray(p)
    check(p.proc.returncode == 0, "exit status %r" % p.proc.returncode)
    t = p.texts()
    for line in ("quit requested", "window destroyed", "sync worker end", "exit"):
        check(line in t, "missing %r in %r" % (line, t))
    # The program ends only after the sync worker has finished.
    check(t.index("window destroyed") < t.index("sync worker end") < t.index("exit"), "order: %r" % t)
    check(t[-1] == "exit", "last line %r" % t[-1])
    check(not main_window(visible_only=False), "a window survived")


def test_second_start_activates_the_first():
    first = Program().wait_ready()
    close_window(wait_until("the window", main_window)[0])  # hidden to the tray
    wait_log(first.pid, "window closed: hidden to the tray")
    wait_until("the window to hide", lambda: not main_window())

    second = Program()
    check(second.wait_exit(20) == 0, "second copy exit status %r" % second.proc.returncode)
    check(second.texts() == ["start 1.0.0-beta.15", "existing instance; waiting for activation",
                             "existing instance activated", "exit"], "second copy logged %r" % second.texts())
    wait_log(first.pid, "activated by another instance")
    check(len(wait_until("the first window to show again", main_window)) == 1, "not exactly one window")
    check(len(main_window(visible_only=False)) == 1, "the second copy made a window")
    quit_from_tray(first)


def test_closing_with_the_tray_icon_hides_the_window():
    p = Program().wait_ready()
    window = wait_until("the window", main_window)[0]
    close_window(window)
    wait_log(p.pid, "window closed: hidden to the tray")
    wait_until("the window to hide", lambda: not main_window())
    check(p.proc.poll() is None, "closing ended the program")
    check(main_window(visible_only=False) == [window], "the window was destroyed")
    tray_menu(["Down", "Down", "Return"])  # "Deschide Quarvelin"
    wait_until("the window to show again", main_window)
    quit_from_tray(p)


def test_shortcut_queues_a_sync():
    p = Program().wait_ready()
    wait_until("the window", main_window)
    x("xdotool", "key", "ctrl+shift+s")
    wait_log(p.pid, "sync queued (shortcut)")
    # Hidden in the tray, the shortcut still reaches the program while another
    # program has the keyboard (Wine sees keys only while one of its windows
    # has the X focus: the tray window stands in for the game).
    close_window(main_window()[0])
    wait_until("the window to hide", lambda: not main_window())
    tray = x("xdotool", "search", "--onlyvisible", "--name", "^Wine System Tray$").split()[0]
    x("xdotool", "windowfocus", "--sync", tray)
    time.sleep(0.3)
    x("xdotool", "key", "ctrl+shift+s")
    wait_until("a second queued sync", lambda: p.texts().count("sync queued (shortcut)") == 2)
    quit_from_tray(p)


def test_startup_log_rotation():
    os.makedirs(DATA, exist_ok=True)
    big = b"x" * 262143 + b"\n"  # 262,144 bytes: kept
    with open(LOG, "wb") as f:
        f.write(big + b"\n")      # 262,145 bytes: moved aside
    p = Program().wait_ready()
    quit_from_tray(p)
    with open(LOG + ".previous", "rb") as f:
        check(f.read() == big + b"\n", "the old log was not moved aside whole")
    with open(LOG, "rb") as f:
        check(f.read().startswith(b"pid=%d " % p.pid), "the new log does not begin with this run")

    os.remove(LOG + ".previous")
    with open(LOG, "wb") as f:
        f.write(big)
    p = Program().wait_ready()
    quit_from_tray(p)
    check(not os.path.exists(LOG + ".previous"), "a log of exactly 256 KiB was moved")
    with open(LOG, "rb") as f:
        content = f.read()
    check(content.startswith(big) and b"start 1.0.0-beta.15" in content[len(big):], "the log was not appended to")


def test_overlay_mode_and_opacity_survive_a_restart():
    p = Program().wait_ready()
    window = wait_until("the window", main_window)[0]
    check(geometry(window)[:2] == centred(), "not centred")
    tray_menu(["Down", "Return"])  # "Overlay"
    wait_until("the overlay docked at the top centre", lambda: geometry(window)[:2] == docked())
    wait_until("appearance.json", lambda: os.path.exists(APPEARANCE) and
               read(APPEARANCE) == '{"opacity":90,"overlay":true}')
    check(opacity(window) == 230 * 0xFFFFFFFF // 255, "overlay alpha %r" % opacity(window))
    tray_menu(["Down"] * 7 + ["Return"])  # "Transparență overlay": 90 -> 75
    wait_until("the saved opacity", lambda: read(APPEARANCE) == '{"opacity":75,"overlay":true}')
    wait_until("alpha 191", lambda: opacity(window) == 191 * 0xFFFFFFFF // 255)
    quit_from_tray(p)

    p = Program().wait_ready()
    window = wait_until("the window", main_window)[0]
    wait_until("the overlay docked after the restart", lambda: geometry(window)[:2] == docked())
    check(geometry(window)[2:] == (320, 154), "overlay size %r" % (geometry(window)[2:],))
    check(opacity(window) == 191 * 0xFFFFFFFF // 255, "alpha after the restart %r" % opacity(window))
    tray_menu(["Down", "Return"])  # back to the normal window, where it first showed
    wait_until("the normal position", lambda: geometry(window)[:2] == centred())
    wait_until("normal mode saved", lambda: read(APPEARANCE) == '{"opacity":75,"overlay":false}')
    quit_from_tray(p)


def test_pairing_through_the_code_field():
    site = os.environ.get("QV_SIM_SITE_RECORD")
    if not needs(site, "the site simulator"):
        return
    p = Program().wait_ready()
    pair(p, wait_until("the window", main_window)[0])
    events = read(os.path.join(site, "events.log"))
    check("request" in events, "the site saw no request")
    requests = [read(os.path.join(site, f)) for f in sorted(os.listdir(site)) if f.startswith("req-")]
    check(any(r.startswith("POST /api/sync/pair ") and "A7A0-0000-0001" in r for r in requests), "no pairing request")
    check(os.path.exists(os.path.join(DATA, "state.json")), "no state.json")
    check("A7A0-0000-0001" not in read(LOG), "the code reached the log")
    quit_from_tray(p)


def test_overlay_feed_loads_from_the_site():
    site = os.environ.get("QV_SIM_SITE_RECORD")
    if not needs(site, "the site simulator"):
        return
    before = set(os.listdir(site))
    p = Program().wait_ready()
    # Unpaired, the window opens on the Profil page, whose data is the leaderboard.
    wait_until("the leaderboard request", lambda: site_requests(site, before, "GET /api/players "))
    quit_from_tray(p)


# ---- the drawn panel -------------------------------------------------------------

SHOTS = os.environ.get("QV_SCREENSHOTS", "")

PANEL = (0x11, 0x14, 0x1B)      # the expanded panel's background
STRIP = (0x13, 0x15, 0x1E)      # the collapsed strip's background
GOLD = (0xD3, 0xB7, 0x7D)       # the accent
SEPARATOR = (0x25, 0x2A, 0x34)
PLACEHOLDER = (0x24, 0x27, 0x33)  # an icon not (yet) downloaded
HINT = (0x96, 0x9D, 0xAF)       # secondary text: the header's hint
HOVER = (0x24, 0x29, 0x36)      # a header button under the pointer


class Shot:
    """A picture of the window: the screen cut to its geometry, read as RGB."""

    def __init__(self, window, name):
        left, top, width, height = geometry(window)
        self.width, self.height = width, height
        self.path = os.path.join(SHOTS, name + ".png")
        crop = "%dx%d+%d+%d" % (width, height, left, top)
        subprocess.run(["import", "-window", "root", "-crop", crop, "+repage", self.path], check=True, timeout=30)
        self.rgb = subprocess.run(["convert", self.path, "-depth", "8", "rgb:-"], check=True, timeout=30,
                                  capture_output=True).stdout
        check(len(self.rgb) == width * height * 3, "unreadable screenshot %s" % self.path)

    def at(self, across, down):
        i = (down * self.width + across) * 3
        return tuple(self.rgb[i:i + 3])

    def has(self, colour, left, top, right, bottom, near=0):
        """Some pixel of the box (right and bottom excluded) within `near` of the colour on every channel."""
        for down in range(top, bottom):
            for across in range(left, right):
                if all(abs(a - b) <= near for a, b in zip(self.at(across, down), colour)):
                    return True
        return False


def settled_shot(window, name, ready, timeout=20.0):
    """Screenshots until `ready(shot)` holds (the content arrives from the site in the background)."""
    last = []

    def take():
        last[:] = [Shot(window, name)]
        return ready(last[0])
    try:
        wait_until("the picture %s" % name, take, timeout)
    except Failure:
        raise Failure("%s never showed what was expected; last picture: %s" % (name, last[0].path if last else "none"))
    return last[0]


def click_at(window, across, down):
    """A left click at a point of the window (96-DPI units: Wine's screen has 96 DPI)."""
    left, top, _, _ = geometry(window)
    x("xdotool", "mousemove", str(left + across), str(top + down), "click", "1")


def site_and_shots():
    """The site simulator's record folder, with the screenshot folder made; None (a test skipped) without either."""
    site = os.environ.get("QV_SIM_SITE_RECORD")
    if not needs(site, "the site simulator") or not needs(SHOTS, "a screenshot folder (QV_SCREENSHOTS)"):
        return None
    os.makedirs(SHOTS, exist_ok=True)
    return site


def test_panel_screenshots():
    site = site_and_shots()
    if site is None:
        return
    p = Program().wait_ready()
    window = wait_until("the window", main_window)[0]
    wait_until("the expanded size", lambda: geometry(window)[2:] == (320, 154))

    # "Last 10": the seeded board's rows, each with its icon's place (no Data
    # Dragon here, so the placeholder), the gold mark under the tab.
    click_at(window, 157, 40)
    last10 = settled_shot(window, "last10", lambda s: s.at(40, 60) == PLACEHOLDER)
    check(last10.at(2, 100) == PANEL, "background at (2, 100): %r" % (last10.at(2, 100),))
    check(last10.at(318, 152) == PANEL, "background at (318, 152): %r" % (last10.at(318, 152),))
    check(last10.at(150, 49) == GOLD and last10.at(178, 49) == GOLD, "no gold mark under Last 10")
    check(last10.at(100, 49) == PANEL, "a mark under Campionat too")
    check(last10.at(100, 134) == SEPARATOR, "separator: %r" % (last10.at(100, 134),))
    check(last10.has(GOLD, 12, 54, 32, 70, near=40), "the first rank is not gold")
    check(last10.has(GOLD, 57, 54, 215, 70, near=40) is False, "an unpaired user has a gold row")
    check(last10.at(40, 76) == PLACEHOLDER, "no second row")

    # "Campionat": the seeded series 42 at 1 — 0, score and Random in gold.
    click_at(window, 90, 40)
    champ = settled_shot(window, "campionat", lambda s: s.has(GOLD, 112, 52, 208, 70, near=40))
    check(champ.at(2, 100) == PANEL, "background: %r" % (champ.at(2, 100),))
    check(champ.at(60, 49) == GOLD and champ.at(125, 49) == GOLD, "no gold mark under Campionat")
    check(champ.at(150, 49) == PANEL, "the mark stayed under Last 10")
    check(champ.has(GOLD, 229, 134, 308, 154, near=40), "no gold Random action")
    check(champ.at(100, 134) == SEPARATOR, "separator")

    # The header's chevron collapses the panel to the strip. While the pointer
    # rests on it, its hint covers the status line; when the pointer leaves
    # the window, the status line shows again.
    click_at(window, 270, 16)
    wait_until("the collapsed height", lambda: geometry(window)[2:] == (320, 64))
    hint = settled_shot(window, "collapsed_hint", lambda s: s.at(300, 40) == STRIP and
                        s.has(HINT, 12, 34, 308, 62, near=40) and not s.has(GOLD, 12, 33, 308, 58, near=40))
    check(hint.has(HOVER, 258, 4, 282, 28), "the chevron's button is not lit")
    left, top, _, _ = geometry(window)
    x("xdotool", "mousemove", str(left + 160), str(top + 200))
    strip = settled_shot(window, "collapsed", lambda s: s.has(GOLD, 12, 33, 308, 58, near=40))
    check(strip.at(2, 40) == STRIP, "strip background: %r" % (strip.at(2, 40),))
    check(strip.at(318, 62) == STRIP, "strip background at the far corner: %r" % (strip.at(318, 62),))
    check(not strip.has(GOLD, 34, 4, 186, 29, near=40), "the title is gold")
    quit_from_tray(p)


def test_panel_history_from_a_row():
    """A row of "Last 10" opens that player's matches (asked of the site); the footer goes back."""
    site = site_and_shots()
    if site is None:
        return
    before = set(os.listdir(site))
    p = Program().wait_ready()
    window = wait_until("the window", main_window)[0]
    click_at(window, 157, 40)
    settled_shot(window, "history_board", lambda s: s.at(40, 60) == PLACEHOLDER)
    click_at(window, 100, 60)  # the first row: ana.discord
    wait_until("the player's matches asked of the site",
               lambda: site_requests(site, before, "GET /api/player/ana.discord?limit=10 "))
    # Her last match: Ahri, rated 8.40 (gold), its items (placeholders: no Data Dragon here).
    shot = settled_shot(window, "history", lambda s: s.has(GOLD, 270, 54, 308, 70, near=40) and
                        s.at(20, 100) == PLACEHOLDER)
    check(shot.at(250, 49) == GOLD and shot.at(300, 49) == GOLD, "the Profil cell is not lit for a player's matches")
    check(shot.at(150, 49) == PANEL, "the mark stayed under Last 10")
    check(shot.at(40, 60) != PLACEHOLDER, "the board's rows are still drawn")
    print("  screenshot: " + shot.path)
    # "‹ Clasament" in the footer: back to Last 10.
    click_at(window, 60, 144)
    settled_shot(window, "history_back", lambda s: s.at(150, 49) == GOLD and s.at(40, 60) == PLACEHOLDER)
    quit_from_tray(p)


def test_panel_random_from_campionat():
    """"Random" on "Campionat" sends the site one Random request."""
    site = site_and_shots()
    if site is None:
        return
    p = Program().wait_ready()
    window = wait_until("the window", main_window)[0]
    pair(p, window)  # Random needs an account
    before = set(os.listdir(site))
    click_at(window, 90, 40)
    # The championship: the user's name in gold in team 1 (Ana plays in it,
    # so the lobby helper's line stands where the score was).
    settled_shot(window, "random_before", lambda s: s.has(GOLD, 12, 70, 155, 82, near=40))
    click_at(window, 268, 144)
    pending = os.path.join(DATA, "random-request.json")
    # The request is on disk until the site has answered it.
    wait_until("the site's answer", lambda: site_requests(site, before, "POST /api/sync/random ") and
               not os.path.exists(pending))
    shot = settled_shot(window, "random", lambda s: not s.has(GOLD, 12, 70, 155, 82, near=40))
    print("  screenshot: " + shot.path)
    sent = site_requests(site, before, "POST /api/sync/random ")
    check(len(sent) == 1, "Random requests: %r" % sent)
    quit_from_tray(p)


# ---- the web interface ------------------------------------------------------------

DOWNLOAD_PAGE = "https://developer.microsoft.com/microsoft-edge/webview2/"
LOADER_NAME = "WebView2Loader-2d64a312551930dc.dll"
NOTE_SHOTS = os.environ.get("QV_SCREENSHOT_DIR", "")


def pixels(png, left, top, width, height):
    """#RRGGBB of every pixel of a region of a PNG (ImageMagick)."""
    out = subprocess.run(["/usr/bin/convert", png, "-crop", "%dx%d+%d+%d" % (width, height, left, top), "+repage",
                          "txt:-"], capture_output=True, text=True, check=True).stdout
    return re.findall(r"#([0-9A-F]{6})", out)


def shot_has(png, colour, left, top, width, height):
    """Whether a region of a PNG holds at least a few pixels of one colour."""
    return sum(1 for c in pixels(png, left, top, width, height) if c == colour) > 5


def test_webview_note_on_the_profil_tab():
    p = Program().wait_ready()
    # No runtime under Wine: the loader was written out, asked, and the note offered.
    wait_log(p.pid, "WebView2 runtime not installed")
    check(os.listdir(os.path.join(DATA, "Runtime")) == [LOADER_NAME],
          "Runtime folder: %r" % os.listdir(os.path.join(DATA, "Runtime")))
    window = wait_until("the window", main_window)[0]
    time.sleep(0.5)  # the repaint after the note
    os.makedirs(NOTE_SHOTS or "/tmp", exist_ok=True)
    shot = os.path.join(NOTE_SHOTS or "/tmp", "webview_note.png")
    x("import", "-window", str(window), shot)
    check(os.path.exists(shot), "no screenshot")
    print("  screenshot: " + shot)
    # The note's gold text in its own line above the separator, and the footer below it as the panel draws it:
    # the status text (grey) and "Sync" (gold), not under the note.
    gold = [c for c in pixels(shot, 12, 119, 296, 15) if c == "D3B77D"]
    check(len(gold) > 30, "only %d pixels of the note's colour" % len(gold))
    check(shot_has(shot, "D3B77D", 263, 136, 45, 16), "no gold \"Sync\" in the footer")

    left, top, _, _ = geometry(window)
    for n in (1, 2):
        x("xdotool", "mousemove", str(left + 60), str(top + 126), "click", "1")
        wait_until("download page opened %d time(s)" % n, lambda: p.texts().count("opening " + DOWNLOAD_PAGE) == n)
    # "Sync" under the note's line is the footer's again.
    x("xdotool", "mousemove", str(left + 280), str(top + 146), "click", "1")
    wait_log(p.pid, "sync queued (panel)")
    t = p.texts()
    check(t.count("WebView2 runtime not installed") == 1, "the runtime was looked up again: %r" % t)
    check("CSS startup retry requested" not in t, "a click retried the runtime")
    check(not any(line.startswith("CSS startup failed") for line in t), "a failure was logged: %r" % t)
    quit_from_tray(p)

    # The next start reuses the loader file.
    before = os.stat(os.path.join(DATA, "Runtime", LOADER_NAME)).st_mtime_ns
    p = Program().wait_ready()
    wait_log(p.pid, "WebView2 runtime not installed")
    quit_from_tray(p)
    check(os.stat(os.path.join(DATA, "Runtime", LOADER_NAME)).st_mtime_ns == before, "the loader was rewritten")


TESTS = [(name, fn) for name, fn in globals().items() if name.startswith("test_")]


def main(argv):
    global EXE
    if not argv:
        sys.exit("usage: exe_test.py <Quarvelin.exe> [test names...]")
    EXE = argv[0]
    chosen = [t for t in TESTS if len(argv) == 1 or t[0] in argv[1:] or t[0][5:] in argv[1:]]
    check(DATA.endswith("Tessomardel"), "QV_DATA_FOLDER is not the data folder: %r" % DATA)
    passed = failed = 0
    for name, fn in chosen:
        fresh_data_folder()
        started = time.monotonic()
        try:
            fn()
            passed += 1
            print("PASS %s (%.1f s)" % (name, time.monotonic() - started), flush=True)
        except Exception as e:  # noqa: BLE001 - every failure is reported the same way
            failed += 1
            print("FAIL %s: %s" % (name, e), flush=True)
            if not isinstance(e, Failure):
                traceback.print_exc()
            try:
                print("  startup.log:\n    " + "\n    ".join(read(LOG).splitlines()[-30:]))
            except OSError:
                pass
        finally:
            # A test that failed half-way must not leave a running copy for the next.
            stop_leftovers()
    print("%d passed, %d failed" % (passed, failed))
    return 0 if failed == 0 else 1


def run_harness(main):
    """Runs a harness's main on the command line: a failure prints the log's tail and leaves no copy running."""
    try:
        sys.exit(main(sys.argv[1:]))
    except Failure as e:
        print("FAIL: %s" % e, flush=True)
        try:
            print("  startup.log:\n    " + "\n    ".join(read(LOG).splitlines()[-30:]))
        except OSError:
            pass
        stop_leftovers()
        sys.exit(1)


def stop_leftovers():
    """Ends a copy a failed test left running: its own quit first, then wineserver's kill of it."""
    if not main_window(visible_only=False):
        return
    try:
        x("xdotool", "key", "Escape")
        tray_menu(["Up", "Return"])
        wait_until("the left-over copy to end", lambda: not main_window(visible_only=False), timeout=15)
    except Failure:
        for w in main_window(visible_only=False):
            x("xdotool", "windowkill", str(w))


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
