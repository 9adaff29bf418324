#!/usr/bin/env bash
# Runs a test program on an X server of its own with a real window manager (openbox), as on a
# desktop: under_window_manager.sh <command> [args...]. Skipped (77) where Xvfb, openbox or xprop
# is missing.
set -uo pipefail
for tool in xvfb-run openbox xprop; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed: skipped"; exit 77; }
done
if [ -z "${TELVA_UNDER_WM:-}" ]; then
    TELVA_UNDER_WM=1 exec xvfb-run -a -s "-ac -screen 0 1280x1024x24" bash "$0" "$@"
fi
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
trap 'kill "$wm" 2>/dev/null; wait "$wm" 2>/dev/null' EXIT
# The window manager is at work once it has announced itself on the root window.
for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id" || { echo "openbox did not start"; exit 1; }
QT_QPA_PLATFORM=xcb QT_QPA_PLATFORMTHEME= "$@"
