#!/usr/bin/env bash
# Builds the program, prepares a portable data folder beside it and starts it.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${TELVA_BUILD_DIR:-$top/build}"

bash "$top/scripts/install-deps.sh" run
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTELVA_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target telva portable_data
exec "$build/bin/telva" "$@"
