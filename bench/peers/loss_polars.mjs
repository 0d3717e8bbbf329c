// The analysis mode's work with Polars (its Node package): each table scanned with
// scanCSV and the legacy rule's four figures over the whole table computed with series
// arithmetic (the next row's values by shift). The columns time, vm, vdhi, id1, id2,
// vload, iload in that order, one heading line, tab separated. Prints each table's
// figures, one a line.
//
//   node loss_polars.mjs TABLE...       (POLARS_MAX_THREADS: its threads; default all)
import { createRequire } from "node:module";
const require = createRequire(new URL("./node/", import.meta.url));
const pl = require("nodejs-polars");

const names = ["t", "vm", "vdhi", "id1", "id2", "vload", "iload"];
const lines = [];
for (const table of process.argv.slice(2)) {
  let df = pl.scanCSV(table, { sep: "\t", hasHeader: true }).collectSync();
  df = df.rename(Object.fromEntries(df.columns.map((c, k) => [c, names[k]])));
  const n = df.height;
  const head = (c) => df.getColumn(c).slice(0, n - 1);
  const tail = (c) => df.getColumn(c).slice(1, n - 1);
  const dt = tail("t").minus(head("t"));
  const vhi = df.getColumn("vdhi").get(n - 1);
  const low = head("id1").plus(tail("id1")).mul(head("vm").plus(tail("vm"))).mul(0.25).mul(dt).sum();
  const high = head("id2").plus(tail("id2"))
    .mul(head("vm").mul(-1).plus(2.0 * vhi).minus(tail("vm"))).mul(0.25).mul(dt).sum();
  const load = head("iload").plus(tail("iload")).mul(head("vload").plus(tail("vload")))
    .mul(0.25).mul(dt).sum();
  const duration = dt.sum();
  lines.push(Math.abs(low) / duration, Math.abs(high) / duration, Math.abs(load / duration),
             ((Math.abs(low) + Math.abs(high)) / Math.abs(load)) * 100.0);
}
process.stdout.write(lines.join("\n") + "\n");
