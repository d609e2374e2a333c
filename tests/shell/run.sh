#!/usr/bin/env bash
# The real window under Xvfb, driven through WebKitWebDriver, inside its own D-Bus session; then on
# weston with no X server, each copy on a private session bus with the test's own desktop portal.
# Every suite runs under a deadline (and every test inside under its own), so one that hangs fails
# with its name and the others still run and report.
# Usage: tests/shell/run.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
if [[ ! -x $build/sorvane ]]; then
  echo "tests/shell: $build/sorvane is not built (configure with -DSORVANE_APP=ON)" >&2
  exit 1
fi
for tool in Xvfb WebKitWebDriver xdotool xwininfo xprop openbox dbus-run-session dbus-daemon weston python3 \
    timeout; do
  command -v "$tool" >/dev/null || { echo "tests/shell: $tool is missing; run scripts/deps.sh test" >&2; exit 1; }
done
# Root has no user namespace sandbox to give WebKit's web process; this is for tests only.
[[ $(id -u) -eq 0 ]] && export WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS=1

failed=()
run_suite() {  # name, seconds, command...
  local name=$1 seconds=$2 status=0
  shift 2
  echo "-- $name"
  timeout --kill-after=30 "$seconds" "$@" || status=$?
  if ((status == 124 || status == 137)); then
    echo "tests/shell: $name did not finish within $seconds s; stopped" >&2
  fi
  ((status == 0)) || failed+=("$name")
}

run_suite native_js_test.js 60 node "$here/native_js_test.js"
for suite in first_paint_test.py privacy_test.py tour_test.py window_test.py; do
  run_suite "$suite" 900 dbus-run-session -- python3 "$here/$suite" "$build" "$here/artifacts"
done
run_suite wayland_test.py 900 python3 "$here/wayland_test.py" "$build" "$here/artifacts"
if ((${#failed[@]} > 0)); then
  echo "tests/shell: failed: ${failed[*]}" >&2
  exit 1
fi
