#!/usr/bin/env bash
# The real window under Xvfb, in a fresh copy of workdir/: its size at scale 1, the main screen, a
# quick click acted upon, "execute" writing the report, and the program ending with status 0 on a
# click on EXIT and on a quit request, which leaves no temporary files behind, and when another
# client destroys the window (xdotool windowclose); a scale too large for the display is reduced,
# one that is no whole number from 1 to 16 is not taken, each with a line on standard error; the
# window asks not to be made smaller than 640x480.
# Usage: window_smoke.sh <build dir> <source dir>
set -euo pipefail

build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
program="$build/pelorantis"

# shellcheck source=../support/xvfb.sh
source "$src/tests/support/xvfb.sh"
require_tools "$program" Xvfb xdotool xwininfo xprop import
make_scratch
start_xvfb

# Starts the program at the scale given (default 1).
start_program() {
    fresh_work
    start_window PELORANTIS_SCALE="${1:-1}"
}

# Waits up to 10 s for the program to end; its exit status in $status.
wait_for_exit() {
    for _ in $(seq 100); do
        kill -0 "$app_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$app_pid" 2>/dev/null && fail "the program did not end"
    status=0
    wait "$app_pid" || status=$?
    app_pid=""
}

# The colour of window pixel (x, y) in the last screenshot, as #RRGGBB.
pixel() {
    convert "$tmp/shot.png" -crop "1x1+$((origin_x + $1))+$((origin_y + $2))" txt:- |
        grep -o '#[0-9A-Fa-f]\{6\}' | head -n1 | tr a-f A-F
}

shoot() { import -window root "$tmp/shot.png"; }

# Takes screenshots until window pixel (x, y) has the colour, for up to 5 s.
expect_pixel() {
    local x=$1 y=$2 want=$3 got=""
    for _ in $(seq 25); do
        shoot
        got=$(pixel "$x" "$y")
        [ "$got" = "$want" ] && return 0
        sleep 0.2
    done
    fail "pixel ($x, $y) is $got, expected $want ($4)"
}

# The window's client area in $width, $height and its place on the screen in $origin_x, $origin_y.
measure_window() {
    local geometry
    geometry=$(xwininfo -id "$window")
    width=$(awk '/^ *Width:/ {print $2}' <<<"$geometry")
    height=$(awk '/^ *Height:/ {print $2}' <<<"$geometry")
    origin_x=$(awk '/Absolute upper-left X:/ {print $4}' <<<"$geometry")
    origin_y=$(awk '/Absolute upper-left Y:/ {print $4}' <<<"$geometry")
}

# Scale 3 does not fit the 1024x768 display: the largest that fits, 1, is used, and one line on
# standard error says so.
start_program 3
measure_window
[ "$width" = 640 ] && [ "$height" = 480 ] || fail "scale 3 on 1024x768 gives ${width}x${height}, expected 640x480"
[ "$(wc -l <"$tmp/stderr")" = 1 ] && grep -q "PELORANTIS_SCALE=3 does not fit the display; using 1" "$tmp/stderr" ||
    fail "expected one line on standard error about the scale, got: $(cat "$tmp/stderr")"
kill -TERM "$app_pid"
wait_for_exit

# A scale that is no whole number from 1 to 16: the largest that fits, with one line saying so.
for scale in abc 0 -2 17; do
    start_program "$scale"
    measure_window
    [ "$width" = 640 ] || fail "PELORANTIS_SCALE=$scale gives a width of $width, expected 640"
    [ "$(wc -l <"$tmp/stderr")" = 1 ] &&
        grep -qx "pelorantis: PELORANTIS_SCALE=$scale is not a whole number from 1 to 16; using 1" "$tmp/stderr" ||
        fail "PELORANTIS_SCALE=$scale: expected one line on standard error about the scale, got: $(cat "$tmp/stderr")"
    kill -TERM "$app_pid"
    wait_for_exit
done

start_program
measure_window
[ "$width" = 640 ] && [ "$height" = 480 ] || fail "client area is ${width}x${height}, expected 640x480"
# The window manager is asked to keep the window at 640x480 at least.
xprop -id "$window" WM_NORMAL_HINTS | grep -q "minimum size: 640 by 480" ||
    fail "no minimum size of 640x480 in the size hints: $(xprop -id "$window" WM_NORMAL_HINTS)"

# The main screen: dark grey ground, the cyan buttons, the title screen's largest spot.
expect_pixel 2 470 "#555555" "dark grey background"
expect_pixel 50 48 "#00AAAA" "cyan help button"
expect_pixel 220 120 "#FFFFFF" "spot 1 of the title screen"
cp "$tmp/shot.png" "$build/window_main.png"

# Clicks as hands make them (held 100 ms): "load *.inp", then the first name of the picker, which
# lies over "view *.dat". The file is loaded and nothing behind the name acts: no viewer, no change
# to INPUT\pelor.inp or to the drawing area.
held_click() {
    xdotool mousemove --sync $((origin_x + $1)) $((origin_y + $2)) mousedown 1
    sleep 0.1
    xdotool mouseup 1
}
crop_area() { convert "$tmp/shot.png" -crop "399x421+$((origin_x + 117))+$((origin_y + 25))" +repage "$1"; }
xdotool mousemove --sync $((origin_x + 60)) $((origin_y + 125))  # the pointer out of the picture
sleep 0.3
shoot
crop_area "$tmp/area_before.png"
cp "$tmp/work/INPUT/pelor.inp" "$tmp/work/INPUT/a.inp"
held_click 60 125
# The picker is open while its copies of the screen exist; it reads clicks after a short pause.
for _ in $(seq 50); do [ -e "$tmp/work/v_1" ] && break; sleep 0.1; done
[ -e "$tmp/work/v_1" ] || fail "the load picker did not open"
sleep 0.6
held_click 65 100
for _ in $(seq 50); do [ -e "$tmp/work/v_1" ] || break; sleep 0.1; done
sleep 1
shoot
crop_area "$tmp/area_after.png"
compare -metric AE "$tmp/area_before.png" "$tmp/area_after.png" null: 2>/dev/null ||
    fail "the drawing area changed after a pick in the load picker"
