# Sourced by the window tests in tests/e2e.
# make_scratch makes the test's scratch folder $tmp, gone at the end with the program (app_pid) and
# Xvfb (xvfb_pid) it started (with KEEP_TMP set, a copy stays in /tmp/<test>_keep); fail ends the
# test. start_xvfb starts Xvfb on a free display (it writes the number there when it is ready), sets
# xvfb_pid and exports DISPLAY; its arguments go to Xvfb. The benchmarks of the window use them too.
fail() {
    echo "FAIL: $*"
    exit 1
}

make_scratch() {
    tmp=$(mktemp -d)
    xvfb_pid=""
    app_pid=""
    trap cleanup_scratch EXIT
}

cleanup_scratch() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    [ -n "${KEEP_TMP:-}" ] && cp -r "$tmp" "/tmp/$(basename "$0" .sh)_keep"
    rm -rf "$tmp"
}

start_xvfb() {
    Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp "$@" 5>"$tmp/display" 2>"$tmp/xvfb.log" &
    xvfb_pid=$!
    for _ in $(seq 100); do
        [ -s "$tmp/display" ] && break
        sleep 0.1
    done
    [ -s "$tmp/display" ] || fail "Xvfb did not start: $(cat "$tmp/xvfb.log")"
    export DISPLAY=":$(head -n1 "$tmp/display")"
}

# Ends the test as skipped (77) unless every tool named is on the PATH and the program was built.
# Usage: require_tools PROGRAM TOOL...
require_tools() {
    local program=$1 tool
    shift
    for tool in "$@"; do
        command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing"; exit 77; }
    done
    [ -x "$program" ] || { echo "SKIP: $program was not built"; exit 77; }
}

# Waits for the program's window (titled PELORANTIS 1.0) and sets window, origin_x and origin_y, its
# place on the screen.
find_window() {
    window=$(timeout 20 xdotool search --sync --onlyvisible --name '^PELORANTIS 1\.0$' | head -n1) ||
        fail "no window titled PELORANTIS 1.0 appeared"
    local geometry
    geometry=$(xwininfo -id "$window")
    origin_x=$(awk '/Absolute upper-left X:/ {print $4}' <<<"$geometry")
    origin_y=$(awk '/Absolute upper-left Y:/ {print $4}' <<<"$geometry")
}

# A fresh copy of workdir/ in $tmp/work, for the program to start in. Needs $src, the source tree.
fresh_work() {
    rm -rf "$tmp/work"
    cp -r "$src/workdir" "$tmp/work"
}

# Starts $program in $tmp/work at scale 1, under env with the arguments given (-u NAME to unset,
# then NAME=VALUE to set or change), its output in $tmp/stdout and $tmp/stderr; sets app_pid and
# waits for its window (find_window).
start_window() {
    (cd "$tmp/work" && PELORANTIS_SCALE=1 exec env "$@" "$program" >"$tmp/stdout" 2>"$tmp/stderr") &
    app_pid=$!
    find_window
}
