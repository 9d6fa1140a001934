#!/usr/bin/env bash
# The page benchmark, with the same set-up the page tests get from ctest:
# the built page, webui_tool and the npm packages of the native tree.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD:-$root/build/native}
export NODE_PATH=$build/tests/page/node/node_modules
export QV_WEB_PAGE=$build/src/webui/quarvelin.html
export QV_WEBUI_TOOL=$build/tests/page/webui_tool
export QV_PAGE_OUT=$build/bench/page
export TZ=UTC
exec node "$root/bench/page/paint_bench.cjs" "$@"
