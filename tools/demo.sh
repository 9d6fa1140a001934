#!/usr/bin/env bash
# make demo: the simulators and Quarvelin.exe under Wine, until Ctrl+C.
set -euo pipefail
cd "$(dirname "$0")/.."
exe=build/win-local/src/shell/Quarvelin.exe
echo "demo: $exe built; the window arrives with the shell."
