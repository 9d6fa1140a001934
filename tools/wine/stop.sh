#!/usr/bin/env bash
# Ends the wineserver and the Xvfb that the wrappers started.
set -u
. "$(dirname "$0")/env.sh"
wineserver -k >/dev/null 2>&1 || true
rm -f "$qv_wine_dir/wineserver.pid"
if [ -f "$qv_wine_dir/xvfb.pid" ]; then
  kill "$(cat "$qv_wine_dir/xvfb.pid")" >/dev/null 2>&1 || true
  rm -f "$qv_wine_dir/xvfb.pid"
fi
exit 0
