# Sourced by the bench scripts: the rule the peers compute, passed to rerorev alike, and the
# checks that stop a script, loudly, when a figure is out of agreement.

# The peers (bench/peers/) compute the legacy rule's four figures: rerorev is given the same.
peer_rule=(--rule legacy)

# The four figures of each table from rerorev's CSV output, one a line.
figures_of() {  # csv
  awk -F, 'NR == 1 { for (k = 1; k <= NF; ++k) if ($k == "low_side_loss_w") c = k; next }
    { print $c; print $(c + 1); print $(c + 2); print $(c + 3) }' "$1"
}

# Ends the script unless `theirs` holds as many figures as `ours`, each within `tolerance`
# of its relative size (their sums run in another order).
require_agreement() {  # who ours theirs [tolerance]
  local who="$1" ours="$2" theirs="$3" tolerance="${4:-1e-9}"
  if [ "$(wc -l <"$ours")" -ne "$(wc -l <"$theirs")" ] || [ ! -s "$ours" ]; then
    echo "FAIL: $who gives $(wc -l <"$theirs") figures where rerorev gives $(wc -l <"$ours")" >&2
    exit 1
  fi
  paste "$ours" "$theirs" | awk -v who="$who" -v t="$tolerance" '{
      d = $1 - $2; if (d < 0) d = -d; s = $1 < 0 ? -$1 : $1
      if (!(d <= t * s)) { printf "FAIL: %s gives %s where rerorev gives %s (figure %d)\n", who, $2, $1, NR > "/dev/stderr"; bad = 1 }
    } END { exit bad }' || exit 1
}

# Ends the script unless the two outputs are the same bytes.
require_same_bytes() {  # what a b
  cmp -s "$2" "$3" || { echo "FAIL: $1: $2 and $3 differ" >&2; cmp "$2" "$3" >&2 || true; exit 1; }
}
