#!/usr/bin/env bash
# Takes docs/main_window.png: the main window with a few testers, drawn by X under Xvfb.
# Needs a build with tests (build/tests/gui_test_main_window).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$top/build}"
runtime="$(mktemp -d)"
trap 'rm -rf "$runtime"' EXIT
LANG=ru_RU.UTF-8 LC_ALL= XDG_RUNTIME_DIR="$runtime" TELVA_DB_SCRIPTS="$top/db" QT_QPA_PLATFORM=xcb \
    TELVA_SCREENSHOT="$top/docs/main_window.png" \
    xvfb-run -a -s "-screen 0 1024x768x24" "$build/tests/gui_test_main_window" screenshot
echo "saved $top/docs/main_window.png"
