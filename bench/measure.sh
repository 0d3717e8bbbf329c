# Sourced by the bench scripts: a target's verdict and a run's processor time, one
# definition for every script's table.

verdict_at_least() {  # value limit: PASS when value >= limit
  if awk -v x="$1" -v l="$2" 'BEGIN { exit !(x >= l) }'; then echo PASS; else echo FAIL; fi
}
verdict_at_most() {  # value limit: PASS when value <= limit
  if awk -v x="$1" -v l="$2" 'BEGIN { exit !(x <= l) }'; then echo PASS; else echo FAIL; fi
}

# The processor time (user and system, in seconds with `digits` decimals) of a command:
# the least of three runs, the work itself whatever the load.
cpu_s() {  # digits command...
  local digits=$1 best=""
  shift
  for _ in 1 2 3; do
    local s
    s=$(/usr/bin/time -f '%U %S' "$@" 2>&1 >/dev/null </dev/null | tail -n 1 |
      awk -v d="$digits" '{ printf "%.*f", d, $1 + $2 }')
    if [ -z "$best" ] || awk -v a="$s" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$s; fi
  done
  echo "$best"
}
