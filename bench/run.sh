#!/usr/bin/env bash
# Runs every benchmark script bench/*.sh against its peers and prints their figures.
# Fixtures are generated deterministically under bench/out/ (not in git).
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
export SORVANE_BUILD=$build
export SORVANE_BENCH_OUT=$PWD/bench/out
mkdir -p "$SORVANE_BENCH_OUT"
status=0
for script in bench/*.sh; do
  [[ $script == bench/run.sh ]] && continue
  echo "== $script (load $(cut -d' ' -f1-3 /proc/loadavg))"
  "$script" || { echo "!! $script failed"; status=1; }
done
exit $status
