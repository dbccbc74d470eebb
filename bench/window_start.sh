#!/usr/bin/env bash
# The window's start, memory and idle cost under Xvfb, for each renderer.
#
# Start times come from the program itself: with PELORANTIS_TRACE_START=1 it writes
# "pelorantis-start <moment> <seconds since the epoch> <CPU seconds used>" lines to standard error
# (the video system ready, the window made, the renderer ready, the first frame shown, and
# "main-screen": the first moment, after the program first asks for input, at which the picture
# shown is all it drew). The script takes the wall clock ($EPOCHREALTIME) just before it starts the
# program, so each time is counted from the start of the process, dynamic loading included.
# Screenshots from outside would cost more than the differences being measured. The CPU time used
# by then is printed too: on a busy machine it says more than the wall clock.
#
# Memory is VmRSS from /proc/<pid>/status one second after the main screen is complete. Idle CPU is
# utime+stime from /proc/<pid>/stat (all threads) over IDLE_SECONDS on the main screen with nobody
# touching the window; wake-ups are the context switches of all its threads over the same time.
# Then xdotool moves the pointer in circles over the window, 60 moves a second, for MOVE_SECONDS:
# every move is a frame to present, so that CPU time shows what presenting costs.
#
# Usage: bench/window_start.sh [build dir]     (default: build)
#   RUNS=5               starts per renderer; the start times printed are the medians
#   IDLE_SECONDS=20      length of the idle measurement (on the last start of each renderer)
#   MOVE_SECONDS=5       length of the moving pointer's measurement (0: none)
#   RENDERERS="software accelerated"   values given to PELORANTIS_RENDERER
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
program="$build/pelorantis"
runs=${RUNS:-5}
idle_seconds=${IDLE_SECONDS:-20}
move_seconds=${MOVE_SECONDS:-5}
renderers=${RENDERERS:-software accelerated}

# shellcheck source=../tests/support/xvfb.sh
source "$root/tests/support/xvfb.sh"
require_tools "$program" Xvfb awk
make_scratch
# -noreset: by default the server starts itself anew whenever its last client leaves, that is after
# every start measured here, and the next start then waits for that (tens of milliseconds, and a
# slower first picture) as no start on a desktop, where other clients stay connected, ever does.
start_xvfb -noreset
clock_ticks=$(getconf CLK_TCK)

# The milliseconds from $1 (seconds, from $EPOCHREALTIME) to moment $2 in the trace $3; a line of
# its own, empty when the moment is missing.
since_start() {
    awk -v t0="$1" -v m="$2" '$1 == "pelorantis-start" && $2 == m && !found { printf "%.0f", ($3 - t0) * 1000; found = 1 }
        END { print "" }' "$3"
}

# The CPU milliseconds used by moment $1 in the trace $2, as since_start gives its times.
cpu_by() {
    awk -v m="$1" '$1 == "pelorantis-start" && $2 == m && !found { printf "%.0f", $4 * 1000; found = 1 }
        END { print "" }' "$2"
}

# utime+stime of process $1, in clock ticks.
cpu_ticks() {
    # The command name, in parentheses, may hold blanks: count the fields after it.
    sed 's/^.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'
}

