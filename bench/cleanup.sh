#!/usr/bin/env bash
# Duplicate scan of a generated 20,000-file tree against jdupes, fdupes, rmlint and duff (warm
# cache, same run), the duplicate sets compared with jdupes', and the full check and move of a
# cleanup_trash of 1,000 copies.
set -euo pipefail
here=$(dirname "$0")
out=${SORVANE_BENCH_OUT:-$here/out}
tree=$out/dupes-20k
if [[ ! -f $out/dupes-20k.done ]]; then
  rm -rf "$tree"
  echo "generating $tree (once)"
  python3 "$here/gen_dupes.py" "$tree"
  touch "$out/dupes-20k.done"
fi
python3 "$here/cleanup_bench.py" "${SORVANE_BUILD:-build}" "$tree" "$out"
