#!/usr/bin/env python3
"""The installer under Wine, in a prefix of its own (installer_test.sh makes
it): what a silent install leaves behind, an upgrade over a running copy, the
uninstaller, and the signed build. The program itself is observed as in
tests/shell/exe_test.py: through its start-up log, its X windows and its
tray menu.

  installer_test.py <installer.exe> <case>

Needs WINEPREFIX, QV_WINE and DISPLAY (installer_test.sh), and from ctest
QV_EXE (the Quarvelin.exe inside the installer), QV_ICON, QV_VERSION,
QV_FILE_VERSION and QV_SITE_ORIGIN (what the installer was built with).
"""
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import traceback

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "shell"))
import exe_test as exe  # noqa: E402  (the program's log, windows and tray menu)
from exe_test import Failure, check, wait_log, wait_until  # noqa: E402

ROOT = os.path.abspath(os.path.join(here, "..", ".."))
BUILD_INSTALLER = os.path.join(ROOT, "installer", "build.sh")
WINE = os.environ.get("QV_WINE", "wine")
PREFIX = os.environ.get("WINEPREFIX", "")
VERSION = os.environ.get("QV_VERSION", "")
START_LINE = "start 1.0.0-beta.15"

RUN_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Run"
UNINSTALL_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quarvelin"

INSTALLER = None


# ---- the prefix ------------------------------------------------------------------

def quiet(args, timeout=180):
    """Runs a program with no pipes to hold: what it starts may outlive it."""
    done = subprocess.run(args, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                          timeout=timeout)
    return done.returncode


