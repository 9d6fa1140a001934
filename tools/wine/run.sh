#!/usr/bin/env bash
# Runs a Windows program under Wine in the build's private prefix; ctest uses
# it as the emulator of the cross build.
set -euo pipefail
. "$(dirname "$0")/env.sh"
qv_ensure_display
qv_ensure_prefix
exec "$qv_wine" "$@"
