#!/usr/bin/env bash
# Runs exe_test.py against the real Quarvelin.exe in the build's Wine prefix
# and X display (exe_env.sh).
#   exe_test.sh <Quarvelin.exe> [test names...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/exe_env.sh"
exec python3 "$here/exe_test.py" "$@"