def wine_output(*args):
    done = subprocess.run([WINE, *args], stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
    return done.returncode, done.stdout.decode("utf-8", "replace"), done.stderr.decode("utf-8", "replace")


def log_on():
    """A Windows logon in the prefix: its server, then wineboot, which starts
    the user's Run entries as Windows does at logon."""
    subprocess.Popen(["wineserver", "-p"], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                     stderr=subprocess.DEVNULL, start_new_session=True)
    quiet([WINE, "wineboot"])


def log_off():
    quiet(["wineserver", "-k"])
    quiet(["wineserver", "-w"])


def unix_path(windows_path):
    code, out, _ = wine_output("winepath", "-u", windows_path)
    check(code == 0, "winepath failed for %r" % windows_path)
    return out.strip()


def windows_folder(variable):
    """The prefix user's folder in %variable%. Right after a logon, on a busy
    machine, Wine's cmd has come back once with nothing: asked again, it
    answers."""
    tries = []
    for _ in range(5):
        code, out, err = wine_output("cmd", "/c", "echo %" + variable + "%")
        value = out.strip()
        if code == 0 and value and "%" not in value:
            return value
        tries.append("exit %d, out %r, err %r" % (code, out[-200:], err[-200:]))
        time.sleep(1)
    raise Failure("no %" + variable + "%: " + "; ".join(tries))


class Places:
    """Where things are for the prefix's user, as Windows paths and as files here."""

    def __init__(self):
        local = windows_folder("LOCALAPPDATA")
        roaming = windows_folder("APPDATA")
        self.install_dir = local + r"\Programs\Quarvelin"
        self.exe = self.install_dir + r"\Quarvelin.exe"
        self.uninstaller = self.install_dir + r"\uninstall.exe"
        self.shortcut = roaming + r"\Microsoft\Windows\Start Menu\Programs\Quarvelin.lnk"
        self.local_unix = unix_path(local)
        self.install_dir_unix = unix_path(self.install_dir)
        self.exe_unix = os.path.join(self.install_dir_unix, "Quarvelin.exe")
        self.uninstaller_unix = os.path.join(self.install_dir_unix, "uninstall.exe")
        self.shortcut_unix = unix_path(self.shortcut)
        self.data = os.path.join(self.local_unix, "Tessomardel")
        self.runtime = os.path.join(self.data, "Runtime")


def start():
    """Logs on and points the program helpers at this prefix's data folder."""
    log_on()
    p = Places()
    exe.DATA = p.data
    exe.LOG = os.path.join(p.data, "startup.log")
    exe.WINE = WINE
    return p


def registry_values(key):
    """{name: (type, data)} of a key, or None when the key does not exist."""
    code, out, err = wine_output("reg", "query", key)
    if code != 0:
        check("unable to find" in (out + err).lower(), "reg query %s failed (%d): %s %s" % (key, code, out, err))
        return None
    values = {}
    for line in out.splitlines():
        m = re.match(r"^\s{4}(\S+)\s{4}(REG_\w+)\s{4}(.*)$", line)
        if m:
            values[m.group(1)] = (m.group(2), m.group(3))
    return values


def copies_running(with_pids=False):
    """Processes of this prefix whose program is a Quarvelin.exe (Wine shows
    the Windows path as the process's first argument): their programs, or
    (process id, program) pairs."""
    found = []
    marker = b"WINEPREFIX=" + PREFIX.encode()
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open("/proc/%s/environ" % pid, "rb") as f:
                env = f.read().split(b"\0")
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                program = f.read().split(b"\0")[0].decode("utf-8", "replace")
        except OSError:
            continue
        if marker in env and re.search(r"[\\/]quarvelin\.exe$", program, re.IGNORECASE):
            found.append((int(pid), program) if with_pids else program)
    return found


def install(installer):
    code = quiet([WINE, installer, "/S"])
    check(code == 0, "the installer ended with %r" % code)


# ---- files -----------------------------------------------------------------------

def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def shortcut_target(path):
    """The local path and the icon location of a shell link (.lnk)."""
    data = read_bytes(path)
    check(data[:4] == b"\x4c\x00\x00\x00", "not a shell link")
    flags = struct.unpack_from("<I", data, 0x14)[0]
    at = 0x4C
    if flags & 0x1:  # an item id list
        at += 2 + struct.unpack_from("<H", data, at)[0]
    target = None
    if flags & 0x2:  # link info: volume and local base path
        size, _, info_flags, _, base_offset = struct.unpack_from("<IIIII", data, at)
        if info_flags & 0x1:
            end = data.index(b"\0", at + base_offset)
            target = data[at + base_offset:end].decode("latin-1")
        at += size
    strings = []
    for bit in (0x4, 0x8, 0x10, 0x20, 0x40):  # name, relative path, folder, arguments, icon
        if flags & bit:
            count = struct.unpack_from("<H", data, at)[0]
            width = 2 if flags & 0x80 else 1
            raw = data[at + 2:at + 2 + count * width]
            # Wine's count takes in a closing NUL.
            strings.append((bit, raw.decode("utf-16-le" if width == 2 else "latin-1").rstrip("\0")))
            at += 2 + count * width
    icon = dict(strings).get(0x40)
    return target, icon


def write_data_folder(places):
    """A data folder as a user has it: games still waiting for the upload, the
    window settings, an open Random request. Returns its files' bytes."""
    files = {
        "state.json": b'{"discord_username":"ana","riot_name":"Ana#EUW","version":2,"owner":"ana",'
                      b'"receipts":{},"done":{"7001":1767225600},"ignored":{},'
                      b'"pending":{"7002":0,"7003":1767225700},"total":1}',
        "appearance.json": b'{"opacity":75,"overlay":false}',
        "random-request.json": b'{"id":"0123456789abcdef0123456789abcdef","account":"' + b"ab" * 32 + b'"}',
    }
    os.makedirs(places.data, exist_ok=True)
    for name, content in files.items():
        with open(os.path.join(places.data, name), "wb") as f:
            f.write(content)
    return files


def check_data_folder(places, files):
    for name, content in files.items():
        path = os.path.join(places.data, name)
        check(os.path.exists(path), "%s is gone" % name)
        check(read_bytes(path) == content, "%s changed" % name)


# ---- the program -------------------------------------------------------------------

def new_copy(known):
    """The pid of the first copy that started after the log held `known` pids."""
    def started():
        for pid, text in exe.log_entries():
            if pid not in known and text.startswith("start "):
                return pid
        return None
    pid = wait_until("a new copy's start line", started, timeout=60)
    check(exe.texts(pid)[0] == START_LINE, "the new copy began with %r" % exe.texts(pid)[0])
    wait_log(pid, "message loop ready", timeout=30)
    check(wait_log(pid, "tray ready=", timeout=30) == "tray ready=true", "no tray icon")
    return pid


def known_pids():
    return {pid for pid, _ in exe.log_entries()}


def quit_from_tray(pid):
    exe.tray_menu(["Up", "Return"])  # "Închide aplicația"
    wait_log(pid, "exit", timeout=30)


def check_orderly_end(pid):
    t = exe.texts(pid)
    for line in ("quit requested", "window destroyed", "sync worker end", "exit"):
        check(line in t, "copy %d did not log %r: %r" % (pid, line, t))
    check(t.index("quit requested") < t.index("window destroyed") < t.index("sync worker end") < t.index("exit"),
          "copy %d ended out of order: %r" % (pid, t))
    check(t[-1] == "exit", "copy %d went on after its exit: %r" % (pid, t))


def build_installer(exe_path, out, version, file_version, *extra):
    done = subprocess.run(["bash", BUILD_INSTALLER, "--exe", exe_path, "--icon", os.environ["QV_ICON"],
                           "--version", version, "--file-version", file_version, "--out", out, *extra],
                          capture_output=True, text=True, timeout=300)
    check(done.returncode == 0, "build.sh failed: %s" % done.stderr[-2000:])
    return out


def same_program(unsigned, built):
    """Whether a program whose signature was removed is the built one: signing
    also sets the header's checksum and pads the file to 8 bytes."""
    def without_checksum(data):
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        return data[:pe + 0x58] + b"\0" * 4 + data[pe + 0x5C:]
    a, b = without_checksum(built), without_checksum(unsigned)
    return b[:len(a)] == a and len(b) - len(a) < 8 and b[len(a):].strip(b"\0") == b""


def verify_signature(path, cert):
    done = subprocess.run(["osslsigncode", "verify", "-CAfile", cert, "-in", path], capture_output=True, text=True,
                          timeout=120)
    return done.returncode == 0, done.stdout + done.stderr


# ---- tests -------------------------------------------------------------------------

def asks_no_elevation(program):
    """Wine grants any elevation, so the manifest is read instead: the
    program runs at the level of the user who starts it."""
    data = read_bytes(program)
    return b'level="asInvoker"' in data and b"requireAdministrator" not in data and b"highestAvailable" not in data


def test_silent_install():
    check(asks_no_elevation(INSTALLER), "the installer asks for administrator rights")
    p = start()
    check(not os.path.exists(p.data), "the fresh prefix has a data folder")
    install(INSTALLER)
    # A silent install starts nothing: the installer has ended, and a copy it
    # started would be running now.
    check(copies_running() == [], "a silent install started %r" % copies_running())
    check(not os.path.exists(p.data), "something wrote the data folder")

    check(read_bytes(p.exe_unix) == read_bytes(os.environ["QV_EXE"]), "the installed program is not the built one")
    check(read_bytes(p.uninstaller_unix)[:2] == b"MZ", "no uninstaller")
    check(asks_no_elevation(p.uninstaller_unix), "the uninstaller asks for administrator rights")
    check(sorted(os.listdir(p.install_dir_unix)) == ["Quarvelin.exe", "uninstall.exe"],
          "install folder holds %r" % os.listdir(p.install_dir_unix))

    target, icon = shortcut_target(p.shortcut_unix)
    check(target == p.exe, "the shortcut points at %r" % target)
    check(icon == p.exe, "the shortcut's icon is %r" % icon)

    run = registry_values(RUN_KEY) or {}
    check(run.get("Quarvelin") == ("REG_SZ", '"%s"' % p.exe), "logon entry %r" % (run.get("Quarvelin"),))

    check(registry_values(UNINSTALL_KEY.replace("HKCU", "HKLM", 1)) is None, "an entry for every user")
    entry = registry_values(UNINSTALL_KEY)
    check(entry is not None, "no uninstall entry")
    expected = {
        "DisplayName": ("REG_SZ", "Quarvelin"),
        "DisplayVersion": ("REG_SZ", VERSION),
        "DisplayIcon": ("REG_SZ", '"%s",0' % p.exe),
        "InstallLocation": ("REG_SZ", p.install_dir),
        "UninstallString": ("REG_SZ", '"%s"' % p.uninstaller),
        "QuietUninstallString": ("REG_SZ", '"%s" /S' % p.uninstaller),
        "URLInfoAbout": ("REG_SZ", os.environ["QV_SITE_ORIGIN"]),
        "NoModify": ("REG_DWORD", "0x1"),
        "NoRepair": ("REG_DWORD", "0x1"),
    }
    for name, value in expected.items():
        check(entry.get(name) == value, "uninstall entry %s is %r, expected %r" % (name, entry.get(name), value))
    size_kb = int(entry.get("EstimatedSize", ("", "0x0"))[1], 16)
    files_kb = (os.path.getsize(p.exe_unix) + os.path.getsize(p.uninstaller_unix)) // 1024
    check(abs(size_kb - files_kb) <= 2, "EstimatedSize %d KiB for %d KiB of files" % (size_kb, files_kb))

    # The next logon starts the program from its Run entry.
    log_off()
    known = known_pids()
    log_on()
    pid = new_copy(known)
    check(copies_running() == [p.exe], "running: %r" % copies_running())
    quit_from_tray(pid)


def next_installer(work):
    """The installer of a next version: the same program with bytes of its
    own, so the replaced file can be told from the old one. Returns the
    installer and the program inside."""
    next_exe = os.path.join(work, "Quarvelin.exe")
    with open(next_exe, "wb") as f:
        f.write(read_bytes(os.environ["QV_EXE"]) + b"\0next version of the test\0")
    installer = build_installer(next_exe, os.path.join(work, "Quarvelin-Setup-next.exe"),
                                "1.0.0-beta.16", "1.0.0.16", "--site", os.environ["QV_SITE_ORIGIN"])
    return installer, next_exe


def test_upgrade_over_a_running_copy():
    work = tempfile.mkdtemp(prefix="next-", dir=os.path.dirname(PREFIX))
    try:
        installer, next_exe = next_installer(work)
        p = start()
        install(INSTALLER)
        files = write_data_folder(p)
        # The copy the user runs, opened from the Start menu.
        known = known_pids()
        check(quiet([WINE, "start", "/unix", p.shortcut_unix]) == 0, "the shortcut did not start")
        old = new_copy(known)
        check("sync: state file unusable" not in exe.texts(old), "the program refused the state file")

        known = known_pids()
        install(installer)
        # The old copy ended through its own quit, the new one runs.
        check_orderly_end(old)
        new = new_copy(known)
        check(copies_running() == [p.exe], "running: %r" % copies_running())
        check(len(exe.main_window(visible_only=False)) == 1, "not exactly one window")
        check(read_bytes(p.exe_unix) == read_bytes(next_exe), "the program file was not replaced")
        check(registry_values(UNINSTALL_KEY)["DisplayVersion"] == ("REG_SZ", "1.0.0-beta.16"), "version not updated")
        check_data_folder(p, files)
        check("sync: state file unusable" not in exe.texts(new), "the new copy refused the state file")
        quit_from_tray(new)
        check_data_folder(p, files)
    finally:
        shutil.rmtree(work, ignore_errors=True)


def test_a_copy_that_does_not_end_stops_the_upgrade():
    work = tempfile.mkdtemp(prefix="next-", dir=os.path.dirname(PREFIX))
    try:
        installer, _ = next_installer(work)
        p = start()
        install(INSTALLER)
        files = write_data_folder(p)
        known = known_pids()
        subprocess.Popen([WINE, p.exe], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL)
        pid = new_copy(known)
        [(process, _)] = copies_running(with_pids=True)
        installed = read_bytes(p.exe_unix)
        os.kill(process, signal.SIGSTOP)  # answers nothing, ends never
        try:
            code = quiet([WINE, installer, "/S"])
            # A silent installation stops, changes nothing and kills nothing.
            check(code == 2, "the installer ended with %r" % code)
            check(read_bytes(p.exe_unix) == installed, "the program file was replaced")
            check(registry_values(UNINSTALL_KEY)["DisplayVersion"] == ("REG_SZ", VERSION), "the entry was updated")
            check([q for q, _ in copies_running(with_pids=True)] == [process], "the copy did not survive")
            check("exit" not in exe.texts(pid), "the copy ended")
        finally:
            os.kill(process, signal.SIGCONT)
        # Awake again, the copy runs on (Wine drops a sent message whose
        # sender stopped waiting) and the user can quit it as usual.
        quit_from_tray(pid)
        check_orderly_end(pid)
        check_data_folder(p, files)
    finally:
        shutil.rmtree(work, ignore_errors=True)


def test_uninstall_keeps_the_data_folder():
    p = start()
    install(INSTALLER)
    files = write_data_folder(p)
    # The WebView2 loader the program writes for itself.
    os.makedirs(p.runtime)
    with open(os.path.join(p.runtime, "WebView2Loader-0123456789abcdef.dll"), "wb") as f:
        f.write(b"MZ loader")
    run = registry_values(RUN_KEY)["Quarvelin"][1]
    known = known_pids()
    program = subprocess.Popen([WINE, run.strip('"')], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    pid = new_copy(known)

    # As the list of installed programs runs it.
    quiet_uninstall = registry_values(UNINSTALL_KEY)["QuietUninstallString"][1]
    m = re.fullmatch(r'"([^"]+)"\s*(.*)', quiet_uninstall)
    check(m is not None, "QuietUninstallString %r" % quiet_uninstall)
    check(quiet([WINE, m.group(1), *m.group(2).split()]) == 0, "the uninstaller failed")
    # The uninstaller goes on from a copy of itself; it is done when the
    # program's folder and its entry are gone.
    wait_until("the uninstaller to finish",
               lambda: not os.path.exists(p.install_dir_unix) and registry_values(UNINSTALL_KEY) is None, timeout=90)

    check_orderly_end(pid)
    check(program.wait(30) == 0, "the running copy ended with %r" % program.returncode)
    check(not os.path.exists(p.shortcut_unix), "the shortcut is still there")
    check("Quarvelin" not in (registry_values(RUN_KEY) or {}), "the logon entry is still there")
    check(not os.path.exists(p.runtime), "the WebView2 loader folder is still there")
    check_data_folder(p, files)
    check(os.path.exists(exe.LOG), "the start-up log is gone")
    check(copies_running() == [], "still running: %r" % copies_running())


def test_signed_installer():
    work = tempfile.mkdtemp(prefix="signed-", dir=os.path.dirname(PREFIX))
    try:
        cert, key = os.path.join(work, "cert.pem"), os.path.join(work, "key.pem")
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert,
                        "-days", "2", "-subj", "/CN=Quarvelin test signer",
                        "-addext", "extendedKeyUsage=codeSigning", "-addext", "keyUsage=digitalSignature"],
                       check=True, capture_output=True, timeout=60)
        # The build's own installer carries no signature.
        signed, out = verify_signature(INSTALLER, cert)
        check(not signed, "the unsigned build verifies: %s" % out)

        signed_installer = build_installer(os.environ["QV_EXE"], os.path.join(work, "Quarvelin-Setup-signed.exe"),
                                           VERSION, os.environ["QV_FILE_VERSION"],
                                           "--sign-cert", cert, "--sign-key", key)
        signed, out = verify_signature(signed_installer, cert)
        check(signed, "the installer's signature: %s" % out)

        # A certificate without its key signs nothing.
        done = subprocess.run(["bash", BUILD_INSTALLER, "--exe", os.environ["QV_EXE"], "--icon", os.environ["QV_ICON"],
                               "--version", VERSION, "--file-version", os.environ["QV_FILE_VERSION"],
                               "--out", os.path.join(work, "half.exe"), "--sign-cert", cert],
                              capture_output=True, text=True, timeout=60)
        check(done.returncode != 0 and not os.path.exists(os.path.join(work, "half.exe")),
              "a certificate without a key was accepted")

        p = start()
        install(signed_installer)
        for path in (p.exe_unix, p.uninstaller_unix):
            signed, out = verify_signature(path, cert)
            check(signed, "%s: %s" % (os.path.basename(path), out))
        # Signed, the program is still the built one.
        bare = os.path.join(work, "bare.exe")
        subprocess.run(["osslsigncode", "remove-signature", "-in", p.exe_unix, "-out", bare], check=True,
                       capture_output=True, timeout=60)
        check(same_program(read_bytes(bare), read_bytes(os.environ["QV_EXE"])),
              "the signed program differs from the built one")
    finally:
        shutil.rmtree(work, ignore_errors=True)


TESTS = {name[5:]: fn for name, fn in globals().items() if name.startswith("test_")}


def main(argv):
    global INSTALLER
    if len(argv) != 2 or argv[1] not in TESTS:
        sys.exit("usage: installer_test.py <installer.exe> <%s>" % "|".join(TESTS))
    INSTALLER = os.path.abspath(argv[0])
    check(PREFIX and os.path.isdir(PREFIX), "WINEPREFIX is not a prefix: %r" % PREFIX)
    name = argv[1]
    started = time.monotonic()
    try:
        TESTS[name]()
        print("PASS %s (%.1f s)" % (name, time.monotonic() - started), flush=True)
        print("1 passed, 0 failed")
        return 0
    except Exception as e:  # noqa: BLE001 - every failure is reported the same way
        print("FAIL %s: %s" % (name, e), flush=True)
        if not isinstance(e, Failure):
            traceback.print_exc()
        try:
            with open(exe.LOG, encoding="utf-8") as f:
                print("  startup.log:\n    " + "\n    ".join(f.read().splitlines()[-30:]))
        except (OSError, TypeError):
            pass
        print("0 passed, 1 failed")
        return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
