# Shared by the Wine wrappers: a private prefix and an X display that are
# created on first use and then reused by every test of the run.
# shellcheck shell=bash

qv_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
qv_wine_dir=${QV_WINE_DIR:-$qv_root/build/wine}
mkdir -p "$qv_wine_dir"

export WINEPREFIX=${QV_WINEPREFIX:-$qv_wine_dir/prefix}
export WINEDEBUG=${WINEDEBUG:--all}
# Mono and Gecko cannot be downloaded here and are never needed.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-"mscoree=;mshtml="}
export WINEARCH=win64

qv_wine=$(command -v wine64 || true)
[ -x /usr/lib/wine/wine64 ] && qv_wine=/usr/lib/wine/wine64
[ -n "$qv_wine" ] || qv_wine=wine

# Closes every descriptor of this (sub)shell above the standard three. The
# daemons started here outlive the run that started them; whatever they
# inherit stays open as long as they live, a lock taken around the run with
# flock(1) included, which would then never be released.
qv_close_inherited() {
  local fd
  for fd in /proc/$BASHPID/fd/*; do
    fd=${fd##*/}
    [ "$fd" -gt 2 ] 2>/dev/null && eval "exec $fd>&-" 2>/dev/null
  done
  return 0
}

# Starts Xvfb on a display of our own when there is none to use.
qv_ensure_display() {
  if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then return 0; fi
  local n=${QV_XVFB_DISPLAY:-97}
  n=${n#:}  # the number, whether given as 57 or :57
  export DISPLAY=":$n"
  (
    flock 9
    if ! xdpyinfo >/dev/null 2>&1; then
      rm -f "/tmp/.X$n-lock" "/tmp/.X11-unix/X$n"
      (qv_close_inherited; exec setsid nohup Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp </dev/null >/dev/null 2>&1) &
      echo $! >"$qv_wine_dir/xvfb.pid"
      for _ in $(seq 1 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
    fi
  ) 9>"$qv_wine_dir/xvfb.lock"
}

qv_server_alive() {
  local pid
  pid=$(cat "$qv_wine_dir/wineserver.pid" 2>/dev/null) || return 1
  [ -n "$pid" ] && grep -q wineserver "/proc/$pid/comm" 2>/dev/null
}

# Creates the prefix once and keeps one wineserver alive so that every
# program starts quickly.
qv_ensure_prefix() {
  (
    flock 9
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      (qv_close_inherited; exec "$qv_wine" wineboot -i </dev/null >/dev/null 2>&1) || true
      (qv_close_inherited; exec wineserver -w </dev/null >/dev/null 2>&1) || true
    fi
    if [ -z "${QV_NO_PERSIST:-}" ] && ! qv_server_alive; then
      (qv_close_inherited; exec setsid nohup wineserver -p </dev/null >/dev/null 2>&1) &
      echo $! >"$qv_wine_dir/wineserver.pid"
      # Start Wine's own services now, detached from our caller: started by a
      # test instead, they would inherit ctest's output pipe and, kept alive
      # by the persistent server, make ctest wait for them until its timeout.
      (qv_close_inherited; exec "$qv_wine" wineboot </dev/null >/dev/null 2>&1) || true
    fi
  ) 9>"$qv_wine_dir/prefix.lock"
}
