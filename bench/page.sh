#!/usr/bin/env bash
# The page in Chromium, each figure beside the same figure of an empty page with one input in the same
# browser: one search over the demo computer from the keystroke to the rendered list, the page's own
# scripts at start, and a one-letter query over about 300,000 items of a folder generated from a fixed
# seed and picked through the folder input. Figures are medians.
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ ! -d tests/page/node_modules/playwright-core ]]; then
  (cd tests/page && npm ci --no-audit --no-fund --loglevel=error)
fi
exec node bench/page.js "$@"
