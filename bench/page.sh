#!/usr/bin/env bash
# The page in Chromium, each figure beside the same figure of an empty page with one input in the same
# browser: one search over the demo computer from the keystroke to the rendered list, the page's own
# scripts at start, and a one-letter query over about 300,000 items of a generated folder picked
# through the folder input. Figures are medians.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${SORVANE_BENCH_OUT:-$PWD/bench/out}
picked=$out/picked-300k
if [[ ! -f $out/picked-300k.done ]]; then
  rm -rf "$picked"
  mkdir -p "$out"
  echo "generating $picked (once)"
  # 375,000 entries, of which the page lists just under 300,000: the rest sit in dot-folders and
  # dependency folders, which a pick leaves out.
  python3 bench/gen_tree.py "$picked" 375000 >/dev/null
  touch "$out/picked-300k.done"
fi
if [[ ! -d tests/page/node_modules/playwright-core ]]; then
  (cd tests/page && npm ci --no-audit --no-fund --loglevel=error)
fi
exec node bench/page.js "$picked"
