#!/usr/bin/env bash
# Runs one of the harnesses on the real Quarvelin.exe under Wine
# (exe_kill_loop.py, exe_soak.py) in the build's Wine prefix and X display
# (tests/shell/exe_env.sh). Run beside the League client simulator (wine=1)
# and the site simulator on the build's origin (its port in
# tools/sim/ports.sh); by hand, through `make reliability ONLY=exe` or
# `ONLY=exesoak`.
#   wine_harness.sh <harness.py> <Quarvelin.exe>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../shell/exe_env.sh"
script=$1
shift
exec python3 "$here/$script" "$@"
