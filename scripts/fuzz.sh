#!/usr/bin/env bash
# Builds the libFuzzer targets with clang under AddressSanitizer and UndefinedBehaviorSanitizer and
# runs every target at once, each for SECONDS, starting from its seeds in tests/fuzz/corpus/TARGET.
# The inputs a run discovers go to a scratch folder, never into the repository; an input that
# crashes is kept as BUILD/crash-TARGET-*: add it to the target's seeds (and a test) once fixed.
# Usage: scripts/fuzz.sh [SECONDS] [BUILD]     (defaults: 300, build-fuzz)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-300}
build=${2:-build-fuzz}
# Absolute paths: the request target works inside a scratch folder of its own.
root=$(pwd)
[[ $build == /* ]] || build=$root/$build
targets=(request trash_info history_text tokens preview)

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DSORVANE_FUZZ=ON -DSORVANE_SANITIZE=address,undefined -DSORVANE_APP=OFF -DSORVANE_TESTS=OFF \
  >/dev/null
cmake --build "$build" -j "$(nproc)" --target "${targets[@]/#/fuzz_}"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
pids=()
for target in "${targets[@]}"; do
  mkdir -p "$scratch/$target"
  # -timeout: one input may take a few seconds (a history deadline, a scan), never half a minute.
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "$build/tests/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 \
    -artifact_prefix="$build/crash-$target-" -print_final_stats=1 \
    "$scratch/$target" "$root/tests/fuzz/corpus/$target" >"$scratch/$target.log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  if wait "${pids[$i]}"; then
    echo "fuzz_$target: $(grep -m1 'stat::number_of_executed_units' "$scratch/$target.log" | awk '{print $2}') runs, no crash"
  else
    failed=1
    echo "fuzz_$target FAILED; its log:"
    tail -n 60 "$scratch/$target.log"
  fi
done
exit "$failed"
