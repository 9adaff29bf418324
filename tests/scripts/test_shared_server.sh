#!/usr/bin/env bash
# Several workstations on one database server. A private Firebird server on loopback serves:
#  1. the data access tests, every database opened through the server;
#  2. two client processes at once on the same server database: each stores testers and tests,
#     each sees the other's committed rows, a change of a row the other keeps changed is refused
#     at once with the program's message, and nothing is lost;
#  3. the program itself with a wrong connection password: it shows the open failure naming the
#     main file as opened and, once its button is pressed (with a display), ends with a non-zero
#     code; with the right one it starts;
#  4. a workstation killed while it stores tests on the server loses nothing it reported stored
#     (bench_kill_survival through the server);
#  5. a test run that ends while the server restarts is stored after a reconnect; one that ends
#     with the server gone for good waits in a private file in the data folder and is stored, once,
#     at the next start.
# Usage: test_shared_server.sh <build dir>. Exit 77 when the server package is not installed.
set -uo pipefail
build="$(cd "$1" && pwd)"
here="$(cd "$(dirname "$0")" && pwd)"
scripts="${TELVA_DB_SCRIPTS:-$here/../../db}"
source "$here/fbserver.sh"

if [ ! -x "$FB_SERVER_BIN" ] || [ ! -f "$FB_SECURITY_TEMPLATE" ]; then
    echo "The Firebird server package is not installed: skipped."
    exit 77
fi
data_tests="$build/tests/core_data"
client="$build/bench/bench_shared_client"
kill_bench="$build/bench/bench_kill_survival"
runner="$build/tests/tools/finished_run_client"
mkdb="$build/bin/telva-mkdb"
telva="$build/bin/telva"
for program in "$data_tests" "$client" "$kill_bench" "$runner" "$mkdb" "$telva"; do
    [ -x "$program" ] || { echo "not built: $program"; exit 1; }
done

