#!/usr/bin/env bash
# The preview reader through the core host on a 64 KiB text file and a 10 MiB image, against
# `head -c 65536` and `base64` of the same files in the same run.
set -euo pipefail
here=$(dirname "$0")
out=${SORVANE_BENCH_OUT:-$here/out}/preview
mkdir -p "$out"
python3 "$here/preview_bench.py" "${SORVANE_BUILD:-build}" "$out" "${SORVANE_BENCH_RUNS:-30}"
