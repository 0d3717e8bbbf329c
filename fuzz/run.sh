#!/usr/bin/env bash
# Builds the fuzz targets with clang under AddressSanitizer and UndefinedBehaviorSanitizer
# and runs each for a bounded time from its seed corpus, as many at once as there are
# cores (RERO_JOBS to choose). The targets are the fuzz/NAME_fuzzer.cc files; each has its
# seeds in fuzz/corpus/NAME/ and may have a dictionary, fuzz/NAME.dict.
#   RERO_FUZZ_SECONDS  time for each target. Default: the targets share about two minutes
#                      of wall time, each between 20 and 60 s (seven targets on two cores:
#                      four rounds of 30 s; on eight cores or more, one round of 60 s)
#   RERO_FUZZ_TARGETS  the names to run (default: every target)
# Fails on any crash, hang, leak, sanitizer report or failed property; prints how many
# inputs each target ran and how many per second, then "fuzz targets: N passed, N failed".
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build="$root/build-fuzz"
scripts/install-deps.sh  # clang and its fuzzing and sanitizer run-time
jobs="${RERO_JOBS:-$(nproc)}"

if [ -n "${RERO_FUZZ_TARGETS:-}" ]; then
  read -r -a targets <<<"$RERO_FUZZ_TARGETS"
else
  targets=()
  for source in "$root"/fuzz/*_fuzzer.cc; do
    name=$(basename "$source" _fuzzer.cc)
    targets+=("$name")
  done
fi
for target in "${targets[@]}"; do
  [ -f "$root/fuzz/${target}_fuzzer.cc" ] || { echo "no fuzz target fuzz/${target}_fuzzer.cc" >&2; exit 1; }
  [ -d "$root/fuzz/corpus/$target" ] || { echo "fuzz/${target}_fuzzer.cc has no fuzz/corpus/$target/" >&2; exit 1; }
done

rounds=$(((${#targets[@]} + jobs - 1) / jobs))
seconds=$((120 / rounds))
[ "$seconds" -le 60 ] || seconds=60
[ "$seconds" -ge 20 ] || seconds=20
seconds="${RERO_FUZZ_SECONDS:-$seconds}"

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -C cmake/test-builds.cmake -DRERO_FUZZ=ON \
  -DRERO_WERROR=ON -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j "$jobs" --target "${targets[@]/%/_fuzzer}"

# The quarantine of freed memory, a quarter of its default: a reader's target frees
# millions of blocks a minute, and with the default each target's memory grew to 800 MB,
# several of them at once more than a small machine holds. 64 MB still keeps the blocks of
# the last few thousand inputs, which is where a use after free of one input shows.
export ASAN_OPTIONS=detect_leaks=1:quarantine_size_mb=64
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

# One target's run; its exit status and its log stay in its work folder.
run_target() {
  local target=$1 work="$build/fuzz-work/$1"
  local dict=()
  [ -f "$root/fuzz/$target.dict" ] && dict=(-dict="$root/fuzz/$target.dict")
  local rc=0
  "$build/fuzz/${target}_fuzzer" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
    "${dict[@]}" -artifact_prefix="$work/artifacts/" "$work/corpus" >"$work/log.txt" 2>&1 || rc=$?
  echo "$rc" >"$work/status"
}

echo "${#targets[@]} fuzz targets for ${seconds} s each, up to $jobs at once: ${targets[*]}"
running=0
for target in "${targets[@]}"; do
  work="$build/fuzz-work/$target"
  rm -rf "$work"
  mkdir -p "$work/corpus" "$work/artifacts"
  cp -r "$root/fuzz/corpus/$target/." "$work/corpus/"
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  run_target "$target" &
  running=$((running + 1))
done
wait

passed=0
failed=0
for target in "${targets[@]}"; do
  work="$build/fuzz-work/$target"
  log="$work/log.txt"
  rc=$(cat "$work/status" 2>/dev/null || echo "?")
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  per_second=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
  if [ "$rc" != 0 ] || [ -n "$(ls -A "$work/artifacts")" ] ||
    grep -qE 'ERROR: (Address|Leak)Sanitizer|runtime error:|PROPERTY FAILED|SUMMARY: libFuzzer' "$log"; then
    echo "FAILED: ${target}_fuzzer (exit $rc); the end of its log ($log):"
    tail -n 60 "$log"
    ls "$work/artifacts"
    failed=$((failed + 1))
  else
    echo "${target}_fuzzer: ${executions:-?} executions, ${per_second:-?} per second, clean"
    passed=$((passed + 1))
  fi
done
echo "fuzz targets: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
