#!/usr/bin/env bash
# The page tests: the real page in Debian's Chromium, driven by Node's test runner.
# Every suite and every test in it runs under a deadline (run_suites.js).
# Usage: tests/page/run.sh [build-folder [file.test.js ...]]   (the desktop-build tests use its sorvane-core)
set -euo pipefail
build=$(realpath -m "${1:-$(dirname "$0")/../../build}")
export SORVANE_CORE=${SORVANE_CORE:-$build/sorvane-core}
cd "$(dirname "$0")"
if [[ ! -d node_modules/playwright-core || ! -d node_modules/axe-core ]]; then
  npm ci --no-audit --no-fund --loglevel=error
fi
mkdir -p artifacts
exec node run_suites.js "${@:2}"
