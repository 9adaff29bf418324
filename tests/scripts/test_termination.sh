#!/usr/bin/env bash
# Logout, shutdown, kill and Ctrl+C: SIGTERM, SIGINT and SIGHUP end the built program cleanly in
# every state, under a real X server: at the database chooser, in the main window, with a dialog
# open in the middle of an entry, and during a stimulus series with squares already answered.
# Each time the process ends with 128 + the signal's number, the next start finds both database
# files free (they open at once), the dialog's entry is not stored, and the test run that was
# cut short left no test behind. A signal during a long research export ends it at its next row,
# leaving no partial file.
# Usage: test_termination.sh <build dir>
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=lib/program_under_x.sh
source "$here/lib/program_under_x.sh"
own_display "$0" "$@"
for tool in xdotool isql-fb; do
    command -v "$tool" >/dev/null || { echo "missing $tool"; exit 77; }
done
build="$(cd "$1" && pwd)"
presser="$build/tests/tools/stimulus_presser"
[ -x "$presser" ] || { echo "not built: $presser"; exit 77; }
[ -x "$build/bin/telva" ] || { echo "program not built"; exit 1; }

work="$(mktemp -d)"
app="$work/app"
pid=""
cleanup() {
    [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    exec >&2
    echo "FAILED: $*"
    import -window root "$build/termination_failure.png" 2>/dev/null &&
        echo "screen saved to $build/termination_failure.png"
    echo "--- the program's standard error:"
    cat "$work/telva.err" 2>/dev/null
    exit 1
}

# --- A portable data folder with one logical database and one tester -----------------------------
mkdir -p "$app" "$work/home/.config/Sevrin" "$work/run" "$work/tmp"
chmod 700 "$work/run"
cp -a "$build/bin/telva" "$build/bin/Instruct.html" "$app/"
touch "$app/portable"
env -u FIREBIRD_LOCK "$build/bin/telva-mkdb" "$app/DB" "${TELVA_DB_SCRIPTS:?}" >/dev/null ||
    fail "telva-mkdb could not make the database files"
# Five squares a second apart: the series is still running after two answered squares.
cat >"$work/home/.config/Sevrin/telva.conf" <<'EOF'
[General]
NumStim=5
BeginInterval=1
EndInterval=1
EOF
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/run" TMPDIR="$work/tmp"
export QT_QPA_PLATFORM=xcb QT_QPA_PLATFORMTHEME="" LANG=C.UTF-8
unset FIREBIRD_LOCK

# Opening the file here also proves the program let go of it (the embedded engine lets one
# process at a time open a file).
query() {
    FIREBIRD_LOCK="$app/DB/lock" isql-fb -q -u SYSDBA -ch UTF8 "$app/DB/Telva.FDB" <<<"set list on; $1"
}
count() { query "select count(*) as N from $1;" | awk '$1 == "N" {print $2}'; }
query "insert into DATABASES (DB_ID, DB_NAME) values (gen_id(GEN_DATABASES_ID, 1), 'Кабинет');
    insert into USERS (USER_ID, DB_ID, FIO) values (gen_id(GEN_USERS_ID, 1), 1, 'Иванова Анна');
    commit;" || fail "could not prepare the database"

# Every message box goes to telva.err too (on this request only: they name testers), so that an
# error shown on the way is seen.
start_program() {
    (cd "$work" && TELVA_LOG_MESSAGE_BOXES=1 exec "$app/telva") 2>"$work/telva.err" &
    pid=$!
    wait_window "Выбор базы данных" 30 "$pid" >/dev/null
}
open_main_window() {
    keys Return
    wait_window "Методика Тельва - Кабинет" 30 "$pid" >/dev/null
}

# Sends signal $1 (a name) to the program; it must end within 10 s with 128 + its number.
signal_and_expect_end() {
    local name="$1" number rc took
    number="$(kill -l "$name")"
    local sent
    sent="$(now_ms)"
    kill -s "$name" "$pid"
    took="$(wait_process_end "$pid" 10 "$sent")" || fail "still running 10 s after SIG$name ($state)"
    wait "$pid"
    rc=$?
    pid=""
    echo "$state: SIG$name -> ended after $took ms, exit code $rc"
    [ $rc -eq $((128 + number)) ] || fail "$state: exit code $rc after SIG$name"
    if grep -Eq '^(Error|Ошибка[^:]*): ' "$work/telva.err"; then fail "$state: the program reported an error"; fi
    [ "$(count TESTEDUSERS)" = 0 ] || fail "$state: a test was stored"
    [ "$(count USERS)" = 1 ] || fail "$state: the testers changed"
}

# --- At the database chooser, each of the three signals --------------------------------------------
for name in TERM INT HUP; do
    state="database chooser"
    start_program
    for number in 1 2 15; do
        catches_signal "$pid" $number || fail "the program does not catch signal $number at the chooser"
    done
    signal_and_expect_end $name
done

# --- In the main window -----------------------------------------------------------------------------
state="main window"
start_program
open_main_window
signal_and_expect_end TERM

# --- A dialog open with an entry half made: closed without storing ------------------------------------
state="new tester dialog"
start_program
open_main_window
keys_until_window "Добавление нового тестируемого" Insert
xdotool type --delay 60 "Petrov"
signal_and_expect_end TERM

# --- During a stimulus series, two squares answered: the run is abandoned ---------------------------
state="stimulus series"
start_program
open_main_window
keys_until_window "Инструкция" ctrl+t
keys_until_window "Начало тестирования" Return
"$presser" 200,220 250,240 20 >"$work/presses.txt" 2>"$work/presser.err" &
presser_pid=$!
sleep 0.3
keys_until_window "Тестирование" q p
wait $presser_pid || { cat "$work/presser.err"; fail "the squares were not answered"; }
xdotool search --onlyvisible --name "^Тестирование" >/dev/null || fail "the series ended before the signal"
signal_and_expect_end TERM

# The program starts again and its databases open as usual.
state="after all signals"
start_program
open_main_window
signal_and_expect_end TERM
# --- During a research export of many rows: the export stops at its next row, leaves no partial
# file, and the program ends promptly -------------------------------------------------------------
state="research export"
query "insert into USERS (USER_ID, DB_ID, FIO)
        select first 20000 gen_id(GEN_USERS_ID, 1), 1, 'Ученик' from RDB\$TYPES a cross join RDB\$TYPES b;
    insert into TESTEDUSERS (TEST_ID, USER_ID, DATETEST, RESULT_RIGTHHAND, RESULT_LEFTHAND)
        select gen_id(GEN_TESTEDUSERS_ID, 1), USER_ID, timestamp '2025-03-14 09:00',
            '231/244/252/255/258/262/265/268/270/274/279/281/285/290/296/305/318/333/352/410',
            '231/244/252/255/258/262/265/268/270/274/279/281/285/290/296/305/318/333/352/410'
        from USERS where FIO = 'Ученик';
    commit;" >/dev/null || fail "could not add the testers to export"
out="$work/out"
mkdir -p "$out"
start_program
open_main_window
# The menu bar from the keyboard: "Тестирование", then its last entry but one (Up wraps round),
# "Сводка по группе...".
keys_until_window "Сводка по группе" alt Right Right Down Up Up Return
keys_until_window "Экспорт для исследований" alt+Cyrillic_e
keys ctrl+a
xdotool type --delay 20 "$out/summary.xlsx"
keys Return
# The export has begun once its temporary file is in the folder.
for _ in $(seq 300); do
    [ -n "$(ls -A "$out")" ] && break
    kill -0 "$pid" 2>/dev/null || fail "the program ended before the export began"
    sleep 0.05
done
[ -n "$(ls -A "$out")" ] || fail "the export did not begin"
number="$(kill -l TERM)"
sent="$(now_ms)"
kill -s TERM "$pid"
took="$(wait_process_end "$pid" 5 "$sent")" || fail "still running 5 s after SIGTERM during the export"
wait "$pid"
rc=$?
pid=""
echo "$state: SIGTERM -> ended after $took ms, exit code $rc"
[ $rc -eq $((128 + number)) ] || fail "$state: exit code $rc after SIGTERM"
[ -z "$(ls -A "$out")" ] || fail "$state: the export left $(ls -A "$out")"
echo "termination: passed"
