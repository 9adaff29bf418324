#!/usr/bin/env bash
# The program killed while it stores tests loses nothing it has reported stored, and the database
# opens after every kill (bench_kill_survival, fewer kills than its own default, embedded engine).
# Usage: test_kill_survival.sh <build dir>
set -uo pipefail
bench="$1/bench/bench_kill_survival"
[ -x "$bench" ] || { echo "not built: $bench"; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
FIREBIRD_LOCK="$work/lock" "$bench" 10 >"$work/out.txt" 2>&1
result=$?
tail -n 5 "$work/out.txt"
[ $result -eq 0 ] || { cat "$work/out.txt"; exit 1; }
grep -q "^tests lost: 0$" "$work/out.txt"