cmp -s "$tmp/work/INPUT/pelor.inp" "$src/workdir/INPUT/pelor.inp" || fail "INPUT/pelor.inp changed"
[ -z "$(ls "$tmp/work/TMP")" ] && [ ! -e "$tmp/work/view.tmp" ] || fail "a screen was left open"
expect_pixel 50 48 "#00AAAA" "the main screen after the pick"

# A quick click (press and release well within one frame) on "Fig.1" draws Figure 1 with its red
# triangle.
xdotool mousemove --sync $((origin_x + 130)) $((origin_y + 8)) click 1
expect_pixel 450 200 "#AA0000" "red triangle of Figure 1"
cp "$tmp/shot.png" "$build/window_figure1.png"
sleep 0.5

# "execute" writes the report the batch tool writes for the same parameter file.
mkdir -p "$tmp/expected"
cp -r "$src/workdir/." "$tmp/expected/"
(cd "$tmp/expected" && "$build/pelorantis-batch" >/dev/null) || fail "the batch tool failed"
xdotool mousemove --sync $((origin_x + 60)) $((origin_y + 460)) click 1
for _ in $(seq 100); do
    cmp -s "$tmp/work/OUTPUT/pelor.dat" "$tmp/expected/OUTPUT/pelor.dat" && break
    sleep 0.1
done
cmp "$tmp/work/OUTPUT/pelor.dat" "$tmp/expected/OUTPUT/pelor.dat" || fail "the report differs from the batch tool's"
expect_pixel 614 400 "#000000" "corner H of the triangle"
cp "$tmp/shot.png" "$build/window_run.png"
sleep 0.5

# A click on EXIT: the picture fades and the program ends with status 0.
xdotool mousemove --sync $((origin_x + 580)) $((origin_y + 8)) click 1
wait_for_exit
[ "$status" = 0 ] || fail "exit status $status after EXIT"
[ -s "$tmp/stderr" ] && fail "unexpected output on standard error: $(cat "$tmp/stderr")"

# A quit request (as the window manager's close, or SIGTERM) ends the program at once with status 0.
start_program
kill -TERM "$app_pid"
wait_for_exit
[ "$status" = 0 ] || fail "exit status $status after a quit request"

# A fresh program that has run and opened the report viewer, with the viewer's working copy made.
start_program_in_viewer() {
    start_program
    origin_x=$(xwininfo -id "$window" | awk '/Absolute upper-left X:/ {print $4}')
    origin_y=$(xwininfo -id "$window" | awk '/Absolute upper-left Y:/ {print $4}')
    xdotool mousemove --sync $((origin_x + 60)) $((origin_y + 460)) click 1
    for _ in $(seq 100); do
        [ -s "$tmp/work/OUTPUT/pelor.dat" ] && break
        sleep 0.1
    done
    sleep 0.5
    xdotool mousemove --sync $((origin_x + 60)) $((origin_y + 105)) click 1
    for _ in $(seq 100); do
        [ -e "$tmp/work/view.tmp" ] && break
        sleep 0.1
    done
    [ -e "$tmp/work/view.tmp" ] || fail "the report viewer made no working copy"
}

# The temporary files in the working directory (the run lock is the folder's and stays).
temporaries_left() {
    (cd "$tmp/work" && find . \( -path ./TMP/.keep -o -path ./TMP/.pelorantis.lock \) -prune -o -type f \
        \( -path './TMP/*' -o -name view.tmp -o -name tmp.tmp -o -name '.pelorantis-*' \) -print)
}

# A quit request while the report viewer is open: the viewer's temporary files go with the program.
start_program_in_viewer
kill -TERM "$app_pid"
wait_for_exit
[ "$status" = 0 ] || fail "exit status $status after a quit request in the viewer"
left=$(temporaries_left)
[ -z "$left" ] || fail "temporary files left after a quit request in the viewer: $left"

# Another client destroys the window while the viewer is open: the program ends as when the window
# is closed, with status 0, nothing on standard error, and no temporary files left.
start_program_in_viewer
xdotool windowclose "$window"
wait_for_exit
[ "$status" = 0 ] || fail "exit status $status after the window was destroyed: $(cat "$tmp/stderr")"
[ -s "$tmp/stderr" ] && fail "unexpected output on standard error after the window was destroyed: $(cat "$tmp/stderr")"
left=$(temporaries_left)
[ -z "$left" ] || fail "temporary files left after the window was destroyed: $left"

echo "PASS: window 640x480 (scale 3 reduced to fit, scales that are no scale not taken, 640x480 at least)," \
    "main screen, a held pick in the load picker, a quick click, execute, EXIT, quit request (also in the" \
    "viewer), the window destroyed by another client; screenshots in $build"
