#!/usr/bin/env bash
# clang-tidy over every source file of src/ with the checks of .clang-tidy; any finding fails.
# Usage: scripts/tidy.sh [build-folder]   (the folder's compile_commands.json says how each file builds)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
if [[ ! -f $build/compile_commands.json ]]; then
  echo "tidy: $build/compile_commands.json is missing; configure the build first" >&2
  exit 1
fi
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! run-clang-tidy -quiet -p "$build" -j "$(nproc)" "$PWD/src/" >"$log" 2>&1 ||
  grep -qE '(warning|error): ' "$log"; then
  grep -E -A3 '(warning|error): ' "$log" >&2 || cat "$log" >&2
  exit 1
fi
echo "tidy: no findings"
