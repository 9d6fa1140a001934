#!/usr/bin/env bash
# Runs one case of installer_test.py in a fresh Wine prefix of its own, apart
# from the prefix the other Wine tests share, on the build's X display.
# A fresh prefix is a copy of a template booted once per build tree: its big
# system folders are hard links (Wine only reads them), the rest (registry,
# users, settings) a real copy, so a case starts in a couple of seconds.
#   installer_test.sh <installer.exe> <case>
# Needs QV_INSTALLER_WORK (a folder of the build tree for the prefixes).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
installer=$1 case=$2
# Shortcuts made inside the prefix must not become menu entries on this machine.
export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe=d"
. "$here/../../tools/wine/env.sh"
qv_ensure_display

work=${QV_INSTALLER_WORK:?QV_INSTALLER_WORK is not set}
mkdir -p "$work"
template=$work/template
(
  flock 9
  if [ ! -f "$template/.qv-ready" ]; then
    rm -rf "$template"
    WINEPREFIX=$template "$qv_wine" wineboot -i </dev/null >/dev/null 2>&1 9>&- || true
    WINEPREFIX=$template wineserver -w </dev/null >/dev/null 2>&1 9>&- || true
    [ -f "$template/system.reg" ] || { echo "could not create the template prefix" >&2; exit 1; }
    touch "$template/.qv-ready"
  fi
) 9>"$work/template.lock"

prefix=$work/prefix-$case
WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1 || true
rm -rf "$prefix"
mkdir -p "$prefix"
shared="drive_c/windows/system32 drive_c/windows/winsxs"
excludes=()
for d in $shared; do excludes+=("--exclude=./$d"); done
tar -C "$template" "${excludes[@]}" --exclude=./.qv-ready -cf - . | tar -C "$prefix" -xf -
for d in $shared; do cp -al "$template/$d" "$prefix/$(dirname "$d")/"; done

export WINEPREFIX=$prefix QV_WINE=$qv_wine DISPLAY
status=0
python3 "$here/installer_test.py" "$installer" "$case" || status=$?
# Whatever a failed case left running in its prefix ends with it.
wineserver -k >/dev/null 2>&1 || true
exit $status
