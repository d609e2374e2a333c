#!/usr/bin/env bash
# The real window under Xvfb, driven through WebKitWebDriver, inside its own D-Bus session.
# Usage: tests/shell/run.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
if [[ ! -x $build/sorvane ]]; then
  echo "tests/shell: $build/sorvane is not built (configure with -DSORVANE_APP=ON)" >&2
  exit 1
fi
for tool in Xvfb WebKitWebDriver xdotool xwininfo openbox dbus-run-session python3; do
  command -v "$tool" >/dev/null || { echo "tests/shell: $tool is missing; run scripts/deps.sh test" >&2; exit 1; }
done
# Root has no user namespace sandbox to give WebKit's web process; this is for tests only.
[[ $(id -u) -eq 0 ]] && export WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS=1
node "$here/native_js_test.js"
dbus-run-session -- python3 "$here/privacy_test.py" "$build" "$here/artifacts"
dbus-run-session -- python3 "$here/tour_test.py" "$build" "$here/artifacts"
exec dbus-run-session -- python3 "$here/window_test.py" "$build" "$here/artifacts"
