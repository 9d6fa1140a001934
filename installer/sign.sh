#!/usr/bin/env bash
# Signs one Windows program file in place (Authenticode, SHA-256) with
# osslsigncode, with an RFC 3161 timestamp when a timestamp address is given.
# build.sh exports the settings: QV_SIGN_CERT and QV_SIGN_KEY (PEM files),
# optionally QV_SIGN_TIMESTAMP and QV_SIGN_PASS_FILE. The key's passphrase is
# read from that file, so it never appears in a command line.
#   sign.sh <file>
set -euo pipefail
file=$1
args=(sign -h sha256 -n Quarvelin -certs "$QV_SIGN_CERT" -key "$QV_SIGN_KEY")
[ -z "${QV_SIGN_PASS_FILE:-}" ] || args+=(-readpass "$QV_SIGN_PASS_FILE")
[ -z "${QV_SIGN_TIMESTAMP:-}" ] || args+=(-ts "$QV_SIGN_TIMESTAMP")
rm -f "$file.signed"
if ! osslsigncode "${args[@]}" -in "$file" -out "$file.signed" >/dev/null; then
  rm -f "$file.signed"
  echo "sign.sh: could not sign $file" >&2
  exit 1
fi
mv -f "$file.signed" "$file"
