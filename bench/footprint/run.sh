#!/usr/bin/env bash
# make footprint: builds Quarvelin.exe as it ships (size-optimised, stripped)
# but pointed at the local simulators, and the bare window program beside it,
# then measures both under Wine (bench/footprint/footprint.py says what and
# how).
#   run.sh [--short] [--states 1,3] [--seconds N] [--settle N] [--where N]
#   run.sh --exe Quarvelin.exe --bare bare_window.exe ...   (no build; ctest)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"

exe="" bare=""
if [ "${1:-}" = "--exe" ]; then
  exe=$2 bare=$4
  shift 4
else
  cmake --preset win-footprint >/dev/null
  cmake --build --preset win-footprint -j "${JOBS:-2}" --target Quarvelin bare_window
  exe=build/win-footprint/src/shell/Quarvelin.exe
  bare=build/win-footprint/bench/bare_window.exe
fi

. tests/shell/exe_env.sh
exec python3 bench/footprint/footprint.py --exe "$exe" --bare "$bare" --work "$(dirname "$bare")/footprint" "$@"
