#!/usr/bin/env bash
# The page tests: the real page in Debian's Chromium, driven by Node's test runner.
# Usage: tests/page/run.sh [build-folder]   (the build folder is unused: the page needs no build)
set -euo pipefail
cd "$(dirname "$0")"
if [[ ! -d node_modules/playwright-core || ! -d node_modules/axe-core ]]; then
  npm ci --no-audit --no-fund --loglevel=error
fi
mkdir -p artifacts
exec node --test --test-concurrency=2 ./*.test.js
