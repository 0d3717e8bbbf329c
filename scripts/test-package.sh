#!/usr/bin/env bash
# Builds the Debian package with CPack, unpacks it into a scratch root and runs the shipped
# example from there as a user would: copy the examples folder, start rerorev in it, press
# Enter. Also checks what `cmake --install` puts where. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8
build="$root/build-pkg"

scripts/install-deps.sh

step() { printf '\n=== %s\n' "$*"; }
fail() { echo "test-package: $*" >&2; exit 1; }

step "Debian package"
cmake -S . -B "$build" -G Ninja -DRERO_TESTS=OFF -DRERO_WERROR=ON >/dev/null
cmake --build "$build" -j "$jobs"
rm -rf "$build/packages"
(cd "$build" && cpack -G DEB >/dev/null)
debs=("$build"/packages/rerorev_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one .deb in $build/packages"
deb=${debs[0]}
echo "$(basename "$deb"): $(stat -c %s "$deb") bytes"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

step "install into a scratch root and run the example"
dpkg-deb -x "$deb" "$scratch/root"
for f in usr/bin/rerorev usr/share/doc/rerorev/README_RERorev.txt \
  usr/share/doc/rerorev/examples/input.txt usr/share/doc/rerorev/examples/wave_llc.txt; do
  [ -f "$scratch/root/$f" ] || fail "the package lacks /$f"
done
[ -x "$scratch/root/usr/bin/rerorev" ] || fail "/usr/bin/rerorev is not executable"
if dpkg-deb -c "$deb" | grep -q '\.cc$'; then fail "the package holds sources"; fi

cp -r "$scratch/root/usr/share/doc/rerorev/examples" "$scratch/try"
status=0
(cd "$scratch/try" && printf '\n' | "$scratch/root/usr/bin/rerorev" >"$scratch/out" 2>"$scratch/err") ||
  status=$?
cmp "$root/examples/expected_output.txt" "$scratch/out" || {
  diff <(od -c "$root/examples/expected_output.txt") <(od -c "$scratch/out") | head -20
  fail "the installed program's output differs"
}
[ ! -s "$scratch/err" ] || { cat "$scratch/err"; fail "the installed program wrote diagnostics"; }
[ "$status" -eq 0 ] || fail "the installed program ended with status $status"
echo "example output matches, status 0"

step "cmake --install"
cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
for f in bin/rerorev share/doc/rerorev/README_RERorev.txt share/doc/rerorev/examples/input.txt; do
  [ -f "$scratch/prefix/$f" ] || fail "cmake --install did not put $f"
done
echo "bin/rerorev, share/doc/rerorev/README_RERorev.txt and the examples installed"

step "package tests passed"
