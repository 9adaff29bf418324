#!/usr/bin/env bash
# The road a psychologist walks, on the built program under a real X server with key events sent
# through the X test extension: a fresh portable data folder -> the database chooser -> a new
# logical database with a password -> opened with that password -> a group and a tester -> a test
# run of three squares answered at known delays -> the tester's row counts one test -> the
# results window -> the conclusion exported as RTF, HTML and PDF -> the files hold the tester's
# name and the values the calculator gives for the stored reaction times. A second start while
# the first copy runs ends at once.
# Usage: test_whole_road.sh <build dir>
set -uo pipefail

# A display of its own: keyboard focus and the screen's centre must belong to this program alone,
# while other tests (run in parallel by CTest) may open windows on the shared display.
# The X server, the program and the key presser run before other work on the machine where that
# is allowed: on two busy cores a key event otherwise waits 100 ms and more for the CPU, and the
# stored times would say more about the machine's load than about the program.
if [ -z "${WHOLE_ROAD_OWN_DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
    boost=()
    [ "$(nice -n -15 nice 2>/dev/null)" = "$(($(nice) - 15))" ] && boost=(nice -n -15)
    WHOLE_ROAD_OWN_DISPLAY=1 exec "${boost[@]}" xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$@"
fi
echo "running at niceness $(nice)"
[ -n "${DISPLAY:-}" ] || { echo "no X display and no xvfb-run"; exit 77; }
for tool in xdotool isql-fb pdftotext import; do
    command -v "$tool" >/dev/null || { echo "missing $tool"; exit 77; }
done
build="$(cd "$1" && pwd)"
presser="$build/tests/tools/stimulus_presser"
calc="$build/bin/telva-calc"
[ -x "$presser" ] || { echo "not built: $presser"; exit 77; }
[ -x "$build/bin/telva" ] && [ -x "$calc" ] || { echo "program not built"; exit 1; }
# Russian letters on keys of their own (on this test's own display only): typed without
# rebinding a key for each letter.
if [ -n "${WHOLE_ROAD_OWN_DISPLAY:-}" ]; then "$presser" --map-cyrillic || exit 1; fi

work="$(mktemp -d)"
app="$work/app"
first_pid=""
cleanup() {
    [ -n "$first_pid" ] && kill "$first_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    exec >&2
    echo "FAILED: $*"
    import -window root "$build/whole_road_failure.png" 2>/dev/null &&
        echo "screen saved to $build/whole_road_failure.png"
    echo "--- windows on screen:"
    xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null
    echo "--- the program's standard error:"
    cat "$work/telva.err" 2>/dev/null
    exit 1
}

# --- A fresh portable data folder and a fresh user -------------------------------------------
mkdir -p "$app" "$work/home/.config/Sevrin" "$work/home/Documents" "$work/run" "$work/tmp" "$work/out"
chmod 700 "$work/run"
cp -a "$build/bin/telva" "$app/"
cp -a "$build/bin/Instruct.html" "$app/" 2>/dev/null
cp -a "$build/bin/help" "$app/" 2>/dev/null
touch "$app/portable"
env -u FIREBIRD_LOCK "$build/bin/telva-mkdb" "$app/DB" "${TELVA_DB_SCRIPTS:?}" >/dev/null ||
    fail "telva-mkdb could not make the database files"
# Three squares, one second apart: the display time is brought below the interval when read.
cat >"$work/home/.config/Sevrin/telva.conf" <<'EOF'
[General]
NumStim=3
BeginInterval=1
EndInterval=1
IsShowDetailResult=1
EOF

export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/run" TMPDIR="$work/tmp"
export QT_QPA_PLATFORM=xcb QT_QPA_PLATFORMTHEME="" LANG=C.UTF-8
unset FIREBIRD_LOCK

# --- Helpers ----------------------------------------------------------------------------------
# The window whose title starts with $1, once it is visible (within $2 seconds, default 20).
wait_window() {
    local title="$1" limit="${2:-20}" id
    local deadline=$((SECONDS + limit))
    while [ $SECONDS -le $deadline ]; do
        id="$(xdotool search --onlyvisible --name "^$title" 2>/dev/null | tail -n 1)"
        if [ -n "$id" ]; then
            # Keys go to the focused window: give it the focus (there is no window manager).
            xdotool windowfocus --sync "$id" 2>/dev/null
            sleep 0.3
            echo "$id"
            return 0
        fi
        kill -0 "$first_pid" 2>/dev/null || fail "the program ended while waiting for \"$title\""
        sleep 0.2
    done
    fail "no window \"$title\" within $limit s"
}
wait_gone() {
    local title="$1" limit="${2:-20}"
    local deadline=$((SECONDS + limit))
    while [ $SECONDS -le $deadline ]; do
        xdotool search --onlyvisible --name "^$title" >/dev/null 2>&1 || return 0
        sleep 0.2
    done
    fail "window \"$title\" still open after $limit s"
}
# The window titles are exactly the program's own: nothing appended by Qt or the window system.
exact_title() {
    xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 ||
        fail "no window titled exactly \"$1\" (shown: $(xdotool search --onlyvisible --name "^$1" getwindowname %@ 2>/dev/null | head -n 1))"
}
keys() { xdotool key --delay 80 "$@"; }
type_text() { xdotool type --delay 60 "$1"; }
# Types text into the focused line edit and reads it back through the clipboard: on a busy machine
# a key sent while a dialog is still taking the focus is lost. Not for password fields (they do
# not copy).
type_checked() {
    local typed=""
    for _ in 1 2 3 4 5; do
        keys ctrl+a
        type_text "$1"
        keys ctrl+a ctrl+c
        sleep 0.2
        typed="$("$presser" --clipboard)"
        [ "$typed" = "$1" ] && return 0
    done
    fail "typed \"$1\" five times, the field holds \"$typed\""
}
# Sends keys until a window with the given title shows: a window that has just appeared may
# not take keys yet.
keys_until_window() { # $1 title, then the keys
    local title="$1" id
    shift
    for _ in 1 2 3 4 5; do
        keys "$@"
        for _ in $(seq 15); do
            id="$(xdotool search --onlyvisible --name "^$title" 2>/dev/null | tail -n 1)"
            [ -n "$id" ] && { wait_window "$title" >/dev/null; return 0; }
            sleep 0.2
        done
    done
    fail "no window \"$title\" after sending $*"
}
# Waits for a window with the given title, then sends keys until it is gone.
keys_until_gone() { # $1 title, then the keys
    local title="$1"
    shift
    wait_window "$title" >/dev/null
    for _ in 1 2 3 4 5; do
        keys "$@"
        for _ in $(seq 15); do
            xdotool search --onlyvisible --name "^$title" >/dev/null 2>&1 || return 0
            sleep 0.2
        done
    done
    fail "window \"$title\" still open after sending $*"
}
# The message boxes the program showed, one "caption: text" line each (written to standard error
# only on this request: they name testers).
export TELVA_LOG_MESSAGE_BOXES=1
messages() { grep -v '^qt\.\|^QStandardPaths' "$work/telva.err" 2>/dev/null; }

# --- Start: the database chooser --------------------------------------------------------------
(cd "$work" && exec "$app/telva") 2>"$work/telva.err" &
first_pid=$!
wait_window "Выбор базы данных" 30 >/dev/null
exact_title "Выбор базы данных"

# A second start while the first copy runs ends at once, silently, and leaves the first running.
start=$SECONDS
timeout 10 "$app/telva" 2>"$work/second.err"
second_rc=$?
[ $second_rc -eq 0 ] || fail "the second start ended with code $second_rc"
[ $((SECONDS - start)) -le 3 ] || fail "the second start took $((SECONDS - start)) s"
kill -0 "$first_pid" 2>/dev/null || fail "the first copy ended after the second start"

# A new logical database with a password (Insert = "Создать...").
db_name="Кабинет"
password="Pw7road"
keys_until_window "Создание базы данных" Insert
type_checked "$db_name"
keys Tab
type_text "$password"
keys Return
wait_window "Подтверждение пароля" >/dev/null
type_text "$password"
keys Return
wait_gone "Создание базы данных"
# The new entry is selected: "&Открыть" asks its password.
wait_window "Выбор базы данных" >/dev/null
keys Return
wait_window "Ввод пароля" >/dev/null
exact_title "Ввод пароля"
type_text "$password"
keys Return
wait_window "Методика Тельва - $db_name" 30 >/dev/null
exact_title "Методика Тельва - $db_name"

# --- A group and a tester ---------------------------------------------------------------------
tester="Иванова Анна Сергеевна"
group="Группа А"
keys_until_window "Добавление нового тестируемого" Insert
type_checked "$tester"
# Sex: "Женский"; then age, group list, the "..." button (groups dialog).
keys Tab Down Down Tab ctrl+a
type_text "34"
keys Tab Tab space
wait_window "Группы тестируемых" >/dev/null
keys Insert
wait_window "Создать группу" >/dev/null
type_checked "$group"
keys Return
wait_gone "Создать группу"
wait_window "Группы тестируемых" >/dev/null
keys Escape
wait_gone "Группы тестируемых"
wait_window "Добавление нового тестируемого" >/dev/null
# Back on the "..." button: the group list is before it; choose its one group, then OK.
keys shift+Tab Down Return
wait_gone "Добавление нового тестируемого"

# --- The test run -----------------------------------------------------------------------------
left_delays="230,410,305"
right_delays="290,180,450"
wait_window "Методика Тельва - $db_name" >/dev/null
# Escape on the instruction calls the test off: back to the main window, nothing run.
keys_until_window "Инструкция" ctrl+t
exact_title "Инструкция"
keys_until_gone "Инструкция" Escape
wait_window "Методика Тельва - $db_name" >/dev/null
keys_until_window "Инструкция" ctrl+t
keys_until_window "Начало тестирования" Return
"$presser" "$left_delays" "$right_delays" 30 >"$work/presses.txt" 2>"$work/presser.err" &
presser_pid=$!
sleep 0.3
# Both hands on the start prompt open the test window; its first square comes a second later.
keys_until_window "Тестирование" q p
wait $presser_pid || { cat "$work/presser.err"; fail "the squares were not answered"; }
cat "$work/presses.txt"
wait_gone "Тестирование\$" 10
# The end of the run is told, with the answers per hand; "Да" opens the results at once.
wait_window "Тестирование завершено" 20 >/dev/null
exact_title "Тестирование завершено"
messages | grep -qF "Отвечено стимулов правой рукой: 3, левой рукой: 3." || fail "no word of the answered stimuli"
keys_until_window "Результаты тестирования" shift+Tab space
exact_title "Результаты тестирования"

# --- The results window and the exports -------------------------------------------------------
export_as() { # $1 file name, $2 the filter's place in the dialog's list (0 = RTF)
    wait_window "Результаты тестирования" >/dev/null
    keys_until_window "Сохранить заключение" ctrl+s
    # Qt's own file dialog, the file name field focused. The filter first (a later change of
    # filter would change the typed name's suffix), then the name, then Return saves.
    local downs=()
    for ((i = 0; i < $2; i++)); do downs+=(Down); done
    keys Tab Home "${downs[@]}" shift+Tab ctrl+a
    type_text "$work/out/$1"
    keys Return
    wait_gone "Сохранить заключение"
    local deadline=$((SECONDS + 10))
    until [ -s "$work/out/$1" ]; do
        [ $SECONDS -le $deadline ] || fail "no exported file $1"
        sleep 0.2
    done
    # The program says where the file went; OK (its default button) closes the message.
    keys_until_gone "Сохранение заключения" Return
    messages | grep -qF "Заключение сохранено в файле $work/out/$1" || fail "no message naming $1"
}
export_as conclusion.rtf 0
export_as conclusion.htm 1
export_as conclusion.pdf 3
# Only the files asked for were written: no folder's name taken for a file's.
stray="$(find "$work/home" -maxdepth 1 -type f -name '*.rtf' -o -maxdepth 1 -type f -name '*.pdf' -o -maxdepth 1 -type f -name '*.htm')"
[ -z "$stray" ] || fail "files written outside the chosen folder: $stray"
wait_window "Результаты тестирования" >/dev/null
keys Escape
wait_gone "Результаты тестирования"

# --- Leave the program: "База данных" -> "&Выход" from the keyboard ---------------------------
wait_window "Методика Тельва - $db_name" >/dev/null
keys alt
keys Down Up Return
for _ in $(seq 50); do kill -0 "$first_pid" 2>/dev/null || break; sleep 0.2; done
if kill -0 "$first_pid" 2>/dev/null; then fail "the program did not end from its menu"; fi
wait "$first_pid"
rc=$?
first_pid=""
[ $rc -eq 0 ] || fail "the program ended with code $rc"
echo "--- messages shown:"
messages
# Nothing on this road is refused or fails.
if grep -Eq '^(Error|Ошибка[^:]*): ' "$work/telva.err"; then fail "the program reported an error"; fi

# --- What was stored ----------------------------------------------------------------------------
query() {
    FIREBIRD_LOCK="$app/DB/lock" isql-fb -q -u SYSDBA -ch UTF8 "$app/DB/Telva.FDB" <<<"set list on; $1"
}
stored="$(query "select u.FIO, u.SEX, u.AGE, g.GROUP_NAME, count(t.TEST_ID) as N
    from USERS u left join GROUPS g on g.GROUP_ID = u.GROUP_ID
    left join TESTEDUSERS t on t.USER_ID = u.USER_ID group by 1, 2, 3, 4;")"
echo "$stored"
grep -q "$tester" <<<"$stored" || fail "the tester is not stored"
grep -q "$group" <<<"$stored" || fail "the tester's group is not stored"
grep -Eq "^N +1$" <<<"$stored" || fail "the tester has not exactly one test"
grep -Eq "^SEX +Ж$" <<<"$stored" && grep -Eq "^AGE +34$" <<<"$stored" || fail "sex or age not stored as entered"
# The logical database's password is not kept as typed.
protection="$(query "select DB_NAME, DB_PASSWORD from DATABASES;")"
grep -q "$db_name" <<<"$protection" || fail "the logical database is not stored"
if grep -q "$password" <<<"$protection"; then fail "the password is stored as typed"; fi
tests="$(query "select cast(RESULT_LEFTHAND as varchar(2000)) as L, cast(RESULT_RIGTHHAND as varchar(2000)) as R from TESTEDUSERS;")"
left_stored="$(awk '$1 == "L" {print $2}' <<<"$tests")"
right_stored="$(awk '$1 == "R" {print $2}' <<<"$tests")"
echo "stored: left $left_stored right $right_stored"

# --- The stored times are the delays the keys were pressed at ------------------------------------
# The presser saw each square within a fraction of a millisecond of its drawing (it reads the
# screen every 0.2 ms), and the program starts its stopwatches once its drawing has reached the
# X server, which is no earlier than that. A key sent through the X test extension reaches the
# program's key handler after 0.5 ms typically and up to 7 ms on these machines, and the stored
# value is truncated to whole milliseconds. So each stored time lies between 2 ms below the
# achieved delay and 30 ms above it: the upper margin takes a busy machine's scheduling too
# (12 ms late was seen here with a parallel build on both cores). A time measured from the
# wrong moment or in the wrong unit is off by far more.
IFS=/ read -r -a left_times <<<"$left_stored"
IFS=/ read -r -a right_times <<<"$right_stored"
mapfile -t achieved < <(awk '/^square/ {print $4, $6}' "$work/presses.txt")
[ ${#left_times[@]} -eq 3 ] && [ ${#right_times[@]} -eq 3 ] && [ ${#achieved[@]} -eq 3 ] ||
    fail "expected three answered squares: left '$left_stored', right '$right_stored'"
for k in 0 1 2; do
    read -r want_left want_right <<<"${achieved[$k]}"
    for pair in "${left_times[$k]} $want_left left" "${right_times[$k]} $want_right right"; do
        read -r got want hand <<<"$pair"
        awk -v got="$got" -v want="$want" 'BEGIN { exit !(got >= want - 2 && got <= want + 30) }' ||
            fail "square $((k + 1)), $hand hand: stored $got ms, pressed at $want ms"
    done
done
echo "stored times match the presses"
# What the run counted besides the pairs, and its settings: every square answered by both hands,
# no press between squares.
counts="$(query "select STIMULI_SHOWN, MISSES_RIGHTHAND, MISSES_LEFTHAND, ANTICIPATIONS_RIGHTHAND,
    ANTICIPATIONS_LEFTHAND, BEGIN_INTERVAL, END_INTERVAL, TIME_STIM_MS from TESTEDUSERS;")"
for expected in "STIMULI_SHOWN +3" "MISSES_RIGHTHAND +0" "MISSES_LEFTHAND +0" "ANTICIPATIONS_RIGHTHAND +0" \
    "ANTICIPATIONS_LEFTHAND +0" "BEGIN_INTERVAL +1" "END_INTERVAL +1" "TIME_STIM_MS +[0-9]+"; do
    grep -Eq "^$expected\$" <<<"$counts" || { echo "$counts"; fail "the run's counts: no $expected"; }
done

# --- The exported conclusion: the tester and the calculator's values for those times -------------
"$calc" --format csv "$right_stored" "$left_stored" >"$work/calc.csv" || fail "telva-calc refused the stored times"
pdftotext -layout "$work/out/conclusion.pdf" "$work/out/conclusion_pdf.txt" || fail "pdftotext could not read the PDF"
sed 's/<[^>]*>/ /g' "$work/out/conclusion.htm" >"$work/out/conclusion_htm.txt"
python3 - "$work/calc.csv" "$tester" "$work/out/conclusion.rtf" "$work/out/conclusion_htm.txt" \
    "$work/out/conclusion_pdf.txt" <<'PY' || fail "the exported files do not hold the tester and the values"
import csv, re, sys
row = next(csv.DictReader(open(sys.argv[1])))
tester = sys.argv[2]

def rtf_text(data):
    # \'xx (cp1251) and \uN escapes back to text, control words dropped.
    def uni(m):
        n = int(m.group(1))
        return chr(n + 65536 if n < 0 else n)
    data = re.sub(r"\\u(-?\d+)\s?(\\'[0-9a-fA-F]{2}|\?)?", lambda m: uni(m), data)
    data = re.sub(r"\\'([0-9a-fA-F]{2})", lambda m: bytes([int(m.group(1), 16)]).decode("cp1251"), data)
    return re.sub(r"\\[a-zA-Z]+-?\d* ?|[{}]", " ", data)

def forms(value):
    x = float(value)
    out = {value, value.replace(".", ",")}
    for digits in (0, 1, 2):
        text = f"{x:.{digits}f}"
        out |= {text, text.replace(".", ",")}
    return out

# Each hand's row of the measures table, in its order.
columns = ("mean", "sd", "mo", "pmax", "dT", "T", "FUS", "UR", "UFV")
ok = True
for path in sys.argv[3:]:
    raw = open(path, "rb").read().decode("utf-8", errors="replace") if not path.endswith(".rtf") \
        else rtf_text(open(path, "rb").read().decode("latin-1"))
    text = " ".join(raw.split())
    if tester not in text:
        print(f"{path}: no tester name"); ok = False
    numbers = re.findall(r"\d+(?:[.,]\d+)?", text)
    for hand in ("right", "left"):
        wanted = [forms(row[f"{hand}_{name}"]) for name in columns]
        if not any(all(numbers[i + j] in wanted[j] for j in range(len(columns)))
                   for i in range(len(numbers) - len(columns) + 1)):
            print(f"{path}: no row of the {hand} hand's measures", [row[f"{hand}_{n}"] for n in columns])
            ok = False
sys.exit(0 if ok else 1)
PY
echo "exports hold the tester and the values"
echo "whole road: passed"
