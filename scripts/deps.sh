#!/usr/bin/env bash
# Installs the Debian packages Sorvane needs to build, test and benchmark, skipping those present.
# Usage: scripts/deps.sh [core|app|package|test|bench|all]   (default: all)
set -euo pipefail

core=(build-essential cmake ninja-build pkg-config libsqlite3-dev libicu-dev nlohmann-json3-dev
      libbrotli-dev brotli libsystemd-dev)
app=(libgtk-3-dev libwebkit2gtk-4.1-dev libkeybinder-3.0-dev librsvg2-bin)
# `make package`: CPack's Debian generator asks dpkg-shlibdeps (dpkg-dev) for Depends, finding the
# programs with file.
package=(dpkg-dev file)
# clang and libclang-rt-dev: libFuzzer and the sanitizers for the fuzz targets (`make fuzz`).
# gnome-shell, dconf, the Adwaita icons, KRunner's library and Qt: the package's desktop search in
# GNOME Shell and in KRunner's matching (tests/package).
test=(googletest libgtest-dev libgmock-dev libbenchmark-dev plocate trash-cli libglib2.0-bin
      sqlite3 chromium xvfb xdotool x11-utils openbox webkit2gtk-driver dbus dbus-x11 weston
      python3-dbus python3-gi clang-format
      python3 util-linux e2fsprogs fonts-noto-color-emoji shellcheck clang-tidy desktop-file-utils
      appstream lintian man-db clang libclang-rt-dev
      gnome-shell dconf-gsettings-backend dconf-service adwaita-icon-theme libkf5runner-dev qtbase5-dev)
bench=(fd-find jdupes fdupes rmlint duff hyperfine python3-gi gir1.2-gtk-3.0 gir1.2-webkit2-4.1)

case "${1:-all}" in
  core) wanted=("${core[@]}") ;;
  app) wanted=("${core[@]}" "${app[@]}") ;;
  package) wanted=("${core[@]}" "${app[@]}" "${package[@]}") ;;
  test) wanted=("${core[@]}" "${app[@]}" "${package[@]}" "${test[@]}") ;;
  bench) wanted=("${core[@]}" "${test[@]}" "${bench[@]}") ;;
  all) wanted=("${core[@]}" "${app[@]}" "${package[@]}" "${test[@]}" "${bench[@]}") ;;
  *) echo "usage: $0 [core|app|package|test|bench|all]" >&2; exit 2 ;;
esac

missing=()
# Node.js may come from another packaging that bundles npm; only ask Debian when the commands are absent.
if [[ "${1:-all}" != core && "${1:-all}" != app && "${1:-all}" != package ]]; then
  command -v node >/dev/null || missing+=(nodejs)
  command -v npm >/dev/null || missing+=(npm)
fi
for pkg in "${wanted[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$pkg")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
