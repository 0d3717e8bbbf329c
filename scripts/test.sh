#!/usr/bin/env bash
# Builds and runs every test, stage by stage: the build for users (GCC, warnings as errors)
# with every test, a warning check with clang whose build also takes the call chain without
# the stack-trace library, and the whole suite under AddressSanitizer and
# UndefinedBehaviorSanitizer (these two leave out the tests labelled `external`, which need
# ngspice or Chromium and run in the GCC stage alone), then the fuzzers, the Windows suite
# (its end-to-end tests are the GCC stage's, run against the Windows program) and the
# package checks. Ends
# with a summary: each stage, its result, its wall time and its test count. Exits non-zero
# when any stage fails, and names it.
#
#   scripts/test.sh            every stage (about 21 minutes on two cores)
#   scripts/test.sh --quick    the GCC build and its tests only: the inner loop
#   scripts/test.sh --verbose  also show every stage's output as it runs
#   scripts/test.sh --keep     keep every stage's build folder (by default the folders of
#                              the stages after the GCC one are removed as each ends, so
#                              that the run needs the disk of about two build folders)
#
# Each stage's whole output is in build-logs/STAGE.log; a failing stage's log is shown.
# RERO_JOBS sets the parallel build and test jobs (default: the number of cores).
set -uo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
export RERO_JOBS="${RERO_JOBS:-$(nproc)}"
jobs=$RERO_JOBS

quick=0
verbose=0
keep=0
for arg in "$@"; do
  case "$arg" in
    --quick) quick=1 ;;
    --verbose) verbose=1 ;;
    --keep) keep=1 ;;
    *) echo "usage: scripts/test.sh [--quick] [--verbose] [--keep]" >&2; exit 2 ;;
  esac
done

logs="$root/build-logs"
rm -rf "$logs"
mkdir -p "$logs"

# What the stages need beyond the toolchain and the build's own packages: the formatter,
# the external programs some tests run (GNU parallel among them), the Python tests' libraries
# (pandas, Dask) and the package checker.
deps_stage() {
  scripts/install-deps.sh clang-format ngspice chromium-headless-shell lintian \
    python3-dev pybind11-dev python3-pytest python3-numpy python3-pandas python3-dask \
    python3-distributed parallel
}

formatting_stage() {
  local files
  files=$(git ls-files '*.cc' '*.h' | wc -l)
  git ls-files -z '*.cc' '*.h' | xargs -0 clang-format --dry-run --Werror
  echo "$files sources formatted"
}

# A build folder configured with the given options, built, and its tests run; the tests
# labelled `external` only where the first argument says `all`.
build_and_test() {
  local which=$1 dir=$2
  shift 2
  cmake -S . -B "$dir" -G Ninja -C cmake/test-builds.cmake -DRERO_WERROR=ON -DRERO_TESTS=ON \
    -DRERO_HDF5=ON "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  local select=()
  [ "$which" = all ] || select=(-LE external)
  ctest --test-dir "$dir" -j "$jobs" --output-on-failure "${select[@]}"
}

# The GCC stage also builds the Python module for Debian's python3 and runs its tests.
gcc_stage() { build_and_test all build -DRERO_PYTHON=ON -DPYTHON_EXECUTABLE=/usr/bin/python3; }
clang_stage() {
  build_and_test no-external build-clang -DCMAKE_CXX_COMPILER=clang++ -DRERO_USE_BACKTRACE=OFF \
    -DRERO_EXTERNAL_TESTS=OFF
}
asan_stage() {
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    build_and_test no-external build-asan -DRERO_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug \
    -DRERO_EXTERNAL_TESTS=OFF
}
fuzz_stage() { fuzz/run.sh; }
windows_stage() { RERO_NATIVE_BUILD="$root/build" scripts/test-windows.sh; }
package_stage() { RERO_PACKAGE_BUILD="$root/build" scripts/test-package.sh; }

stages=(deps gcc)
if [ "$quick" -eq 0 ]; then
  stages=(deps formatting gcc clang asan)
  for extra in fuzz:fuzz/run.sh windows:scripts/test-windows.sh package:scripts/test-package.sh; do
    [ -x "$root/${extra#*:}" ] && stages+=("${extra%%:*}")
  done
fi

# The build folder each later stage makes for itself; the GCC stage's `build` stays, for
# the Windows suite's end-to-end tests, the package and the developer.
declare -A folder=([clang]=build-clang [asan]=build-asan [fuzz]=build-fuzz [windows]=build-win)

# The free disk where the build folders are, as df prints it.
free_disk() { df -Ph . | awk 'NR == 2 { print $4 }'; }

declare -A title=(
  [deps]="dependencies"
  [formatting]="formatting"
  [gcc]="GCC build and tests"
  [clang]="clang, call chain without stack-trace library"
  [asan]="AddressSanitizer and UndefinedBehaviorSanitizer"
  [fuzz]="fuzz targets (fuzz/run.sh)"
  [windows]="Windows suite (scripts/test-windows.sh)"
  [package]="Debian package (scripts/test-package.sh)"
)

