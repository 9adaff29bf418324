#!/usr/bin/env bash
# Measures the stimulus window's timing under a virtual X server: key presses sent through the
# X test extension at known delays after each onset, compared with what the window records and
# with a bare Qt window (the floor), and every stored reaction time checked by an outside
# observer against the X server's own frame reports and key times. The server's keyboard layout
# is set to Russian, so the run also shows that the letter keys are recognised whatever the
# layout.
#
# Usage: bench-timing.sh [--load none|cpu|mixed] [--as-user USER] [--setsid] [rounds (4)]
#                        [stimuli per run (12)] [floor trials per round (12)]
#   --load cpu     two busy processes at the program's priority while it measures
#   --load mixed   the same plus a disk writer (dd, direct output, in a loop) in the build folder
#   --as-user USER the program (and the floor) run as that ordinary user, without the right to
#                  raise their priority; the X server and the key sender run at a raised
#                  priority, as a real machine's input path does (needs root)
#   --setsid       the X server runs in a session of its own: with the kernel's autogroup on, the
#                  busy processes then share no scheduler group with it, and the X server's own
#                  lateness under load is told apart from the program's
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${TELVA_BUILD_DIR:-$top/build}"

load=none
as_user=
own_session=
while [ $# -gt 0 ]; do
    case "$1" in
        --load) load="$2"; shift 2 ;;
        --as-user) as_user="$2"; shift 2 ;;
        --setsid) own_session=1; shift ;;
        *) break ;;
    esac
done
case "$load" in none|cpu|mixed) ;; *) echo "--load: none, cpu or mixed" >&2; exit 2 ;; esac

if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target bench_stimulus_timing
bench="$build/bench/bench_stimulus_timing"

unset QT_QPA_PLATFORM
export TELVA_BENCH_LOAD="$load"

if [ -z "$as_user" ] && [ -z "$own_session" ]; then
    export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$build/test-runtime}"
    mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
    export TELVA_BENCH_DISK="$build"
    # Where permitted, the X server and the benchmark run at a raised priority alike (other work on
    # the machine then disturbs the floor and the program less).
    priority=()
    if [ "$(nice -n -10 nice 2>/dev/null)" = "-10" ]; then
        priority=(nice -n -10)
    fi
    inner='if setxkbmap -layout ru 2>/dev/null; then echo "Keyboard layout on the X server: ru"; fi; exec "$0" "$@"'
    exec "${priority[@]}" xvfb-run -a -s "-screen 0 1280x1024x24" bash -c "$inner" "$bench" "$@"
fi

# An X server of our own at a raised priority (where permitted), open to local clients; the
# program as an ordinary user (--as-user) or as the caller.
if [ -n "$as_user" ]; then
    [ "$(id -u)" -eq 0 ] || { echo "--as-user needs root" >&2; exit 2; }
fi
raise=()
if [ "$(nice -n -10 nice 2>/dev/null)" = "-10" ]; then
    raise=(nice -n -10)
fi
session=()
if [ -n "$own_session" ]; then
    session=(setsid)
fi
display=
for n in $(seq 90 140); do
    if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "no free X display number" >&2; exit 1; }
work="$(mktemp -d)"
"${session[@]}" "${raise[@]}" Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp -ac >"$work/xvfb.log" 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 50); do
    [ -e "/tmp/.X11-unix/X${display#:}" ] && break || sleep 0.1
done
if DISPLAY="$display" setxkbmap -layout ru 2>/dev/null; then echo "Keyboard layout on the X server: ru"; fi
runner=()
mkdir -p "$work/firebird-lock"
if [ -n "$as_user" ]; then
    chown -R "$as_user" "$work"
    runner=(runuser -u "$as_user" --)
fi
chmod 700 "$work"
x_nice=0
[ ${#raise[@]} -eq 0 ] || x_nice=-10
echo "Program and floor run as ${as_user:-$(id -un)} (nice $("${runner[@]}" nice)); X server and key sender at nice $x_nice"
if [ -n "$own_session" ]; then
    echo "X server in a session of its own (setsid): autogroup $(cat /proc/sys/kernel/sched_autogroup_enabled 2>/dev/null || echo unknown)"
else
    echo "X server in the caller's session: autogroup $(cat /proc/sys/kernel/sched_autogroup_enabled 2>/dev/null || echo unknown)"
fi
# The key sender tells its thread; it is raised from here, the program is not.
"${runner[@]}" env DISPLAY="$display" XDG_RUNTIME_DIR="$work" TELVA_BENCH_LOAD="$load" \
    TELVA_BENCH_DISK="$work" FIREBIRD_LOCK="$work/firebird-lock" "$bench" "$@" |
    while IFS= read -r line; do
        case "$line" in
            "presser thread "*) renice -n -10 -p "${line#presser thread }" >/dev/null 2>&1 || true ;;
            *) printf '%s\n' "$line" ;;
        esac
    done
