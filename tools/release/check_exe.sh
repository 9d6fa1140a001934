#!/usr/bin/env bash
# Structural facts of the shipped executable that keep it safe to run from any
# folder and its size and footprint honest: its ordinary imports are all
# KnownDLLs, and it carries no symbols or debug sections.
#   check_exe.sh [--imports-only] Quarvelin.exe
# --imports-only checks the import table alone (for a build with debug
# information, such as the local one the Wine tests run).
set -euo pipefail
imports_only=0
if [ "${1:-}" = "--imports-only" ]; then imports_only=1; shift; fi
exe=${1:?usage: check_exe.sh [--imports-only] Quarvelin.exe}
objdump=x86_64-w64-mingw32-objdump

[ -f "$exe" ] || { echo "no executable at $exe"; exit 1; }

# Windows resolves ordinary imports when the process starts, before any of
# the program's code runs, and looks for a library that is not a KnownDLL in
# the executable's own folder first: a DLL of that name left beside a
# downloaded Quarvelin.exe would run inside it. KnownDLLs always come from
# System32 ("Dynamic-link library search order" in Microsoft's Win32
# documentation: the list is the registry key HKLM\SYSTEM\CurrentControlSet\
# Control\Session Manager\KnownDLLs, and a known DLL's own dependencies are
# taken from there too). The names below are the values of that key that
# Windows 10 and Windows 11 both carry (those not on every version, such as
# coml2 and the WOW64 ones, are left out), plus ntdll and kernelbase, which
# are in every process before its imports are resolved. Every other system
# library the program uses is a delay-loaded import, loaded from System32
# after start-up (cmake/delay_load.cmake); objdump -p lists only ordinary ones.
known_dlls=(advapi32.dll clbcatq.dll combase.dll comdlg32.dll difxapi.dll gdi32.dll
  gdiplus.dll imagehlp.dll imm32.dll kernel32.dll msctf.dll msvcrt.dll normaliz.dll
  nsi.dll ole32.dll oleaut32.dll psapi.dll rpcrt4.dll sechost.dll setupapi.dll
  shcore.dll shell32.dll shlwapi.dll user32.dll wldap32.dll ws2_32.dll
  ntdll.dll kernelbase.dll)

status=0
imports=$("$objdump" -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p')
[ -n "$imports" ] || { echo "no import table found in $exe"; exit 1; }
while read -r dll; do
  lower=$(printf '%s' "$dll" | tr '[:upper:]' '[:lower:]')
  known=0
  for s in "${known_dlls[@]}"; do [ "$s" = "$lower" ] && known=1; done
  [ $known = 1 ] || {
    echo "imports a library that is not a KnownDLL (Windows would look for it beside the executable first): $dll"
    status=1
  }
done <<<"$imports"

if [ $imports_only = 0 ]; then
  debug=$("$objdump" -h "$exe" | awk '$2 ~ /^\.(debug|zdebug|stab)/ {print $2}' | tr '\n' ' ')
  if [ -n "$debug" ]; then
    echo "carries debug sections: $debug"
    status=1
  fi
  if "$objdump" -t "$exe" 2>/dev/null | grep -q '^\[ *[0-9]'; then
    echo "carries a symbol table"
    status=1
  fi
fi

echo "imports: $(tr '\n' ' ' <<<"$imports")"
echo "size: $(stat -c %s "$exe") bytes ($exe)"
exit $status
