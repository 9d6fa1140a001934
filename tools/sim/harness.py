#!/usr/bin/env python3
"""Runs a command beside local simulators.

  harness.py --sim KIND[@LABEL][:key=value,...] ... [-- COMMAND ...]

Starts every simulator, waits until each listens, runs COMMAND with their
whereabouts in the environment, stops them and exits with COMMAND's status.
Without a command it serves until interrupted.

For each simulator (LABEL defaults to KIND, upper-cased in the names):

  QV_SIM_<LABEL>_URL     https://127.0.0.1:<port>
  QV_SIM_<LABEL>_PORT    the port
  QV_SIM_<LABEL>_RECORD  folder with events.log and req-NNNN.http
  QV_SIM_<LABEL>_RULES   rules file the simulator rereads on every request
  QV_SIM_<LABEL>_ROOT    the root certificate (PEM) its leaf chains to

KIND "base" is the plain server of simbase.py; any other KIND is the class
`Simulator` of the module <KIND>_sim.py in this folder. Options go to the
simulator's constructor: root, digest (sha256 or sha1), cn, names (joined
with +), port, and whatever the simulator itself takes.

A Windows test binary under Wine cannot start Linux processes, so the
simulators are started here, outside it, and the binary only reads the
environment and the files.
"""
import importlib
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

BUILT_IN = {"base": ("simbase", "SimServer")}


def parse_spec(spec):
    head, _, opts = spec.partition(":")
    kind, _, label = head.partition("@")
    if not kind:
        raise ValueError("empty simulator kind in %r" % spec)
    options = {}
    for item in filter(None, opts.split(",")):
        key, eq, value = item.partition("=")
        if not eq:
            raise ValueError("option without a value in %r: %r" % (spec, item))
        options[key] = value.split("+") if key == "names" else value
    return kind, (label or kind), options


def make(kind, label, options, work_dir):
    module_name, cls_name = BUILT_IN.get(kind, (kind + "_sim", "Simulator"))
    cls = getattr(importlib.import_module(module_name), cls_name)
    return cls(name=label, work_dir=os.path.join(work_dir, label), **options)


def _die_with_parent():
    # If ctest kills the harness on a timeout, the test goes too.
    try:
        import ctypes
        ctypes.CDLL("libc.so.6", use_errno=True).prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG
    except (OSError, AttributeError):
        pass


def main(argv):
    specs, command = [], []
    if "--" in argv:
        i = argv.index("--")
        argv, command = argv[:i], argv[i + 1:]
    it = iter(argv)
    for a in it:
        if a == "--sim":
            specs.append(next(it, ""))
        elif a.startswith("--sim="):
            specs.append(a[len("--sim="):])
        else:
            sys.exit("harness: unknown argument %r (usage: harness.py --sim KIND[@LABEL][:k=v,...] ... -- COMMAND)" % a)

    work_dir = tempfile.mkdtemp(prefix="qv-harness-")
    sims = []
    env = dict(os.environ)
    status = 1
    try:
        labels = set()
        for spec in specs:
            kind, label, options = parse_spec(spec)
            if label in labels:
                raise ValueError("two simulators labelled %r; give one a @LABEL" % label)
            labels.add(label)
            sim = make(kind, label, options, work_dir).start()
            sims.append(sim)
            env.update(sim.environment(label))
            print("READY %s %d" % (label, sim.port), flush=True)
        if not command:
            stop = threading.Event()
            for sig in (signal.SIGINT, signal.SIGTERM):
                signal.signal(sig, lambda *_: stop.set())
            while not stop.wait(0.5):
                pass
            status = 0
        else:
            child = subprocess.Popen(command, env=env, preexec_fn=_die_with_parent)

            def forward(sig, _frame):
                try:
                    child.send_signal(sig)
                except OSError:
                    pass
            for sig in (signal.SIGINT, signal.SIGTERM):
                signal.signal(sig, forward)
            rc = child.wait()
            status = rc if rc >= 0 else 128 - rc
    except Exception as e:  # a simulator that cannot start fails the run plainly
        print("harness: %s" % e, file=sys.stderr)
        status = 1
    finally:
        for sim in sims:
            try:
                sim.stop()
            except Exception as e:
                print("harness: stopping %s: %s" % (sim.name, e), file=sys.stderr)
        shutil.rmtree(work_dir, ignore_errors=True)
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
