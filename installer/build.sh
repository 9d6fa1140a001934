#!/usr/bin/env bash
# Builds the installer (quarvelin.nsi) around one Quarvelin.exe. With a
# certificate and its key, the program, the uninstaller and the installer are
# signed (sign.sh); without them nothing is signed.
#   build.sh --exe FILE --icon FILE --version TEXT --file-version N.N.N.N --out FILE
#            [--site ORIGIN] [--sign-cert PEM --sign-key PEM
#             [--sign-timestamp URL] [--sign-pass-file FILE]]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

exe="" icon="" version="" file_version="" out="" site=""
sign_cert="" sign_key="" sign_timestamp="" sign_pass_file=""
while [ $# -gt 0 ]; do
  case "$1" in
    --exe) exe=$2 ;;
    --icon) icon=$2 ;;
    --version) version=$2 ;;
    --file-version) file_version=$2 ;;
    --out) out=$2 ;;
    --site) site=$2 ;;
    --sign-cert) sign_cert=$2 ;;
    --sign-key) sign_key=$2 ;;
    --sign-timestamp) sign_timestamp=$2 ;;
    --sign-pass-file) sign_pass_file=$2 ;;
    *) echo "build.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift 2
done

fail() { echo "build.sh: $*" >&2; exit 1; }
absolute() { [ -z "$1" ] || echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; }
[ -f "$exe" ] || fail "no program file: --exe '$exe'"
[ -f "$icon" ] || fail "no icon: --icon '$icon'"
[ -n "$version" ] || fail "--version is missing"
[[ "$file_version" =~ ^[0-9]+\.[0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "--file-version must be four numbers: '$file_version'"
[ -n "$out" ] || fail "--out is missing"
if [ -n "$sign_cert$sign_key" ]; then
  [ -f "$sign_cert" ] && [ -f "$sign_key" ] || fail "signing needs both a certificate and its key (SIGN_CERT, SIGN_KEY)"
fi
command -v makensis >/dev/null || fail "makensis not found (Debian package nsis; tools/setup.sh installs it)"

mkdir -p "$(dirname "$out")"
# makensis runs from the script's folder: every path it or sign.sh sees is absolute.
out=$(absolute "$out") icon=$(absolute "$icon")
sign_cert=$(absolute "$sign_cert") sign_key=$(absolute "$sign_key") sign_pass_file=$(absolute "$sign_pass_file")
work=$(mktemp -d "$(dirname "$out")/.installer.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The program is signed as a copy, so the build tree's file stays as linked.
cp "$exe" "$work/Quarvelin.exe"
defines=(
  "-DEXE=$work/Quarvelin.exe"
  "-DOUTFILE=$work/$(basename "$out")"
  "-DVERSION=$version"
  "-DFILE_VERSION=$file_version"
  "-DICON=$icon"
)
[ -z "$site" ] || defines+=("-DSITE=$site")
if [ -n "$sign_cert" ]; then
  export QV_SIGN_CERT=$sign_cert QV_SIGN_KEY=$sign_key
  export QV_SIGN_TIMESTAMP=$sign_timestamp QV_SIGN_PASS_FILE=$sign_pass_file
  bash "$here/sign.sh" "$work/Quarvelin.exe"
  defines+=("-DSIGN=$here/sign.sh")  # the uninstaller and the installer, as makensis writes them
fi

makensis -V2 -WX -INPUTCHARSET UTF8 "${defines[@]}" "$here/quarvelin.nsi"
mv -f "$work/$(basename "$out")" "$out"
echo "installer: $out"
