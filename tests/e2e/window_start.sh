#!/usr/bin/env bash
# The start of the real window under Xvfb: the title screen is on the screen for the whole of its
# 400 ms pause before the program goes on, and the main screen then shown is, pixel for pixel, the
# picture the headless backend draws at the start (web_reference_screens' "start").
# Usage: window_start.sh <build dir> <source dir>
set -euo pipefail

build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)

if ! command -v Xvfb >/dev/null || ! command -v xdotool >/dev/null || ! command -v xwininfo >/dev/null ||
    ! command -v import >/dev/null; then
    echo "SKIP: Xvfb, xdotool, xwininfo or ImageMagick is missing"
    exit 77
fi
for program in pelorantis web_reference_screens; do
    if [ ! -x "$build/$program" ]; then
        echo "SKIP: $build/$program was not built"
        exit 77
    fi
done

# shellcheck source=../support/xvfb.sh
source "$src/tests/support/xvfb.sh"
make_scratch
start_xvfb

mkdir "$tmp/reference"
cp -r "$src/workdir" "$tmp/reference/work"
(cd "$tmp/reference/work" && "$build/web_reference_screens" "$tmp/reference") ||
    fail "web_reference_screens failed"

cp -r "$src/workdir" "$tmp/work"
(cd "$tmp/work" && PELORANTIS_TRACE_START=1 PELORANTIS_SCALE=1 exec "$build/pelorantis" 2>"$tmp/trace") &
app_pid=$!
for _ in $(seq 200); do
    grep -q '^pelorantis-start main-screen ' "$tmp/trace" && break
    sleep 0.05
done

# The seconds from the first frame (the title, on the screen) to the complete main screen, which the
# program draws only after the title's pause.
shown_for=$(awk '$1 == "pelorantis-start" { at[$2] = $3 }
    END { if ("first-frame" in at && "main-screen" in at) printf "%.3f", at["main-screen"] - at["first-frame"] }' \
    "$tmp/trace")
[ -n "$shown_for" ] || fail "no first frame and main screen in the start trace: $(cat "$tmp/trace")"
awk -v s="$shown_for" 'BEGIN { exit !(s >= 0.4) }' ||
    fail "the main screen followed the title's first frame after ${shown_for} s, less than its 400 ms pause"

window=$(xdotool search --name '^PELORANTIS 1\.0$' | head -n1)
[ -n "$window" ] || fail "no window titled PELORANTIS 1.0"
geometry=$(xwininfo -id "$window")
x=$(awk '/Absolute upper-left X:/ {print $4}' <<<"$geometry")
y=$(awk '/Absolute upper-left Y:/ {print $4}' <<<"$geometry")
import -window root "$tmp/shot.png"
convert "$tmp/shot.png" -crop "640x480+$x+$y" +repage -depth 8 "rgb:$tmp/window.rgb"
cmp -s "$tmp/window.rgb" "$tmp/reference/start.rgb" || {
    cp "$tmp/shot.png" "$build/window_start_shot.png"
    fail "the window's main screen differs from the headless one (screenshot in $build/window_start_shot.png)"
}

echo "PASS: the title stayed ${shown_for} s before the main screen, which matches the headless picture"
