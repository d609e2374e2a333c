#!/usr/bin/env bash
# In-memory folder walk and search against find and grep on a generated 1,000,000-entry tree.
set -euo pipefail
here=$(dirname "$0")
out=${SORVANE_BENCH_OUT:-$here/out}
tree=$out/tree-1m
if [[ ! -f $out/tree-1m.done ]]; then
  rm -rf "$tree"
  echo "generating $tree (once)"
  python3 "$here/gen_tree.py" "$tree" 1000000 >/dev/null
  touch "$out/tree-1m.done"
fi
python3 "$here/walk_bench.py" "${SORVANE_BUILD:-build}" "$tree"
