#!/usr/bin/env bash
# Typing into the real window under Xvfb, as xdotool types on the server's keyboard, under a UTF-8
# locale (where the input method's Compose table would be largest): the c/a field and the name of
# "save *.inp" (the parameter file written holds both), and in the report viewer the page number of
# "Goto Page ..." and an edited line, with Backspace, saved into the report.
# Usage: window_typing.sh <build dir> <source dir>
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
rm -f "$tmp/work/OUTPUT/"*.dat
start_window -u LC_ALL LANG=C.UTF-8
sleep 2 # the title's pause and the fade

to() { xdotool mousemove --sync $((origin_x + $1)) $((origin_y + $2)); }
click() { to "$1" "$2" && xdotool click 1 && sleep 0.5; }
# Types the text into the window, a key at a time as a hand types, then waits for it to be drawn.
typed() {
    xdotool type --window "$window" --delay 40 "$1"
    sleep 0.3
}
enter() {
    xdotool key --window "$window" Return
    sleep 0.5
}
# Waits up to 5 s for the file to exist.
wait_for() {
    for _ in $(seq 50); do
        [ -e "$1" ] && return 0
        sleep 0.1
    done
    fail "$2"
}

# c/a, then the parameters saved under a typed name: the file holds the typed c/a, and the run's
# files are named after it.
click 55 212
typed "5.5"
enter
click 55 145
typed "TYPED"
enter
saved=$(find "$tmp/work/INPUT" -maxdepth 1 -iname 'typed*' | head -n1)
[ -n "$saved" ] || fail "save *.inp with the name typed: INPUT holds $(ls "$tmp/work/INPUT" | tr '\n' ' ')"
grep -q '^axial ratio c/a *: *5\.5' "$saved" ||
    fail "the c/a typed (5.5) is not in $(basename "$saved"): $(tr -d '\r' <"$saved" | tail -n1)"

# A run for the viewer to show, then its second page and an edit of the page's first line.
report="$tmp/work/OUTPUT/TYPED.dat"
click 55 460
wait_for "$report" "execute wrote no report"
sleep 1
line35=$(sed -n 35p "$report" | tr -d '\r')
click 55 105
click 415 427
typed "2"
enter
click 100 60
typed "Xy"
xdotool key --window "$window" BackSpace
typed "z!"
enter
click 530 450
sleep 1
edited=$(sed -n 35p "$report" | tr -d '\r')
[ "$edited" = "${line35}Xz!" ] ||
    fail "Goto Page 2 and an edit of its first line: line 35 is \"$edited\", expected \"${line35}Xz!\""
click 545 425

echo "PASS: the c/a field, the name of save *.inp, Goto Page and a line edited in the viewer, typed"
