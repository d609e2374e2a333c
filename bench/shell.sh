#!/usr/bin/env bash
# The window: time from process start to the page's first status answer under Xvfb (median of
# several starts), and its resident memory when idle; the core host's start to its first status
# answer is the reference.
set -euo pipefail
here=$(dirname "$0")
build=${SORVANE_BUILD:-build}
if [[ ! -x $build/sorvane ]]; then
  echo "bench/shell: $build/sorvane is not built; skipped"
  exit 0
fi
[[ $(id -u) -eq 0 ]] && export WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS=1
exec dbus-run-session -- python3 "$here/shell_bench.py" "$build"
