#!/usr/bin/env bash
# Runs exe_test.py against the real Quarvelin.exe: the Wine prefix and the X
# display of the build (tools/wine), and the data folder the program sees
# inside the prefix. Wine replaces a LOCALAPPDATA set from Linux with the
# prefix's own, so the test cleans that folder instead of choosing one.
#   exe_test.sh <Quarvelin.exe> [test names...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../tools/wine/env.sh"
qv_ensure_display
qv_ensure_prefix
local_app_data=$("$qv_wine" cmd /c 'echo %LOCALAPPDATA%' </dev/null 2>/dev/null | tr -d '\r\n')
data_folder=$("$qv_wine" winepath -u "$local_app_data" </dev/null 2>/dev/null | tr -d '\r\n')/Tessomardel
export QV_WINE="$qv_wine" QV_DATA_FOLDER="$data_folder" DISPLAY
exec python3 "$here/exe_test.py" "$@"
