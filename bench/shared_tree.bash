# Sourced by the benchmarks that share the generated 1,000,000-entry tree: sets $tree, making it once.
out=${SORVANE_BENCH_OUT:-$here/out}
tree=$out/tree-1m
if [[ ! -f $out/tree-1m.done ]]; then
  rm -rf "$tree"
  echo "generating $tree (once)"
  python3 "$here/gen_tree.py" "$tree" 1000000 >/dev/null
  touch "$out/tree-1m.done"
fi
