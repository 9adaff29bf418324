#!/usr/bin/env bash
# Measures the stimulus window's timing under a virtual X server: key presses sent through the
# X test extension at known delays after each onset, compared with what the window records and
# with a bare Qt window (the floor). The server's keyboard layout is set to Russian, so the
# run also shows that the letter keys are recognised whatever the layout.
# Arguments go to the benchmark: [rounds (4)] [stimuli per run (12)] [floor trials per round (12)].
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${TELVA_BUILD_DIR:-$top/build}"

if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target bench_stimulus_timing

export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$build/test-runtime}"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM

# Where permitted, the X server and the benchmark run at a raised priority alike (other work on
# the machine then disturbs the floor and the program less).
priority=()
if [ "$(nice -n -10 nice 2>/dev/null)" = "-10" ]; then
    priority=(nice -n -10)
fi

inner='if setxkbmap -layout ru 2>/dev/null; then echo "Keyboard layout on the X server: ru"; fi; exec "$0" "$@"'
exec "${priority[@]}" xvfb-run -a -s "-screen 0 1280x1024x24" \
    bash -c "$inner" "$build/bench/bench_stimulus_timing" "$@"