# Context switches of every thread of process $1.
switches() {
    cat /proc/"$1"/task/*/status 2>/dev/null | awk '/ctxt_switches/ { n += $2 } END { print n + 0 }'
}

# The share of a core (in %) that process $1 used while the pointer circled over its window for
# $2 seconds.
moving_cpu() {
    local window moves ticks0 ticks1 start
    window=$(xdotool search --name '^PELORANTIS 1\.0$' | head -n1)
    moves=$(awk -v n=$(($2 * 60)) -v w="$window" 'BEGIN {
        for (i = 0; i < n; i++) printf "mousemove --window %s %d %d sleep 0.016 ", w, 320 + 200 * cos(i / 20), 240 + 150 * sin(i / 20)
    }')
    ticks0=$(cpu_ticks "$1")
    start=$EPOCHREALTIME
    # shellcheck disable=SC2086
    xdotool $moves
    ticks1=$(cpu_ticks "$1")
    awk -v d=$((ticks1 - ticks0)) -v hz="$clock_ticks" -v t0="$start" -v t1="$EPOCHREALTIME" \
        'BEGIN { printf "%.1f\n", 100 * d / hz / (t1 - t0) }'
}

median() {
    grep . | sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else print v[int((NR + 1) / 2)] }'
}

# One start with renderer $1; with $2 = idle, also memory and idle CPU. Appends to $tmp/<renderer>.*
run_once() {
    local renderer=$1 measure=$2 trace="$tmp/trace" t0
    rm -rf "$tmp/work"
    cp -r "$root/workdir" "$tmp/work"
    : >"$trace"
    t0=$EPOCHREALTIME
    (cd "$tmp/work" && PELORANTIS_TRACE_START=1 PELORANTIS_SCALE=1 PELORANTIS_RENDERER="$renderer" \
        exec "$program" >/dev/null 2>"$trace") &
    app_pid=$!
    for _ in $(seq 200); do
        grep -q '^pelorantis-start main-screen ' "$trace" && break
        sleep 0.05
    done
    local moment
    for moment in renderer first-frame main-screen; do
        since_start "$t0" "$moment" "$trace" >>"$tmp/$renderer.$moment"
    done
    cpu_by main-screen "$trace" >>"$tmp/$renderer.main-cpu"
    if [ "$measure" = idle ]; then
        sleep 1
        awk '/^VmRSS:/ { printf "%.1f\n", $2 / 1024 }' "/proc/$app_pid/status" >"$tmp/$renderer.rss"
        local ticks0 switches0 ticks1 switches1
        ticks0=$(cpu_ticks "$app_pid")
        switches0=$(switches "$app_pid")
        sleep "$idle_seconds"
        ticks1=$(cpu_ticks "$app_pid")
        switches1=$(switches "$app_pid")
        awk -v d=$((ticks1 - ticks0)) -v hz="$clock_ticks" -v s="$idle_seconds" \
            'BEGIN { printf "%.2f\n", 100 * d / hz / s }' >"$tmp/$renderer.cpu"
        awk -v d=$((switches1 - switches0)) -v s="$idle_seconds" 'BEGIN { printf "%.1f\n", d / s }' \
            >"$tmp/$renderer.wakeups"
        if [ "$move_seconds" -gt 0 ] && command -v xdotool >/dev/null; then
            moving_cpu "$app_pid" "$move_seconds" >"$tmp/$renderer.moving"
        else
            echo - >"$tmp/$renderer.moving"
        fi
    fi
    kill -TERM "$app_pid"
    wait "$app_pid" 2>/dev/null || true
    app_pid=""
}

format='%-12s %9s %12s %12s %12s %8s %9s %9s %11s\n'
# shellcheck disable=SC2059
printf "$format" renderer "renderer" "first frame" "main screen" "CPU by main" "VmRSS" "idle CPU" "wake-ups" \
    "moving CPU"
# shellcheck disable=SC2059
printf "$format" "" "ms" "ms" "ms" "ms" "MB" "% core" "per s" "% core"
for renderer in $renderers; do
    for run in $(seq "$runs"); do
        if [ "$run" = "$runs" ]; then run_once "$renderer" idle; else run_once "$renderer" start; fi
    done
    # shellcheck disable=SC2059
    printf "$format" "$renderer" \
        "$(median <"$tmp/$renderer.renderer")" "$(median <"$tmp/$renderer.first-frame")" \
        "$(median <"$tmp/$renderer.main-screen")" "$(median <"$tmp/$renderer.main-cpu")" "$(cat "$tmp/$renderer.rss")" \
        "$(cat "$tmp/$renderer.cpu")" "$(cat "$tmp/$renderer.wakeups")" "$(cat "$tmp/$renderer.moving")"
done
