#!/usr/bin/env bash
# Builds everything and runs every test through CTest (under a virtual X display, for the tests
# that need real key events and screenshots).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${TELVA_BUILD_DIR:-$top/build}"

bash "$top/scripts/install-deps.sh" test
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTELVA_BUILD_TESTS=ON >/dev/null
cmake --build "$build"
cd "$build"
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure --timeout 900 -j2 "$@"
