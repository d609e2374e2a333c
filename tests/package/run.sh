#!/usr/bin/env bash
# Sorvane as a new user gets it. `make build` and `make package` into a scratch folder with
# GoogleTest and Google Benchmark made unfindable, as on a machine with only the app's packages;
# then the package checked as a distribution would, unpacked into a scratch root, and its programs,
# manual pages and window run from the unpacked files alone, and its desktop search in a real GNOME
# Shell and in KRunner's matching.
# Usage: tests/package/run.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cd "$here/../.."
for tool in lintian desktop-file-validate appstreamcli man dpkg-deb node Xvfb WebKitWebDriver dbus-run-session \
  gnome-shell gsettings pkg-config g++; do
  command -v "$tool" >/dev/null || { echo "tests/package: $tool is missing; run scripts/deps.sh test" >&2; exit 1; }
done
kf5=/usr/include/KF5
if [[ ! -f $kf5/KRunner/KRunner/RunnerManager ]] || ! pkg-config --exists Qt5Widgets; then
  echo "tests/package: KRunner's and Qt's headers are missing; run scripts/deps.sh test" >&2; exit 1
fi
scratch=$(mktemp -d "${TMPDIR:-/tmp}/sorvane-package.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
build=$scratch/build
fresh="-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON"

echo "-- make build, without the test packages"
make --no-print-directory build BUILD="$build" CMAKE_FLAGS="$fresh"
echo "-- make package"
make --no-print-directory package BUILD="$build" CMAKE_FLAGS="$fresh"

debs=("$build"/sorvane_*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || { echo "tests/package: expected one package, found: ${debs[*]}" >&2; exit 1; }
dpkg-deb -x "${debs[0]}" "$scratch/root"

echo "-- the package and its unpacked files"
python3 "$here/installed_test.py" "$build" "$scratch/root"

echo "-- the unpacked window"
# Root has no user namespace sandbox to give WebKit's web process; this is for tests only.
if [[ $(id -u) -eq 0 ]]; then export WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS=1; fi
timeout --kill-after=30 900 dbus-run-session -- python3 tests/shell/window_test.py "$scratch/root/usr/bin" \
  tests/shell/artifacts StartUp Window.test_page_loads_from_the_app_scheme_and_talks_to_the_core

echo "-- the unpacked desktop search in GNOME Shell"
# Debian's python, whatever python3 is first on PATH: the test drives the shell through GLib's bindings.
timeout --kill-after=30 600 /usr/bin/python3 "$here/gnome_shell_test.py" "$scratch/root" "$here/artifacts"

echo "-- the unpacked desktop search in KRunner's matching"
# shellcheck disable=SC2046 # pkg-config answers one word per flag
g++ -std=c++20 -fPIC "$here/krunner_query.cpp" -o "$scratch/krunner_query" $(pkg-config --cflags --libs Qt5Widgets) \
  -I"$kf5" -I"$kf5/KRunner" -I"$kf5/KCoreAddons" -I"$kf5/KConfigCore" -I"$kf5/KService" -I"$kf5/Plasma" -lKF5Runner
timeout --kill-after=30 300 /usr/bin/python3 "$here/krunner_test.py" "$scratch/root" "$here/artifacts" "$scratch/krunner_query"
