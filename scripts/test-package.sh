#!/usr/bin/env bash
# Builds the Debian package with CPack, checks it with lintian (no errors allowed), unpacks
# it into a scratch root and runs the shipped example from there as a user would: copy the
# examples folder, start rerorev in it, press Enter. Also checks what `cmake --install` puts
# where, and that scripts/run-example.sh installs every Debian package whose headers the
# program's build reads. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs="${RERO_JOBS:-$(nproc)}"
# RERO_PACKAGE_BUILD: a configured native build folder to package (scripts/test.sh passes
# its GCC stage's); else one is configured here without the tests.
build="${RERO_PACKAGE_BUILD:-$root/build-pkg}"

scripts/install-deps.sh lintian python3-dev pybind11-dev python3-numpy

step() { printf '\n=== %s\n' "$*"; }
fail() { echo "test-package: $*" >&2; exit 1; }

step "Debian package"
[ -n "${RERO_PACKAGE_BUILD:-}" ] ||
  cmake -S . -B "$build" -G Ninja -DRERO_TESTS=OFF -DRERO_WERROR=ON -DRERO_PYTHON=ON \
    -DPYTHON_EXECUTABLE=/usr/bin/python3 >/dev/null
cmake --build "$build" -j "$jobs"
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

step "the Python module, from the package's folder for Debian's python3"
modules=("$scratch"/root/usr/lib/python3/dist-packages/rerorev/_rerorev.cpython-*.so)
[ -f "${modules[0]}" ] || fail "the package lacks the Python module in /usr/lib/python3/dist-packages"
for f in __init__.py frames.py dask.py; do
  [ -f "$scratch/root/usr/lib/python3/dist-packages/rerorev/$f" ] ||
    fail "the package lacks rerorev/$f in /usr/lib/python3/dist-packages"
done
PYTHONPATH="$scratch/root/usr/lib/python3/dist-packages" /usr/bin/python3 -c "
import rerorev, sys
r = rerorev.analyse(sys.argv[1], control=sys.argv[2], rule='legacy')
print(r[0]['table'], r[0]['low_side_loss_w'])" \
  "$scratch/root/usr/share/doc/rerorev/examples/wave_llc.txt" \
  "$scratch/root/usr/share/doc/rerorev/examples/input.txt" ||
  fail "the packaged Python module does not analyse the example"

step "the HDF5 library: recommended, and loaded only to read an HDF5 file"
for f in "$scratch/root/usr/bin/rerorev" "${modules[0]}"; do
  if ldd "$f" | grep -q 'libhdf5'; then fail "$(basename "$f") links the HDF5 library"; fi
done
hdf5_package=$(sed -n 's/^RERO_HDF5_PACKAGE:INTERNAL=//p' "$build/CMakeCache.txt")
if [ -n "$hdf5_package" ]; then
  dpkg-deb -f "$deb" Recommends | tr ',' '\n' | grep -qx " *$hdf5_package *" ||
    fail "the package does not recommend $hdf5_package, the HDF5 library it loads"
  echo "recommends $hdf5_package; neither the program nor the module links it"
else
  echo "built without HDF5: nothing to recommend"
fi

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

step "the example script installs what the program's build reads"
# Every Debian package whose headers the program's objects were compiled from is either
# one that scripts/run-example.sh installs or part of the compiler it installs.
wanted=$(sed -n 's/^scripts\/install-deps.sh --only //p' scripts/run-example.sh)
[ -n "$wanted" ] || fail "scripts/run-example.sh names no packages"
toolchain=$(apt-cache depends --recurse --installed --no-recommends --no-suggests \
  --no-conflicts --no-breaks --no-replaces --no-enhances g++ | grep -v '^ ')
read_from=$(ninja -C "$build" -t deps |
  awk '/^[^ ].*: #deps/ { mine = ($1 ~ /^CMakeFiles\/rerorev(_core)?\.dir\//) } mine && /^ +\/usr\// { print $1 }' |
  sort -u | xargs -r dpkg -S 2>/dev/null | cut -d: -f1 | sort -u)
[ -n "$read_from" ] || fail "no system headers found in the build's dependencies"
allowed=$(printf '%s\n' $wanted $toolchain)
for package in $read_from; do
  grep -qxF "$package" <<<"$allowed" ||
    fail "the program's build reads headers of $package, which scripts/run-example.sh does not install"
done
echo "packages read: $(echo $read_from); all installed by scripts/run-example.sh or its compiler"

step "package tests passed"
# lintian, contents, the HDF5 library, the example, cmake --install, the example script's
# packages
echo "package checks: 6 passed, 0 failed"
