#!/usr/bin/env bash
# Installs the benchmark's npm peers (DuckDB's and Polars' Node packages, which carry their
# native code) into bench/peers/node/node_modules, at the versions package.json pins.
# node_modules is never committed (.gitignore). Needs Node 20 and npm.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
command -v npm >/dev/null || "$root/scripts/install-deps.sh" nodejs npm
cd "$here/node"
if [ ! -d node_modules/@duckdb/node-api ] || [ ! -d node_modules/nodejs-polars ]; then
  npm ci --no-audit --no-fund >/dev/null
fi
node -e 'require("@duckdb/node-api"); require("nodejs-polars")'
