#!/usr/bin/env bash
# The instructions the window program executes from its start to its first frame on the screen,
# counted by valgrind's callgrind under Xvfb, for each locale given. The count is the same from one
# start to the next, unlike the times of bench/window_start.sh, so a small change shows.
#
# callgrind writes a dump each time the program has handed a frame to SDL (the software surface or
# the accelerated renderer, whichever the program uses); the first dump holds everything from the
# start of the process (dynamic loading included) to the end of that first frame.
#
# Usage: bench/window_first_frame_instructions.sh [build dir]     (default: build)
#   LOCALES="C.UTF-8 C"      values given to LANG (LC_ALL is unset)
#   RENDERERS="software"     values given to PELORANTIS_RENDERER
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
program="$build/pelorantis"
locales=${LOCALES:-C.UTF-8 C}
renderers=${RENDERERS:-software}

# shellcheck source=../tests/support/xvfb.sh
source "$root/tests/support/xvfb.sh"
require_tools "$program" Xvfb valgrind callgrind_annotate
make_scratch
start_xvfb -noreset

# The instructions to the first frame with LANG=$1 and renderer $2, on standard output.
count_once() {
    rm -rf "$tmp/work" "$tmp"/callgrind.*
    cp -r "$root/workdir" "$tmp/work"
    (cd "$tmp/work" && exec env -u LC_ALL LANG="$1" PELORANTIS_SCALE=1 PELORANTIS_RENDERER="$2" \
        valgrind --tool=callgrind --callgrind-out-file="$tmp/callgrind.%p" \
        --dump-after=SDL_UpdateWindowSurface --dump-after=SDL_UpdateWindowSurfaceRects \
        --dump-after=SDL_RenderPresent "$program" >/dev/null 2>"$tmp/valgrind.log") &
    app_pid=$!
    local first=""
    for _ in $(seq 1200); do
        first=$(find "$tmp" -maxdepth 1 -name 'callgrind.*.1' | head -n1)
        # The last line of a dump is its total: the file is complete.
        [ -n "$first" ] && grep -q '^totals:' "$first" && break
        first=""
        sleep 0.1
    done
    kill -TERM "$app_pid" 2>/dev/null || true
    wait "$app_pid" 2>/dev/null || true
    app_pid=""
    [ -n "$first" ] || {
        echo "no frame within two minutes:" >&2
        cat "$tmp/valgrind.log" >&2
        exit 1
    }
    awk '/^summary:/ { print $2 }' "$first"
}

printf '%-10s %-12s %16s\n' renderer LANG "to first frame"
for renderer in $renderers; do
    for locale in $locales; do
        count=$(count_once "$locale" "$renderer")
        printf '%-10s %-12s %16s\n' "$renderer" "$locale" "$(printf "%'d" "$count" 2>/dev/null || echo "$count")"
    done
done
