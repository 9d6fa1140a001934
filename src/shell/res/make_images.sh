#!/usr/bin/env bash
# Rasterises the emblem: the logo PNG (RGBA, 516 x 599) and the icon group
# (256, 64, 48, 32, 16; 32-bit), each size drawn from the SVG itself and
# centred on a square transparent canvas.
#   make_images.sh <logo.svg> <out-dir> <rsvg-convert> <convert>
set -euo pipefail
svg=$1 out=$2 rsvg=$3 convert=$4
mkdir -p "$out/icon"
"$rsvg" -w 516 -h 599 "$svg" -o "$out/logo.tmp.png"
"$convert" "$out/logo.tmp.png" -define png:color-type=6 "$out/logo.png"
frames=()
for n in 256 64 48 32 16; do
  "$rsvg" -h "$n" "$svg" -o "$out/icon/shield-$n.png"
  "$convert" "$out/icon/shield-$n.png" -background none -gravity center -extent "${n}x${n}" \
    -define png:color-type=6 "$out/icon/app-$n.png"
  frames+=("$out/icon/app-$n.png")
done
"$convert" "${frames[@]}" "$out/app.ico"
rm -f "$out/logo.tmp.png"
