#!/usr/bin/env bash
# Runs a cross-built test program through wine, for ctest and the test discovery of the
# Windows suite (scripts/test-windows.sh). Wine now and then ends a run with a failing
# status before the program has started: nothing at all on standard output or standard
# error. Every test program writes something (GoogleTest's first line), so such a run is
# started once more, and says so on standard error; a run that wrote anything keeps its
# status and its output.
set -uo pipefail
out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
for attempt in 1 2; do
  status=0
  wine "$@" >"$out" 2>"$err" || status=$?
  if [ "$status" -ne 0 ] && [ ! -s "$out" ] && [ ! -s "$err" ] && [ "$attempt" -eq 1 ]; then
    echo "wine-run: wine ended with $status before $1 wrote anything; started again" >&2
    continue
  fi
  break
done
cat "$out"
cat "$err" >&2
exit "$status"
