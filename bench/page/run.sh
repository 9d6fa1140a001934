#!/usr/bin/env bash
# The page benchmark, with the same set-up the page tests get from ctest:
# the built page, webui_tool and the npm packages of the native tree. The
# main branch's page (BEFORE_REF, default main) is measured beside it in the
# same run: its text is taken from git and given the build's Data Dragon
# origin, as the build does with the page; BEFORE_REF= measures this page alone.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD:-$root/build/native}
export NODE_PATH=$build/tests/page/node/node_modules
export QV_WEB_PAGE=$build/src/webui/quarvelin.html
export QV_WEBUI_TOOL=$build/tests/page/webui_tool
export QV_PAGE_OUT=$build/bench/page
export TZ=UTC
ref=${BEFORE_REF-main}
if [[ -n $ref ]]; then
  mkdir -p "$QV_PAGE_OUT"
  origin=$(sed -n 's/.*img-src data: \(https:\/\/[^ ;]*\);.*/\1/p' "$QV_WEB_PAGE" | head -n 1)
  git -C "$root" show "$ref:src/webui/page/quarvelin.html" | sed "s#@QV_DDRAGON_ORIGIN@#$origin#g" > "$QV_PAGE_OUT/before.html"
  export BEFORE=$QV_PAGE_OUT/before.html
fi
exec node "$root/bench/page/paint_bench.cjs" "$@"
