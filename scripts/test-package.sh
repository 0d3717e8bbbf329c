#!/usr/bin/env bash
# Builds the Debian package with CPack, checks it with lintian (no errors allowed), unpacks
# it into a scratch root and runs the shipped example from there as a user would: copy the
# examples folder, start rerorev in it, press Enter. Also checks what `cmake --install` puts
# where. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs="${RERO_JOBS:-$(nproc)}"
# RERO_PACKAGE_BUILD: a configured native build folder to package (scripts/test.sh passes
# its GCC stage's); else one is configured here without the tests.
build="${RERO_PACKAGE_BUILD:-$root/build-pkg}"

scripts/install-deps.sh lintian

step() { printf '\n=== %s\n' "$*"; }
fail() { echo "test-package: $*" >&2; exit 1; }

step "Debian package"
[ -n "${RERO_PACKAGE_BUILD:-}" ] ||
  cmake -S . -B "$build" -G Ninja -DRERO_TESTS=OFF -DRERO_WERROR=ON >/dev/null
cmake --build "$build" -j "$jobs" --target rerorev
rm -rf "$build/packages"
(cd "$build" && cpack -G DEB >/dev/null)
debs=("$build"/packages/rerorev_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one .deb in $build/packages"
deb=${debs[0]}
echo "$(basename "$deb"): $(stat -c %s "$deb") bytes"

step "lintian"
# Errors fail the package; warnings and infos are shown. The one finding kept on purpose
# is overridden with its reason in cmake/deb/lintian-overrides.
lint_status=0
lintian --fail-on error --display-info "$deb" >"$build/lintian.txt" 2>&1 ||
  lint_status=$?
grep -v '^running with root privileges' "$build/lintian.txt" || true
[ "$lint_status" -eq 0 ] || fail "lintian reports errors (status $lint_status)"
echo "lintian: no errors"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

step "install into a scratch root and run the example"
dpkg-deb -x "$deb" "$scratch/root"
for f in usr/bin/rerorev usr/share/doc/rerorev/README_RERorev.txt usr/share/doc/rerorev/copyright \
  usr/share/man/man1/rerorev.1.gz usr/share/doc/rerorev/examples/input.txt \
  usr/share/doc/rerorev/examples/wave_llc.txt; do
  [ -f "$scratch/root/$f" ] || fail "the package lacks /$f"
done
[ -x "$scratch/root/usr/bin/rerorev" ] || fail "/usr/bin/rerorev is not executable"
if dpkg-deb -c "$deb" | grep -q '\.cc$'; then fail "the package holds sources"; fi
cmp "$root/LICENSE" "$scratch/root/usr/share/doc/rerorev/copyright" ||
  fail "the copyright file is not the licence"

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
for f in bin/rerorev share/doc/rerorev/README_RERorev.txt share/doc/rerorev/examples/input.txt \
  share/doc/rerorev/copyright share/man/man1/rerorev.1.gz; do
  [ -f "$scratch/prefix/$f" ] || fail "cmake --install did not put $f"
done
echo "bin/rerorev, the brief doc, the examples, the copyright file and the manual page installed"

step "package tests passed"
echo "package checks: 4 passed, 0 failed"  # lintian, contents, the example, cmake --install
