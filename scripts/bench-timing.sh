#!/usr/bin/env bash
# Measures the stimulus window's timing under a virtual X server: key presses sent through the
# X test extension at known delays after each onset, compared with what the window records and
# with a bare Qt window (the floor). The server's keyboard layout is set to Russian, so the
# run also shows that the letter keys are recognised whatever the layout.
#
# Usage: bench-timing.sh [--load none|cpu|mixed] [--as-user USER] [rounds (4)] [stimuli per run (12)]
#                        [floor trials per round (12)]
#   --load cpu     two busy processes at the program's priority while it measures
#   --load mixed   the same plus a disk writer (dd, direct output, in a loop) in the build folder
#   --as-user USER the program (and the floor) run as that ordinary user, without the right to
#                  raise their priority; the X server and the key sender run at a raised
#                  priority, as a real machine's input path does (needs root)
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${TELVA_BUILD_DIR:-$top/build}"

load=none
as_user=
while [ $# -gt 0 ]; do
    case "$1" in
        --load) load="$2"; shift 2 ;;
        --as-user) as_user="$2"; shift 2 ;;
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

if [ -z "$as_user" ]; then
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

# As an ordinary user: an X server of our own at a raised priority, open to local clients.
[ "$(id -u)" -eq 0 ] || { echo "--as-user needs root" >&2; exit 2; }
display=
for n in $(seq 90 140); do
    if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "no free X display number" >&2; exit 1; }
work="$(mktemp -d)"
nice -n -10 Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp -ac >"$work/xvfb.log" 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 50); do
    [ -e "/tmp/.X11-unix/X${display#:}" ] && break || sleep 0.1
done
if DISPLAY="$display" setxkbmap -layout ru 2>/dev/null; then echo "Keyboard layout on the X server: ru"; fi
chown "$as_user" "$work" && chmod 700 "$work"
echo "Program and floor run as $as_user (nice $(runuser -u "$as_user" -- nice)); X server and key sender at nice -10"
# The key sender tells its thread; it is raised from here, the program is not.
runuser -u "$as_user" -- env DISPLAY="$display" XDG_RUNTIME_DIR="$work" TELVA_BENCH_LOAD="$load" \
    TELVA_BENCH_DISK="$work" "$bench" "$@" |
    while IFS= read -r line; do
        case "$line" in
            "presser thread "*) renice -n -10 -p "${line#presser thread }" >/dev/null 2>&1 || true ;;
            *) printf '%s\n' "$line" ;;
        esac
    done
