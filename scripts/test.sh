#!/usr/bin/env bash
# Every test: the core and host tests in a plain build, again under AddressSanitizer and
# UndefinedBehaviorSanitizer, the fuzz targets for 30 s each (all at once), the concurrency tests
# under ThreadSanitizer, a build and Debian package
# made as on a machine without the test packages, then the page and window tests where they exist.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

configure_and_build() {  # folder, extra cmake flags...
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

echo "== format"
make --no-print-directory format-check

echo "== layers"
python3 scripts/check_layers.py

echo "== shellcheck"
scripts/check_shell_scripts.sh

echo "== plain build"
configure_and_build build -DSORVANE_TESTS=ON
ctest --test-dir build --output-on-failure -j "$jobs"

echo "== clang-tidy"
scripts/tidy.sh build

echo "== AddressSanitizer + UndefinedBehaviorSanitizer"
configure_and_build build-asan -DSORVANE_SANITIZE=address,undefined -DSORVANE_APP=OFF -DSORVANE_TESTS=ON -DCMAKE_BUILD_TYPE=Debug
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs"

echo "== fuzz targets, a short run each under AddressSanitizer + UndefinedBehaviorSanitizer"
scripts/fuzz.sh 30 build-fuzz

echo "== ThreadSanitizer (concurrency tests)"
configure_and_build build-tsan -DSORVANE_SANITIZE=thread -DSORVANE_APP=OFF -DSORVANE_TESTS=ON -DCMAKE_BUILD_TYPE=Debug
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
  ctest --test-dir build-tsan --output-on-failure -j "$jobs" -R 'Concurren'

echo "== install and package (a build without the test packages, the package and its checks)"
tests/package/run.sh

for suite in tests/page/run.sh tests/shell/run.sh; do
  if [[ -x $suite ]]; then
    echo "== $suite"
    "$suite" build
  fi
done
