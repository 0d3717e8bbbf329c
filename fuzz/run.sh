#!/usr/bin/env bash
# Builds the fuzz targets with clang under AddressSanitizer and UndefinedBehaviorSanitizer
# and runs each for a bounded time (RERO_FUZZ_SECONDS, default 60) from its seed corpus.
# Fails on any crash, hang, leak, sanitizer report or failed property; prints how many
# inputs each target ran and how many per second.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build="$root/build-fuzz"
seconds="${RERO_FUZZ_SECONDS:-60}"
jobs=$(nproc)
if [ "$jobs" -gt 8 ]; then jobs=8; fi

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DRERO_FUZZ=ON -DRERO_WERROR=ON \
  -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j "$jobs"

export ASAN_OPTIONS=detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

failed=0
for target in reader run plot text_table; do
  work="$build/fuzz-work/$target"
  rm -rf "$work"
  mkdir -p "$work/corpus" "$work/artifacts"
  cp "$root/fuzz/corpus/$target/"* "$work/corpus/"
  log="$work/log.txt"
  echo "--- ${target}_fuzzer for ${seconds} s"
  rc=0
  dict=()
  if [ -f "$root/fuzz/$target.dict" ]; then dict=(-dict="$root/fuzz/$target.dict"); fi
  "$build/fuzz/${target}_fuzzer" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
    "${dict[@]}" -artifact_prefix="$work/artifacts/" "$work/corpus" \
    >"$log" 2>&1 || rc=$?
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  per_second=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
  if [ "$rc" -ne 0 ] || [ -n "$(ls -A "$work/artifacts")" ] ||
    grep -qE 'ERROR: (Address|Leak)Sanitizer|runtime error:|PROPERTY FAILED|SUMMARY: libFuzzer' "$log"; then
    echo "FAILED: ${target}_fuzzer (exit $rc); the end of its log ($log):"
    tail -n 60 "$log"
    ls "$work/artifacts"
    failed=1
  else
    echo "${target}_fuzzer: ${executions:-?} executions, ${per_second:-?} per second, clean"
  fi
done
exit "$failed"
