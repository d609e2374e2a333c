#!/usr/bin/env bash
# The page tests: the real page in Debian's Chromium, driven by Node's test runner.
# Usage: tests/page/run.sh [build-folder]   (the desktop-build tests use its sorvane-core)
set -euo pipefail
build=$(realpath -m "${1:-$(dirname "$0")/../../build}")
export SORVANE_CORE=${SORVANE_CORE:-$build/sorvane-core}
cd "$(dirname "$0")"
if [[ ! -d node_modules/playwright-core || ! -d node_modules/axe-core ]]; then
  npm ci --no-audit --no-fund --loglevel=error
fi
mkdir -p artifacts
exec node --test --test-concurrency=2 ./*.test.js
