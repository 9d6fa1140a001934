#!/usr/bin/env bash
# Runs planted_dll_test.py in the build's Wine prefix and X display (exe_env.sh).
#   planted_dll_test.sh <Quarvelin.exe> <planted.dll> <import_probe.exe>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/exe_env.sh"
exec python3 "$here/planted_dll_test.py" "$@"
