#!/usr/bin/env bash
# The page in Chromium over the demo computer: the time of one search, from the keystroke to the
# rendered list, and the start-up cost of the page's own scripts. Figures are medians; each is shown
# beside its budget (search 2 ms, page script at start 50 ms) as a ratio.
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ ! -d tests/page/node_modules/playwright-core ]]; then
  (cd tests/page && npm ci --no-audit --no-fund --loglevel=error)
fi
exec node bench/page.js "$@"
