#!/usr/bin/env bash
# Writes doc/example-plot.svg and doc/example-plot.png, the README's picture: the plot of
# the shipped example (examples/wave_llc.txt, window from 1.0E-4 s to the end), drawn by
# the test build's render_example and photographed by headless Chromium.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build"
"$root/scripts/install-deps.sh" chromium-headless-shell
cmake -S "$root" -B "$build" -G Ninja -DRERO_TESTS=ON >/dev/null
cmake --build "$build" -j4 --target render_example >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
read -r width height < <("$build/tests/render_example" "$root/examples/wave_llc.txt" "$work/example-plot")
sandbox=()
[ "$(id -u)" -eq 0 ] && sandbox=(--no-sandbox)
chromium-headless-shell "${sandbox[@]}" --disable-gpu --hide-scrollbars \
  --user-data-dir="$work/profile" --screenshot="$root/doc/example-plot.png" \
  --window-size="$width,$height" "file://$work/example-plot.svg" 2>/dev/null
cp "$work/example-plot.svg" "$root/doc/example-plot.svg"
echo "doc/example-plot.svg and doc/example-plot.png: ${width}x${height}"
