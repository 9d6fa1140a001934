# Sourced by the scripts that drive the real Quarvelin.exe under Wine
# (exe_test.sh, the reliability harnesses, make footprint): the build's Wine
# prefix and X display, and the data folder the program sees inside the
# prefix. Wine replaces a LOCALAPPDATA set from Linux with the prefix's own,
# so the scripts clean that folder instead of choosing one.
. "$(dirname "${BASH_SOURCE[0]}")/../../tools/wine/env.sh"
qv_ensure_display
qv_ensure_prefix
local_app_data=$("$qv_wine" cmd /c 'echo %LOCALAPPDATA%' </dev/null 2>/dev/null | tr -d '\r\n')
data_folder=$("$qv_wine" winepath -u "$local_app_data" </dev/null 2>/dev/null | tr -d '\r\n')/Tessomardel
export QV_WINE="$qv_wine" QV_DATA_FOLDER="$data_folder" QV_WINE_DIR="$qv_wine_dir" DISPLAY