# Tests a stage's log reports: ctest's closing lines ("... N tests failed out of M", then
# the skipped ones listed as "  5 - Name (Skipped)") and the plain ones the other scripts
# print ("NAME: N passed, N failed"). Prints "passed failed skipped", or nothing when the
# stage ran no tests.
count_tests() {
  awk '
    /tests passed, [0-9]+ tests? failed out of [0-9]+/ {
      for (i = 1; i <= NF; i++) {
        if ($i == "failed" && $(i + 1) == "out") { total += $(i + 3); bad += $(i - 2) }
      }
      seen = 1
    }
    /^[ \t]+[0-9]+ - .* \(Skipped\)$/ { skipped += 1 }
    /^No tests were found/ { seen = 1 }
    /^[A-Za-z][A-Za-z -]*: [0-9]+ passed, [0-9]+ failed$/ {
      for (i = 1; i <= NF; i++) {
        if ($i == "passed,") good_plain += $(i - 1)
        if ($i == "failed") bad_plain += $(i - 1)
      }
      seen = 1
    }
    END { if (seen) print total - bad - skipped + good_plain, bad + bad_plain, skipped + 0 }
  ' "$1"
}

duration() {
  local s=$1
  if [ "$s" -ge 60 ]; then printf '%dm%02ds' $((s / 60)) $((s % 60)); else printf '%ds' "$s"; fi
}

declare -A result seconds counted
all_passed=0
all_failed=0
all_skipped=0
failed_stages=()
start_all=$SECONDS
disk_at_start=$(free_disk)
for stage in "${stages[@]}"; do
  log="$logs/$stage.log"
  printf '=== %s\n' "${title[$stage]}"
  start=$SECONDS
  if [ "$verbose" -eq 1 ]; then
    (set -e; "${stage}_stage") 2>&1 | tee "$log"
    status=${PIPESTATUS[0]}
  else
    (set -e; "${stage}_stage") >"$log" 2>&1
    status=$?
  fi
  seconds[$stage]=$((SECONDS - start))
  good="" bad="" skipped=""
  read -r good bad skipped <<<"$(count_tests "$log")"
  if [ -n "$good" ]; then
    counted[$stage]="$good passed, $bad failed"
    [ "$skipped" -eq 0 ] || counted[$stage]+=", $skipped skipped"
    all_passed=$((all_passed + good))
    all_failed=$((all_failed + bad))
    all_skipped=$((all_skipped + skipped))
  else
    counted[$stage]="-"
  fi
  if [ "$status" -eq 0 ]; then
    result[$stage]=passed
  else
    result[$stage]="FAILED ($status)"
    failed_stages+=("${title[$stage]}")
    if grep -q 'No space left on device' "$log"; then
      echo "    the disk filled up during this stage ($(free_disk) free now)"
    fi
    if [ "$verbose" -eq 0 ]; then
      # The log without build progress and passing tests: the errors and failed tests stay.
      grep -vE '^\[[0-9]+/[0-9]+\] |^ *Start +[0-9]+: |Test +#[0-9]+: .* Passed ' "$log" | tail -n 400
    fi
  fi
  printf '    %s in %s, tests: %s (log: %s)\n' "${result[$stage]}" "$(duration "${seconds[$stage]}")" \
    "${counted[$stage]}" "${log#"$root"/}"
  if [ "$keep" -eq 0 ] && [ -n "${folder[$stage]:-}" ]; then
    # A fuzz target's findings outlive its folder, beside the logs.
    for found in "$root/${folder[$stage]}"/fuzz-work/*/artifacts; do
      [ -n "$(ls -A "$found" 2>/dev/null)" ] || continue
      mkdir -p "$logs/fuzz-artifacts"
      cp -r "$found" "$logs/fuzz-artifacts/$(basename "$(dirname "$found")")"
    done
    rm -rf "${root:?}/${folder[$stage]}"
  fi
done

echo
echo "Summary ($(duration $((SECONDS - start_all))) in all, $jobs jobs; disk free: $disk_at_start at the start, $(free_disk) at the end)"
printf '  %-48s %-12s %8s  %s\n' stage result time tests
for stage in "${stages[@]}"; do
  printf '  %-48s %-12s %8s  %s\n' "${title[$stage]}" "${result[$stage]}" \
    "$(duration "${seconds[$stage]}")" "${counted[$stage]}"
done
echo
if [ ${#failed_stages[@]} -gt 0 ]; then
  printf 'FAILED stage: %s\n' "${failed_stages[@]}"
else
  echo "all test stages passed"
fi
echo "total: $all_passed passed, $all_failed failed, $all_skipped skipped"
[ ${#failed_stages[@]} -eq 0 ]
