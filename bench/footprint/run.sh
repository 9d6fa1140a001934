#!/usr/bin/env bash
# make footprint: builds Quarvelin.exe twice, both size-optimised and
# stripped: the release as it ships (preset win-footprint-release: the site
# and Data Dragon through WinHTTP and the system's roots, with origins on this
# machine) and the build pointed at the local simulators with their pinned
# roots (win-footprint); then the bare window program beside them, and
# measures all under Wine (bench/footprint/footprint.py says what and how).
#   run.sh [--short] [--states 1,3] [--seconds N] [--settle N] [--where N]
#   run.sh --exe Quarvelin.exe --bare bare_window.exe ...   (no build; ctest)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
. tools/sim/ports.sh

exe="" bare="" release=()
if [ "${1:-}" = "--exe" ]; then
  exe=$2 bare=$4
  shift 4
else
  cmake --preset win-footprint >/dev/null
  cmake --build --preset win-footprint -j "${JOBS:-2}" --target Quarvelin bare_window trust_root
  # localhost, not 127.0.0.1: the system roots' check matches DNS names only
  # under Wine, and the simulators' leaves name localhost.
  cmake --preset win-footprint-release -DQV_SITE_ORIGIN="https://localhost:$QV_SITE_SIM_PORT" \
    -DQV_DDRAGON_ORIGIN="https://localhost:$QV_DDRAGON_SIM_PORT" >/dev/null
  cmake --build --preset win-footprint-release -j "${JOBS:-2}" --target Quarvelin
  exe=build/win-footprint/src/shell/Quarvelin.exe
  bare=build/win-footprint/bench/bare_window.exe
  release=(--release build/win-footprint-release/src/shell/Quarvelin.exe
           --trust-root build/win-footprint/bench/trust_root.exe --test-root build/pki/system-test-root.pem)
fi

. tests/shell/exe_env.sh
exec python3 bench/footprint/footprint.py --exe "$exe" --bare "$bare" --work "$(dirname "$bare")/footprint" \
  "${release[@]}" "$@"
