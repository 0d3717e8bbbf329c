#!/usr/bin/env bash
# The guide's recipe for a sweep beyond one machine (doc/guide.md), run as written: the
# sweep file split into parts with the same heading, the parts analysed by GNU parallel
# (CSV, the first part with its heading, the others --no-header) and one after the other
# as a job array would (JSON lines); the parts' outputs, joined, are byte for byte what
# one call over the whole sweep writes, and the parts' exit statuses add up to that call's.
# Usage: parallel_split.sh RERO_BINARY EXAMPLE_TABLE
set -euo pipefail
binary=$1
example=$2
command -v parallel >/dev/null || { echo "GNU parallel is needed (Debian's parallel)"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
ln -s "$binary" "$work/bin/rerorev"
export PATH="$work/bin:$PATH"
cd "$work"

# Twelve tables in a sweep file, one of them missing (its part fails, status 1), the
# example's table cut at three lengths.
echo "table,vin" >sweep.csv
for k in $(seq 0 11); do
  if [ "$k" -eq 7 ]; then
    echo "missing.txt,$((380 + k))" >>sweep.csv
    continue
  fi
  head -n $((4000 + 1000 * (k % 3))) "$example" >"t$k.txt"
  echo "t$k.txt,$((380 + k))" >>sweep.csv
done

# The recipe, in four parts.
head -n 1 sweep.csv > heading.csv
tail -n +2 sweep.csv > lines.csv && split -n l/4 -d lines.csv part_   # part_00 ... part_03
for p in part_??; do cat heading.csv "$p" > "$p.csv"; rm "$p"; done

jobs_failed=0
parallel -j 4 'rerorev --threads 4 --format csv $([ {} = part_00.csv ] || echo --no-header) \
  --sweep {} > {.}.out' ::: part_??.csv 2>/dev/null || jobs_failed=$?
cat part_??.out > sweep.out      # the parts' outputs, in order, without edits
[ "$jobs_failed" -eq 1 ] || { echo "GNU parallel: $jobs_failed jobs failed, not 1"; exit 1; }

status=0
rerorev --format csv --sweep sweep.csv >whole.csv 2>/dev/null || status=$?
[ "$status" -eq 1 ] || { echo "one call over the sweep: status $status, not 1"; exit 1; }
cmp sweep.out whole.csv || { diff sweep.out whole.csv | head; echo "CSV parts differ"; exit 1; }

# The same parts as a job array's tasks, in JSON lines: each task's status is its own.
failed=0
for n in 00 01 02 03; do
  s=0
  rerorev --threads 2 --format jsonl --sweep "part_$n.csv" >"part_$n.jsonl" 2>/dev/null || s=$?
  [ "$s" -le 1 ] || { echo "part $n: status $s"; exit 1; }
  failed=$((failed + s))
done
[ "$failed" -eq 1 ] || { echo "$failed parts failed, not the one with the missing table"; exit 1; }
cat part_??.jsonl >joined.jsonl
rerorev --format jsonl --sweep sweep.csv >whole.jsonl 2>/dev/null || true
cmp joined.jsonl whole.jsonl || { echo "JSON lines parts differ"; exit 1; }
echo "the parts join to one call's bytes: $(wc -l <whole.csv) CSV lines, $(wc -l <whole.jsonl) JSON lines"
