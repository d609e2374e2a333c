# shellcheck shell=bash
# Sourced by the benchmarks that share the generated 1,000,000-entry tree: sets $out and $tree, making
# the tree once.
shared_tree_dir=$(dirname "${BASH_SOURCE[0]}")
out=${SORVANE_BENCH_OUT:-$shared_tree_dir/out}
tree=$out/tree-1m
if [[ ! -f $out/tree-1m.done ]]; then
  rm -rf "$tree"
  echo "generating $tree (once)"
  python3 "$shared_tree_dir/gen_tree.py" "$tree" 1000000 >/dev/null
  touch "$out/tree-1m.done"
fi
