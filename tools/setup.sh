#!/usr/bin/env bash
# Installs the Debian packages a build or a test run needs, and only those that
# are missing, so a second run is silent and takes a fraction of a second.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config libasan8 libubsan1
  g++-mingw-w64-x86-64-posix
  wine wine64 xvfb xauth xdotool x11-utils imagemagick librsvg2-bin
  openssl libssl-dev libcurl4-openssl-dev
  nlohmann-json3-dev libstb-dev libfmt-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  python3 unicode-data
  chromium nodejs
  nsis osslsigncode
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
# The page tests' npm client: Debian ships it apart from nodejs; some nodejs
# builds carry their own.
command -v npm >/dev/null 2>&1 || missing+=(npm)
[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup: installing ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
