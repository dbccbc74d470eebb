#!/usr/bin/env bash
# The real window under Xvfb: after the default run, a readout of spot 1 and S show the simulated
# pattern of its first zone axis; the arrow keys go to the next one; Escape, a click held 300 ms, a
# click held 2 s and a double click each put the drawing area back pixel for pixel, and the
# readout goes on; a right click ends it and EXIT ends the program with status 0.
# With SIMULATED_PNG set, the pattern's screenshot is copied there.
# Usage: window_simulated.sh <build dir> <source dir>
set -euo pipefail

build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
program="$build/pelorantis"

# shellcheck source=../support/xvfb.sh
source "$src/tests/support/xvfb.sh"
require_tools "$program" Xvfb xdotool xwininfo import compare
make_scratch
start_xvfb

fresh_work
start_window

shoot() { import -window root "$tmp/$1.png"; }
# The drawing area of a screenshot, without the pointer's possible places elsewhere.
area() {
    convert "$tmp/$1.png" -crop "514x444+$((origin_x + 118))+$((origin_y + 26))" +repage "$tmp/$1_area.png"
}
same_area() {
    area "$1"
    area "$2"
    [ "$(compare -metric AE "$tmp/$1_area.png" "$tmp/$2_area.png" null: 2>&1 || true)" = 0 ]
}
pixel() {
    convert "$tmp/$1.png" -crop "1x1+$((origin_x + $2))+$((origin_y + $3))" txt:- |
        grep -o '#[0-9A-Fa-f]\{6\}' | head -n1 | tr a-f A-F
}
press() { # x y button ms
    xdotool mousemove --sync $((origin_x + $1)) $((origin_y + $2)) mousedown "$3"
    sleep "$4"
    xdotool mouseup "$3"
}
key() {
    xdotool key --window "$window" "$1"
    sleep 0.5
}

sleep 1
press 60 460 1 0.1  # execute
for _ in $(seq 50); do [ -s "$tmp/work/OUTPUT/pelor.dat" ] && break; sleep 0.1; done
[ -s "$tmp/work/OUTPUT/pelor.dat" ] || fail "execute wrote no report"
sleep 1
press 400 300 3 0.1  # the readout
sleep 0.8
press 265 318 1 0.3  # spot 1
sleep 0.8
# The pointer away from the pattern's texts and the spot, over the drawing area.
xdotool mousemove --sync $((origin_x + 600)) $((origin_y + 200))
sleep 0.3
shoot readout

key s
shoot simulated
same_area readout simulated && fail "S showed no pattern"
[ "$(pixel simulated 375 254)" = "#000000" ] || fail "no transmitted beam at the pattern's centre"
[ "$(pixel simulated 205 31)" = "#0000AA" ] || [ "$(pixel simulated 206 31)" = "#0000AA" ] ||
    [ "$(pixel simulated 207 31)" = "#0000AA" ] || fail "no blue indices in the heading"
[ -n "${SIMULATED_PNG:-}" ] &&
    convert "$tmp/simulated.png" -crop "640x480+$origin_x+$origin_y" +repage "$SIMULATED_PNG"

key Right
shoot next
same_area simulated next && fail "the arrow key changed nothing"
key Escape
shoot back
same_area readout back || fail "Escape did not put the readout back"

for hold in 0.1 0.3 2; do
    key s
    press 600 200 1 "$hold"
    sleep 0.6
    shoot back
    same_area readout back || fail "a click held $hold s did not put the readout back"
done
key s
xdotool click --repeat 2 --delay 80 1
sleep 0.8
shoot back
same_area readout back || fail "a double click did not put the readout back"

press 600 200 3 0.1  # the readout ends
sleep 0.8
press 590 7 1 0.1  # EXIT
for _ in $(seq 100); do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
done
status=0
wait "$app_pid" || status=$?
app_pid=""
[ "$status" = 0 ] || fail "the program ended with status $status"
echo "PASS"
