#!/usr/bin/env bash
# Installs the page tests' npm packages exactly as package-lock.json pins them
# (npm ci, no install scripts, never a browser), into a folder of the build
# tree, and only when the lock file changed since the last install.
set -euo pipefail
src=$1
dest=$2
if [ -d "$dest/node_modules/playwright-core" ] && cmp -s "$src/package-lock.json" "$dest/package-lock.json"; then
  exit 0
fi
mkdir -p "$dest"
cp "$src/package.json" "$src/package-lock.json" "$dest/"
cd "$dest"
export PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm_config_update_notifier=false
npm ci --ignore-scripts --no-audit --no-fund --loglevel=error
