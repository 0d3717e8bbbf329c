#!/usr/bin/env bash
# Writes doc/example-plot.svg and doc/example-plot.png, the picture of the README and the
# guide: the plot of the shipped example (examples/input.txt: the window from 1.0E-4 s to
# the end), drawn by rerorev --breakdown --plot and photographed by headless Chromium.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build"
"$root/scripts/install-deps.sh" chromium-headless-shell
cmake -S "$root" -B "$build" -G Ninja >/dev/null
cmake --build "$build" -j4 --target rerorev >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$root/examples" && "$build/rerorev" -c input.txt --rule legacy --breakdown \
  --plot "$work/example-plot.svg" --format json >/dev/null)
size=$(sed -n 's/.*<svg[^>]* width="\([0-9.]*\)" height="\([0-9.]*\)".*/\1 \2/p' \
  "$work/example-plot.svg" | head -n 1)
read -r width height <<<"$size"
sandbox=()
[ "$(id -u)" -eq 0 ] && sandbox=(--no-sandbox)
chromium-headless-shell "${sandbox[@]}" --disable-gpu --hide-scrollbars \
  --user-data-dir="$work/profile" --screenshot="$root/doc/example-plot.png" \
  --window-size="${width%.*},${height%.*}" "file://$work/example-plot.svg" 2>/dev/null
cp "$work/example-plot.svg" "$root/doc/example-plot.svg"
echo "doc/example-plot.svg and doc/example-plot.png: ${width}x${height}"
