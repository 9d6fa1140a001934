#!/usr/bin/env bash
# make demo: the local simulators and Quarvelin.exe under Wine (on an Xvfb of
# its own when there is no display). The League client simulator holds a few
# finished custom games, so pairing with the printed code shows the whole job:
# the games upload and the panel fills. Prints "screenshot: <png>" once the
# window shows, then runs until Ctrl+C, which quits the program through its
# own tray menu (so it ends the way a user ends it) and stops everything the
# demo started.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/wine/env.sh
. tools/sim/ports.sh

exe=build/win-local/src/shell/Quarvelin.exe
[ -f "$exe" ] || { echo "demo: $exe is missing; run make win-local" >&2; exit 1; }

# A code the site simulator accepts once per start (tools/sim/site_sim.py).
pairing_code=A7A0-0000-0001
echo "demo: pairing code $pairing_code (type it in the field on the Profil tab and press Leagă)"

# The local build talks to these fixed origins (tools/sim/ports.sh); the
# League client is found through its lockfile, which the simulator writes
# inside the Wine prefix. The League simulator plays ten clients sharing one
# lobby (the user's and nine other players' machines), so the site's
# championship, which the demo user Ana plays in, gets "Creează lobby" under
# Campionat and a press makes the lobby the view then follows.
sims=(--sim site:port=$QV_SITE_SIM_PORT --sim ddragon:port=$QV_DDRAGON_SIM_PORT --sim live:port=2999
      --sim league:wine=1,clients=10)

shots=build/demo
mkdir -p "$shots"

harness_pid=""
app_pid=""

visible_windows() { xdotool search --onlyvisible --name '' 2>/dev/null | sort || true; }

# "Închide aplicația" from the tray menu: the program's own orderly end.
quit_app() {
  [ -n "$app_pid" ] && kill -0 "$app_pid" 2>/dev/null || return 0
  local tray menu="" before
  tray=$(xdotool search --onlyvisible --name '^Wine System Tray$' 2>/dev/null | head -1 || true)
  if [ -n "$tray" ]; then
    local WINDOW X Y WIDTH HEIGHT SCREEN
    eval "$(xdotool getwindowgeometry --shell "$tray")"
    before=$(visible_windows)
    xdotool mousemove $((X + HEIGHT / 2)) $((Y + HEIGHT / 2)) click 3
    for _ in $(seq 30); do
      menu=$(comm -13 <(echo "$before") <(visible_windows) | head -1)
      [ -n "$menu" ] && break
      sleep 0.1
    done
    if [ -n "$menu" ]; then
      xdotool windowfocus --sync "$menu" 2>/dev/null || true
      sleep 0.2
      xdotool key Up
      sleep 0.2
      xdotool key Return
    fi
  fi
  for _ in $(seq 150); do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$app_pid" 2>/dev/null; then
    echo "demo: Quarvelin.exe did not quit from its menu; stopping it"
    kill "$app_pid" 2>/dev/null || true
  fi
  wait "$app_pid" 2>/dev/null || true
  app_pid=""
}

cleanup() {
  trap - INT TERM EXIT
  quit_app || true
  wineserver -k >/dev/null 2>&1 || true
  if [ -n "$harness_pid" ]; then
    kill -INT "$harness_pid" 2>/dev/null || true
    wait "$harness_pid" 2>/dev/null || true
  fi
  bash tools/wine/stop.sh
  echo "demo: stopped"
}
trap 'cleanup; exit 130' INT
trap 'cleanup; exit 143' TERM
trap cleanup EXIT

# The prefix first: the League simulator writes its lockfile into it.
qv_ensure_display
qv_ensure_prefix
python3 tools/sim/harness.py "${sims[@]}" &
harness_pid=$!
for _ in $(seq 100); do
  [ -f "$WINEPREFIX/drive_c/Riot Games/League of Legends/lockfile" ] && break
  sleep 0.1
done
echo "demo: simulators started (${sims[*]}); running $exe on DISPLAY=$DISPLAY"
"$qv_wine" "$exe" </dev/null &
app_pid=$!

# A picture of the screen once the window is up and painted.
for _ in $(seq 300); do
  xdotool search --onlyvisible --name '^Quarvelin$' >/dev/null 2>&1 && break
  kill -0 "$app_pid" 2>/dev/null || break
  sleep 0.1
done
if xdotool search --onlyvisible --name '^Quarvelin$' >/dev/null 2>&1; then
  sleep 1.5
  shot="$PWD/$shots/screenshot-$(date +%Y%m%d-%H%M%S).png"
  import -window root "$shot"
  echo "screenshot: $shot"
  echo "demo: pair with the code $pairing_code in the window, then watch the tabs fill; Ctrl+C ends the demo"
fi

wait "$app_pid" || true
app_pid=""
echo "demo: Quarvelin.exe ended; the simulators keep serving until Ctrl+C"
wait "$harness_pid"
