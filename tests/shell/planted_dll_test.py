#!/usr/bin/env python3
"""A library planted beside Quarvelin.exe under the name of a system library it
uses is never loaded: the real Quarvelin.exe under Wine, copied into a folder
of its own with such libraries beside it (each leaves a marker file when it is
loaded) and Wine told to prefer them to its own (WINEDLLOVERRIDES n,b), starts,
reaches the site over TLS through the system's libraries, quits from its tray
menu, and no marker appears.

  planted_dll_test.py <Quarvelin.exe> <planted.dll> <import_probe.exe>

First the control: import_probe.exe, which imports the same libraries in the
ordinary way, must load every planted copy from its folder. Otherwise this Wine
does not look beside the executable for them, and the test would prove nothing.

Needs what exe_test.py needs (exe_test.sh's environment) and the site
simulator (QV_SIM_SITE_RECORD).
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import exe_test  # noqa: E402
from exe_test import Failure, Program, check, needs, quit_from_tray, site_requests, wait_until  # noqa: E402

# The system libraries Quarvelin.exe uses that are not KnownDLLs
# (cmake/delay_load.cmake); import_probe_win.cpp imports each.
PLANTED = ["dwmapi", "bcrypt", "crypt32", "secur32", "winhttp", "comctl32"]
MARKER = ".loaded"


def plant(folder, planted_dll, program):
    os.makedirs(folder)
    shutil.copy(program, folder)
    for name in PLANTED:
        shutil.copy(planted_dll, os.path.join(folder, name + ".dll"))
    return os.path.join(folder, os.path.basename(program))


def loaded(folder):
    """The planted libraries that were loaded: each left '<its path>.loaded'."""
    return sorted(f[:-len(MARKER)].lower() for f in os.listdir(folder) if f.endswith(MARKER))


def prefer_planted():
    """Wine prefers a library found on the search path to its own for these names."""
    kept = os.environ.get("WINEDLLOVERRIDES", "")
    os.environ["WINEDLLOVERRIDES"] = ";".join(filter(None, [kept, ",".join(PLANTED) + "=n,b"]))


def control(root, planted_dll, probe):
    folder = os.path.join(root, "probe")
    exe = plant(folder, planted_dll, probe)
    done = subprocess.run([exe_test.WINE, exe], cwd=folder, stdin=subprocess.DEVNULL, capture_output=True,
                          timeout=120)
    check(done.returncode == 0, "import_probe.exe ended with %r" % done.returncode)
    expected = sorted(n + ".dll" for n in PLANTED)
    check(loaded(folder) == expected,
          "a program that imports them in the ordinary way loaded %r of the planted %r: Wine does not look "
          "beside the executable for them here, so the test would prove nothing" % (loaded(folder), expected))


def stop_started_from(folder):
    """Kills what still runs from the test's own folder (only this test starts programs there)."""
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                command = f.read().decode(errors="replace")
        except OSError:
            continue
        if folder + os.sep in command:
            try:
                os.kill(int(pid), signal.SIGKILL)
            except OSError:
                pass


def quarvelin(root, planted_dll, exe, site):
    folder = os.path.join(root, "quarvelin")
    exe_test.EXE = plant(folder, planted_dll, exe)
    exe_test.fresh_data_folder()
    before = set(os.listdir(site))
    os.chdir(folder)  # the current folder holds them too
    failure = None
    try:
        p = Program().wait_ready()
        # Unpaired, the window opens on the Profil page, whose leaderboard comes
        # from the site over TLS (Schannel and crypt32 in the local build).
        wait_until("the leaderboard request", lambda: site_requests(site, before, "GET /api/players "))
        quit_from_tray(p)
        check(p.proc.returncode == 0, "exit status %r" % p.proc.returncode)
    except Failure as e:
        failure = e
    finally:
        exe_test.stop_leftovers()
        stop_started_from(folder)  # a copy that never showed its window
    # A planted library that ran explains any other failure: report it first.
    check(loaded(folder) == [], "Quarvelin.exe loaded the planted %r from its own folder" % loaded(folder))
    if failure:
        raise failure


def main(argv):
    if len(argv) != 3:
        sys.exit("usage: planted_dll_test.py <Quarvelin.exe> <planted.dll> <import_probe.exe>")
    exe, planted_dll, probe = (os.path.abspath(a) for a in argv)
    site = os.environ.get("QV_SIM_SITE_RECORD")
    if not needs(site, "the site simulator"):
        return 0
    check(exe_test.DATA.endswith("Tessomardel"), "QV_DATA_FOLDER is not the data folder: %r" % exe_test.DATA)
    prefer_planted()
    root = tempfile.mkdtemp(prefix="qv-planted-")
    try:
        control(root, planted_dll, probe)
        print("PASS control: import_probe.exe loaded every planted library from its folder", flush=True)
        quarvelin(root, planted_dll, exe, site)
        print("PASS Quarvelin.exe started, reached the site and quit without loading any", flush=True)
    finally:
        os.chdir("/")
        shutil.rmtree(root, ignore_errors=True)
    print("1 passed, 0 failed")
    return 0


if __name__ == "__main__":
    exe_test.run_harness(main)
