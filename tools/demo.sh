#!/usr/bin/env bash
# make demo: the local simulators and Quarvelin.exe under Wine (on an Xvfb of
# its own when there is no display), until Ctrl+C; then everything it started
# is stopped.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/wine/env.sh

exe=build/win-local/src/shell/Quarvelin.exe
[ -f "$exe" ] || { echo "demo: $exe is missing; run make win-local" >&2; exit 1; }

# The local build talks to these fixed origins (cmake/settings.cmake).
sims=()
for spec in site:port=47443 ddragon:port=47444; do
  kind=${spec%%:*}
  [ -f "tools/sim/${kind}_sim.py" ] && sims+=(--sim "$spec")
done
[ ${#sims[@]} -gt 0 ] || sims=(--sim base:port=47443,root=site-root)

harness_pid=""
app_pid=""
cleanup() {
  trap - INT TERM EXIT
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  wineserver -k >/dev/null 2>&1 || true
  [ -n "$harness_pid" ] && kill "$harness_pid" 2>/dev/null && wait "$harness_pid" 2>/dev/null || true
  bash tools/wine/stop.sh
  echo "demo: stopped"
}
trap cleanup INT TERM EXIT

python3 tools/sim/harness.py "${sims[@]}" &
harness_pid=$!

qv_ensure_display
qv_ensure_prefix
echo "demo: simulators started (${sims[*]}); running $exe on DISPLAY=$DISPLAY"
"$qv_wine" "$exe" &
app_pid=$!
wait "$app_pid" || true
app_pid=""
echo "demo: Quarvelin.exe ended; the simulators keep serving until Ctrl+C"
wait "$harness_pid"
