#!/usr/bin/env bash
# Unscoped file search through the plocate adapter against plocate run directly, on the database
# of a deterministic 1,000,000-entry tree (built once under bench/out/). "report" matches thousands
# of names (one pass); "zephyr" matches a few dozen (the adapter's second, whole-path pass runs).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${SORVANE_BUILD:-$PWD/build}
out=${SORVANE_BENCH_OUT:-$PWD/bench/out}
runs=${SORVANE_BENCH_RUNS:-30}
mkdir -p "$out"

tree=$out/tree-1000000
python3 bench/make_tree.py "$tree" 1000000
db=$out/index-1000000.db
if [[ ! $db -nt $tree/.complete ]]; then
  updatedb -o "$db.new" -U "$tree" -l 0 --prunepaths '' --prunefs ''
  mv "$db.new" "$db"
fi
home=$out/index-home
mkdir -p "$home"
python3 bench/index_bench.py "$build/sorvane-core" "$db" "$home" "$runs" report zephyr
