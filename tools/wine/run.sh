#!/usr/bin/env bash
# Runs a Windows program under Wine in the build's private prefix; ctest uses
# it as the emulator of the cross build.
#
# With QV_GTEST=1 (a test binary of the cross build) the run passes only when
# the program also printed GoogleTest's closing summary: a test program that
# dies part way under Wine (a stack overflow, for one) has been seen to end
# with status 0, which alone would pass it.
set -euo pipefail
. "$(dirname "$0")/env.sh"
qv_ensure_display
qv_ensure_prefix
if [ "${QV_GTEST:-}" != 1 ]; then
  exec "$qv_wine" "$@"
fi
out=$(mktemp)
trap 'rm -f "$out"' EXIT
set +e
"$qv_wine" "$@" 2>&1 | tee "$out"
status=${PIPESTATUS[0]}
set -e
if [ "$status" -eq 0 ] && ! grep -Eq '^\[  PASSED  \] [0-9]+ tests?\.' "$out"; then
  echo "run.sh: the test program ended with status 0 but without GoogleTest's summary: it did not finish" >&2
  status=1
fi
exit "$status"
