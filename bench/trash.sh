#!/usr/bin/env bash
# Listing and searching a 5,000-item Trash against trash-list, on a generated fixture Trash.
set -euo pipefail
here=$(dirname "$0")
python3 "$here/trash_bench.py" "${SORVANE_BUILD:-build}" "${SORVANE_BENCH_OUT:-$here/out}/trash"
