#!/usr/bin/env bash
# Unscoped file search through the plocate adapter against plocate run directly, on the database
# of the generated 1,000,000-entry tree. "report" matches tens of thousands of names (one pass);
# "report2026" matches a handful (the adapter's second, whole-path pass runs too).
set -euo pipefail
here=$(dirname "$0")
# shellcheck source=shared_tree.bash
source "$here/shared_tree.bash"
db=$out/index-1m.db
if [[ ! $db -nt $out/tree-1m.done ]]; then
  updatedb -o "$db.new" -U "$(realpath "$tree")" -l 0 --prunepaths '' --prunefs ''
  mv "$db.new" "$db"
fi
mkdir -p "$out/index-home"
python3 "$here/index_bench.py" "${SORVANE_BUILD:-build}" "$db" "$out/index-home" \
  "${SORVANE_BENCH_RUNS:-30}" report report2026
