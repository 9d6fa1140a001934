#!/usr/bin/env bash
# Runs one of the harnesses on the real Quarvelin.exe under Wine
# (exe_kill_loop.py, exe_soak.py) with the prefix, the display and the data
# folder exe_test.sh gives the program's own tests. Run beside the League
# client simulator (wine=1) and the site simulator on the build's origin
# (port 47443); by hand, through `make reliability ONLY=exe` or `ONLY=exesoak`.
#   wine_harness.sh <harness.py> <Quarvelin.exe>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../tools/wine/env.sh"
qv_ensure_display
qv_ensure_prefix
local_app_data=$("$qv_wine" cmd /c 'echo %LOCALAPPDATA%' </dev/null 2>/dev/null | tr -d '\r\n')
data_folder=$("$qv_wine" winepath -u "$local_app_data" </dev/null 2>/dev/null | tr -d '\r\n')/Tessomardel
export QV_WINE="$qv_wine" QV_DATA_FOLDER="$data_folder" DISPLAY
script=$1
shift
exec python3 "$here/$script" "$@"
