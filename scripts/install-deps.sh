#!/usr/bin/env bash
# Installs the Debian packages the program needs.
# Usage: install-deps.sh run|test         install what building and running (or testing) needs
#        install-deps.sh --list run|test  print those packages on one line, install nothing
set -euo pipefail

run_packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-charts-dev libqt6opengl6-dev libgl-dev
    firebird-dev libfbclient2 firebird3.0-server-core firebird3.0-utils
    libsodium-dev fonts-dejavu-core libxcb1-dev libxcb-present-dev qt6-translations-l10n libxlsxwriter-dev zlib1g-dev
    libreadstat-dev
    libquazip1-qt6-dev
    scdoc librsvg2-bin dpkg-dev
)
test_packages=(
    libgtest-dev xvfb xauth xdotool imagemagick libxtst-dev libxi-dev x11-xkb-utils
    firebird3.0-server poppler-utils unzip libreoffice-writer-nogui chromium
    dpkg-dev file lintian
    locales openbox x11-utils pspp
    appstream desktop-file-utils man-db
)

list_only=0
if [ "${1:-}" = "--list" ]; then
    list_only=1
    shift
fi
mode="${1:-run}"
case "$mode" in
    run|test) ;;
    *) echo "usage: $0 [--list] run|test" >&2; exit 2 ;;
esac

packages=("${run_packages[@]}")
if [ "$mode" = "test" ]; then
    packages+=("${test_packages[@]}")
fi

if [ "$list_only" -eq 1 ]; then
    echo "${packages[*]}"
    exit 0
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    "${sudo_cmd[@]}" apt-get update -qq
    # The Firebird server package must not start a system service on install; the program uses the
    # embedded engine and the tests start their own server.
    "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The export, document and window tests run under a Russian locale too: a fresh machine has none.
if [ "$mode" = "test" ] && ! locale -a 2>/dev/null | grep -qix 'ru_RU\.utf-\?8'; then
    echo "Generating the locale ru_RU.UTF-8"
    "${sudo_cmd[@]}" localedef -i ru_RU -f UTF-8 ru_RU.UTF-8
fi
