#!/usr/bin/env bash
# The real window's steppers under Xvfb, clicked by xdotool as hands click: the phase held 1 s steps
# three times and 2.5 s six or seven (once at the press, then about every 0.4 s while held); a double
# and a triple click on P step twice and three times; a click on P 0.1 s after one on Q acts too; a
# double click on the phase leaves nothing for an execute 0.3 s later, which runs once; a key typed
# into the help does nothing after it closes. What the steps did is read from the report of a run.
# Usage: window_gestures.sh <build dir> <source dir>
set -euo pipefail

build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
program="$build/pelorantis"

# shellcheck source=../support/xvfb.sh
source "$src/tests/support/xvfb.sh"
require_tools "$program" Xvfb xdotool xwininfo
make_scratch
start_xvfb

fresh_work
start_window
sleep 2  # the title's pause and the fade

to() { xdotool mousemove --sync $((origin_x + $1)) $((origin_y + $2)); }
click() { to "$1" "$2" && xdotool click 1; }
# x y seconds
held() {
    to "$1" "$2"
    xdotool mousedown 1
    sleep "$3"
    xdotool mouseup 1
}
# x y clicks milliseconds-apart
clicks() { to "$1" "$2" && xdotool click --repeat "$3" --delay "$4" 1; }

report="$tmp/work/OUTPUT/pelor.dat"
runs=0
# Clicks execute and waits for its report; the phase and V1's Q and P it ran with in $ran.
execute() {
    local before=""
    [ -e "$report" ] && before=$(stat -c %Y.%s "$report" && md5sum <"$report")
    click 60 460
    for _ in $(seq 50); do
        [ -e "$report" ] && [ "$(stat -c %Y.%s "$report" && md5sum <"$report")" != "$before" ] && break
        sleep 0.1
    done
    sleep 0.5
    ran=$(grep -o 'DECAGONAL PHASE T[0-9]*\|TRACE V1, *Q=[0-9.]*, *P=[0-9]*' "$report" | tr -s ' \n' '  ' | sed 's/ $//')
}
expect() {
    execute
    [ "$ran" = "$1" ] || fail "$2: the run was \"$ran\", expected \"$1\""
}

expect "DECAGONAL PHASE T2 TRACE V1, Q=1.61803, P=1" "the start"
held 60 190 1
sleep 1
expect "DECAGONAL PHASE T8 TRACE V1, Q=1.61803, P=1" "the phase held 1 s: three steps"
# Six steps from T8 lead back to T4 (after T16, T2), seven to T6: the seventh falls within the last
# 30 ms, which a busy machine may take.
held 60 190 2.5
sleep 1
execute
case "$ran" in
    "DECAGONAL PHASE T4 "* | "DECAGONAL PHASE T6 "*) ;;
    *) fail "the phase held 2.5 s: the run was \"$ran\", expected six or seven steps from T8 (T4 or T6)" ;;
esac
phase=${ran%% TRACE*}

clicks 70 270 2 50
sleep 1
expect "$phase TRACE V1, Q=1.61803, P=3" "a double click on P: two steps"
clicks 70 270 3 20
sleep 1.5
expect "$phase TRACE V1, Q=1.61803, P=6" "a triple click on P: three steps"
click 30 270
sleep 0.1
click 70 270
sleep 1
expect "$phase TRACE V1, Q=1.00000, P=7" "a click on P 0.1 s after one on Q: both act"

# A double click on the phase, then execute 0.3 s later: two steps, one run, and nothing carried
# over to the next click.
clicks 60 190 2 50
sleep 0.3
execute
case "$phase" in
    "DECAGONAL PHASE T4") stepped="DECAGONAL PHASE T8" ;;
    *) stepped="DECAGONAL PHASE T10" ;;
esac
[ "${ran%% TRACE*}" = "$stepped" ] || fail "a double click on the phase then execute: ran \"$ran\", expected $stepped"
written=$(stat -c %Y "$report")
sleep 2
[ "$(stat -c %Y "$report")" = "$written" ] || fail "execute ran again after the double click on the phase"

# "m" typed into the help opens no measure screen once the help has closed (it would keep its copy
# of the screen in TMP).
click 60 55
sleep 1.5
xdotool key --window "$window" m
sleep 0.5
click 545 420
sleep 1.5
left=$(cd "$tmp/work/TMP" && find . -type f ! -name .keep ! -name .pelorantis.lock)
[ -z "$left" ] || fail "a screen is open after \"m\" was typed into the help: TMP holds $left"

kill -TERM "$app_pid"
status=0
wait "$app_pid" || status=$?
app_pid=""
[ "$status" = 0 ] || fail "exit status $status after a quit request"
[ -s "$tmp/stderr" ] && fail "unexpected output on standard error: $(cat "$tmp/stderr")"

echo "PASS: held 1 s and 2.5 s ($phase), double and triple clicks, a click right after a stepper's," \
    "a double click then execute, a key typed into the help"
