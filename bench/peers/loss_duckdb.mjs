// The analysis mode's work with DuckDB (its Node package): each table read with read_csv
// (in parallel) and the legacy rule's four figures over the whole table computed in SQL,
// the next row's values by lead(). The columns time, vm, vdhi, id1, id2, vload, iload in
// that order, one heading line, tab separated. Prints each table's figures, one a line.
//
//   node loss_duckdb.mjs TABLE...       (DUCKDB_THREADS: its threads; default all)
import { createRequire } from "node:module";
const require = createRequire(new URL("./node/", import.meta.url));
const { DuckDBInstance } = require("@duckdb/node-api");

const tables = process.argv.slice(2);
const options = process.env.DUCKDB_THREADS ? { threads: process.env.DUCKDB_THREADS } : {};
const instance = await DuckDBInstance.create(":memory:", options);
const connection = await instance.connect();
const quoted = tables.map((t) => "'" + t.replaceAll("'", "''") + "'").join(", ");
const sql = `
WITH rows AS (
  SELECT filename, t, vm, vdhi, id1, id2, vload, iload,
         lead(t) OVER w AS t1, lead(vm) OVER w AS vm1, lead(id1) OVER w AS id11,
         lead(id2) OVER w AS id21, lead(vload) OVER w AS vload1, lead(iload) OVER w AS iload1,
         last_value(vdhi) OVER (PARTITION BY filename ORDER BY t
           ROWS BETWEEN UNBOUNDED PRECEDING AND UNBOUNDED FOLLOWING) AS vhi
  FROM read_csv([${quoted}], delim='\t', header=true, filename=true,
                columns={'t': 'DOUBLE', 'vm': 'DOUBLE', 'vdhi': 'DOUBLE', 'id1': 'DOUBLE',
                         'id2': 'DOUBLE', 'vload': 'DOUBLE', 'iload': 'DOUBLE'})
  WINDOW w AS (PARTITION BY filename ORDER BY t)
), sums AS (
  SELECT filename,
         sum((id1 + id11) * (vm + vm1) * 0.25 * (t1 - t)) AS low,
         sum((id2 + id21) * ((2.0 * vhi - vm) - vm1) * 0.25 * (t1 - t)) AS high,
         sum((iload + iload1) * (vload + vload1) * 0.25 * (t1 - t)) AS load,
         sum(t1 - t) AS duration
  FROM rows WHERE t1 IS NOT NULL GROUP BY filename
)
SELECT filename, abs(low) / duration, abs(high) / duration, abs(load / duration),
       (abs(low) + abs(high)) / abs(load) * 100.0
FROM sums`;
const reader = await connection.runAndReadAll(sql);
const byName = new Map(reader.getRows().map((r) => [r[0], r.slice(1)]));
const lines = [];
for (const t of tables) for (const v of byName.get(t)) lines.push(String(v));
process.stdout.write(lines.join("\n") + "\n");