work="$(mktemp -d)"
telva_pid=
cleanup() {
    [ -n "$telva_pid" ] && kill -KILL "$telva_pid" 2>/dev/null
    fbserver_stop
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAILED: $*"; exit 1; }

fbserver_start "$work/server" || fail "the server did not start"
server="127.0.0.1/$FBSERVER_PORT"
echo "Firebird server on $server"

# 1. The data access tests through the server.
TELVA_TEST_SERVER="$server" TELVA_TEST_SERVER_PASSWORD="$FBSERVER_PASSWORD" \
    "$data_tests" >"$work/data_tests.txt" 2>&1
result=$?
grep -E "^\[  (PASSED|SKIPPED|FAILED) +\]|tests from .* ran" "$work/data_tests.txt"
echo "skipped because they concern only files the program opens itself:"
grep -A1 ": Skipped$" "$work/data_tests.txt" | grep -v -e ": Skipped$" -e "^--$" | sort | uniq -c
[ $result -eq 0 ] || { cat "$work/data_tests.txt"; fail "data access tests through the server"; }

# 2. Two workstations on one server database. The files lie in the server's data folder; each
#    workstation has only its own DB/connection.conf.
FIREBIRD_LOCK="$work/mkdb-lock" "$mkdb" "$FBSERVER_DATA" "$scripts" >/dev/null || fail "making the shared files"
workstation() { # <name> <password>
    mkdir -p "$work/$1/DB"
    printf '[connection]\nuser_name=SYSDBA\npassword=%s\nserver=%s\nserver_folder=%s\n' \
        "$2" "$server" "$FBSERVER_DATA" >"$work/$1/DB/connection.conf"
    chmod 600 "$work/$1/DB/connection.conf"
}
workstation ws1 "$FBSERVER_PASSWORD"
workstation ws2 "$FBSERVER_PASSWORD"
mkdir "$work/sync"
"$client" "$work/ws1" setup || fail "setting up the shared rows"
testers=25
"$client" "$work/ws1" work A B "$work/sync" $testers >"$work/A.txt" 2>&1 &
client_a=$!
"$client" "$work/ws2" work B A "$work/sync" $testers >"$work/B.txt" 2>&1 &
client_b=$!
wait $client_a; result_a=$?
wait $client_b; result_b=$?
cat "$work/A.txt" "$work/B.txt"
[ $result_a -eq 0 ] && [ $result_b -eq 0 ] || fail "the two clients"
grep -q "^Ошибка: .*изменяется в другом месте" "$work/B.txt" || fail "no conflict message shown to B"
"$client" "$work/ws2" check $testers A B || fail "the final rows"

# 3. The program itself. A copy in a folder of its own, marked portable, so that its data folder
#    is that folder and its DB/connection.conf the one written here.
run_telva() { # <password>; starts the program in the background, its stderr in $work/telva.err
    rm -rf "$work/app"
    mkdir -p "$work/app/run"
    chmod 700 "$work/app/run"
    cp "$telva" "$work/app/telva"
    : >"$work/app/portable"
    workstation app "$1"
    if [ -n "${DISPLAY:-}" ] && command -v xdotool >/dev/null; then
        platform=xcb
    else
        platform=offscreen
    fi
    XDG_RUNTIME_DIR="$work/app/run" HOME="$work/app" QT_QPA_PLATFORM=$platform \
        "$work/app/telva" 2>"$work/telva.err" &
    telva_pid=$!
}
expected="Ошибка: Невозможно открыть файл базы данных $server:$FBSERVER_DATA/Telva.FDB!"

run_telva "wrong-$FBSERVER_PASSWORD"
shown=
for _ in $(seq 1 200); do
    grep -q "^Ошибка: " "$work/telva.err" && { shown=yes; break; }
    kill -0 "$telva_pid" 2>/dev/null || break
    sleep 0.1
done
[ -n "$shown" ] || { cat "$work/telva.err"; fail "no error message with a wrong password"; }
message="$(grep "^Ошибка: " "$work/telva.err")"
echo "shown: $message"
# The server's reason follows under the message.
[[ "$message" == "$expected"* ]] || fail "expected: $expected"
if [ "$platform" = xcb ]; then
    # The message box on the screen; Return presses its button.
    window="$(timeout 10 xdotool search --sync --onlyvisible --pid "$telva_pid" --name "^Ошибка$" 2>/dev/null | head -n 1)"
    [ -n "$window" ] || fail "no window \"Ошибка\" on the screen"
    xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
    xdotool key Return
else
    # Nothing can press the button without a display: the message is all that is checked.
    echo "no display: the program's exit code after the message is not checked"
    kill -KILL "$telva_pid"
fi
for _ in $(seq 1 100); do kill -0 "$telva_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$telva_pid" 2>/dev/null && fail "the program did not end after its error message"
wait "$telva_pid"
code=$?
telva_pid=
if [ "$platform" = xcb ]; then
    echo "the program ended with code $code"
    [ $code -ne 0 ] || fail "the program ended with code 0 after the open failure"
fi

# With the right password the program opens both files and goes on to the database chooser.
run_telva "$FBSERVER_PASSWORD"
for _ in $(seq 1 50); do kill -0 "$telva_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$telva_pid" 2>/dev/null; then
    echo "the program is running with the right password"
else
    wait "$telva_pid"
    code=$?
    echo "the program ended with code $code with the right password"
fi
grep "^Ошибка: " "$work/telva.err" && fail "an error was shown with the right password"

# 4. Workstations killed while storing through the server.
workstation ws3 "$FBSERVER_PASSWORD"
"$kill_bench" 8 "$work/ws3" >"$work/kills.txt" 2>&1
result=$?
tail -n 5 "$work/kills.txt"
[ $result -eq 0 ] || { cat "$work/kills.txt"; fail "tests lost or a database that did not open after a kill"; }

# 5. A run that ends while the server restarts, and one that ends with the server gone.
workstation ws5 "$FBSERVER_PASSWORD"
tester="$("$runner" "$work/ws5" setup | sed -n 's/^tester //p')"
[ -n "$tester" ] || fail "no tester for the finished runs"
run_until() { # <sync folder> <right> <left> <what happens to the server meanwhile>
    mkdir -p "$1"
    "$runner" "$work/ws5" store "$tester" "$1" "$2" "$3" >"$1/out.txt" 2>"$1/err.txt" &
    local pid=$!
    for _ in $(seq 1 200); do [ -f "$1/ready" ] && break; sleep 0.1; done
    [ -f "$1/ready" ] || fail "the workstation did not connect"
    $4
    : >"$1/go"
    wait $pid || { cat "$1/out.txt" "$1/err.txt"; fail "the storing workstation failed"; }
    cat "$1/out.txt" "$1/err.txt"
}
stored_count() { "$runner" "$work/ws5" count "$tester" "$1"; }
restart_server() { fbserver_stop; fbserver_run_again || fail "the server did not start again"; }

run_until "$work/restart" "301/302/303" "311/312/313" restart_server
grep -q "^stored " "$work/restart/out.txt" || fail "the run was not stored after the server restarted"
grep -q "восстановлено" "$work/restart/err.txt" || fail "no word that the connection was made anew"
[ "$(stored_count 301/302/303)" = 1 ] || fail "the run ended during the restart is not stored once"

run_until "$work/gone" "401/402/403" "411/412/413" fbserver_stop
grep -q "^kept " "$work/gone/out.txt" || fail "the run ended with the server gone was not kept in a file"
kept="$(sed -n 's/^kept //p' "$work/gone/out.txt")"
[ "$(dirname "$kept")" = "$work/ws5/PendingTests" ] || fail "the kept run is not in the data folder: $kept"
[ "$(stat -c %a "$kept")" = 600 ] || fail "the kept run is not private: $(stat -c %a "$kept")"
grep -q "401/402/403" "$kept" && grep -q "411/412/413" "$kept" || fail "the kept file lacks the reaction strings"
grep -q "не удалось сохранить в базе данных" "$work/gone/err.txt" || fail "no plain word that the run is not stored"
fbserver_run_again || fail "the server did not start again"
"$runner" "$work/ws5" pending >"$work/pending.txt" 2>&1 || { cat "$work/pending.txt"; fail "storing the waiting run"; }
cat "$work/pending.txt"
grep -q "^stored 1$" "$work/pending.txt" || fail "the waiting run was not stored at the next start"
[ ! -e "$kept" ] || fail "the stored run's file is still there"
"$runner" "$work/ws5" pending >"$work/pending2.txt" 2>&1
grep -q "^stored 0$" "$work/pending2.txt" || fail "a start after that still found runs waiting"
[ "$(stored_count 401/402/403)" = 1 ] || fail "the waiting run is not stored exactly once"

echo "all shared-server checks passed"
exit 0
