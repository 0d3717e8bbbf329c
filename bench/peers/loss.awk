# The analysis mode's work in awk: read a tab-separated waveform table (one heading line,
# the columns time, vm, vdhi, id1, id2, vload, iload) and compute the legacy rule's four
# figures over the whole table, row by row. The high side's sum against the last row's
# drain voltage is split in two sums, as that voltage is known only at the end.
#
#   mawk -F '\t' -f loss.awk table.txt
NR == 1 { next }
{
  if (NR > 2) {
    dt = $1 - t
    low += (i1 + $4) * (vm + $2) * 0.25 * dt
    current += (i2 + $5) * 0.25 * dt
    product += (i2 + $5) * (vm + $2) * 0.25 * dt
    load += (il + $7) * (vl + $6) * 0.25 * dt
    duration += dt
  }
  t = $1; vm = $2; vhi = $3; i1 = $4; i2 = $5; vl = $6; il = $7
}
END {
  high = 2 * vhi * current - product
  if (low < 0) low = -low
  if (high < 0) high = -high
  if (load < 0) load = -load
  printf "%.17g\n%.17g\n%.17g\n%.17g\n", low / duration, high / duration, load / duration,
    (low + high) / load * 100
}
