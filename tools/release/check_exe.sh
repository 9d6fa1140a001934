#!/usr/bin/env bash
# Structural facts of the shipped executable that keep its size and footprint
# honest: it imports only libraries every Windows 10 machine has, and it
# carries no symbols or debug sections.
set -euo pipefail
exe=${1:?usage: check_exe.sh Quarvelin.exe}
objdump=x86_64-w64-mingw32-objdump

[ -f "$exe" ] || { echo "no executable at $exe"; exit 1; }

# Lower-case names of the DLLs a Windows 10 installation always carries.
system_dlls=(advapi32.dll bcrypt.dll comctl32.dll comdlg32.dll crypt32.dll dwmapi.dll
  gdi32.dll kernel32.dll msvcrt.dll ncrypt.dll ole32.dll oleaut32.dll secur32.dll
  shell32.dll shlwapi.dll user32.dll uxtheme.dll version.dll winhttp.dll ws2_32.dll)

status=0
while read -r dll; do
  lower=$(printf '%s' "$dll" | tr '[:upper:]' '[:lower:]')
  known=0
  for s in "${system_dlls[@]}"; do [ "$s" = "$lower" ] && known=1; done
  [ $known = 1 ] || { echo "imports a library Windows does not carry: $dll"; status=1; }
done < <("$objdump" -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p')

debug=$("$objdump" -h "$exe" | awk '$2 ~ /^\.(debug|zdebug|stab)/ {print $2}' | tr '\n' ' ')
if [ -n "$debug" ]; then
  echo "carries debug sections: $debug"
  status=1
fi
if "$objdump" -t "$exe" 2>/dev/null | grep -q '^\[ *[0-9]'; then
  echo "carries a symbol table"
  status=1
fi

echo "size: $(stat -c %s "$exe") bytes ($exe)"
exit $status
