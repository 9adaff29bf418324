# Pieces for driving the real program under an X server of its own (sourced by script tests and
# benchmarks). Windows are found by their titles with xdotool; keys go through the X test
# extension.

# Runs the calling script again under a fresh Xvfb of its own (1280x1024, any local client may
# connect), unless it already runs on one. Call first: own_display "$0" "$@".
own_display() {
    local script="$1"
    shift
    if [ -z "${TELVA_OWN_DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
        TELVA_OWN_DISPLAY=1 exec xvfb-run -a -s "-ac -screen 0 1280x1024x24" bash "$script" "$@"
    fi
    [ -n "${DISPLAY:-}" ] || { echo "no X display and no xvfb-run"; exit 77; }
}

# Milliseconds since the epoch.
now_ms() { echo $(($(date +%s%N) / 1000000)); }

# The window whose title starts with $1, once it is visible (within $2 seconds, default 20),
# given the focus. $3: a process that must stay alive meanwhile.
wait_window() {
    local title="$1" limit="${2:-20}" pid="${3:-}" id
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
        if [ -n "$pid" ] && ! kill -0 "$pid" 2>/dev/null; then
            fail "the program ended while waiting for \"$title\""
        fi
        sleep 0.1
    done
    fail "no window \"$title\" within $limit s"
}

keys() { xdotool key --delay 80 "$@"; }

# Sends keys until a window with the given title shows: a window that has just appeared may not
# take keys yet.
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

# Waits up to $2 seconds (default 10) for process $1 to end; prints the milliseconds it took
# from $3 (a now_ms value, default: now). Returns 1 when it is still running.
wait_process_end() {
    local pid="$1" limit="${2:-10}" from="${3:-$(now_ms)}"
    local deadline=$((from + limit * 1000))
    while kill -0 "$pid" 2>/dev/null; do
        [ "$(now_ms)" -le $deadline ] || return 1
        sleep 0.01
    done
    echo $(($(now_ms) - from))
}

# True when process $1 catches signal number $2 (the SigCgt mask of /proc/<pid>/status).
catches_signal() {
    local mask
    mask="$(awk '/^SigCgt:/ {print $2}' "/proc/$1/status" 2>/dev/null)" || return 1
    [ -n "$mask" ] && (((0x$mask >> ($2 - 1)) & 1))
}
