#!/usr/bin/env bash
# In-memory folder walk and search against find and grep on a generated 1,000,000-entry tree.
set -euo pipefail
here=$(dirname "$0")
# shellcheck source=shared_tree.bash
source "$here/shared_tree.bash"
python3 "$here/walk_bench.py" "${SORVANE_BUILD:-build}" "$tree"
