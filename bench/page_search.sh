#!/usr/bin/env bash
# The page's search over a picked folder in Chromium: just over 100,000 items, then the whole shared
# 1,000,000-entry tree, which the page stops at its cap of 500,000 items. Medians per keystroke,
# against the 15 ms target and against a plain substring filter of the same paths in the same page.
set -euo pipefail
here=$(dirname "$0")
# shellcheck source=shared_tree.bash
source "$here/shared_tree.bash"
if [[ ! -d $here/../tests/page/node_modules/playwright-core ]]; then
  (cd "$here/../tests/page" && npm ci --no-audit --no-fund --loglevel=error)
fi
exec node "$here/page_search.js" "$tree" 118000 1000000
