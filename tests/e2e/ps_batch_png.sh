#!/usr/bin/env bash
# pelorantis-batch --png writes the screen of the last run: the pattern in the drawing area.
# Arguments: <build dir> <source dir>.
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)

if ! command -v convert >/dev/null; then
    echo "SKIP: ImageMagick is missing"
    exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$source/workdir/." "$work/"
cd "$work"

fail() {
    echo "ps_batch_png: $*" >&2
    exit 1
}

pixel() {
    convert "$1" -format "%[hex:u.p{$2,$3}]" info:
}

"$build/pelorantis-batch" --png screen.png >batch.log 2>&1 || fail "pelorantis-batch failed: $(cat batch.log)"
grep -q "wrote screen.png" batch.log || fail "the picture is not listed: $(cat batch.log)"
[ "$(identify -format '%wx%h' screen.png)" = 640x480 ] || fail "screen.png is not 640x480"
[ "$(pixel screen.png 500 400)" = 000000 ] || fail "no edge A-H at (500, 400)"
[ "$(pixel screen.png 130 400)" = 000000 ] || fail "no marker of axis A at (130, 400)"
[ "$(pixel screen.png 300 200)" = AAAAAA ] || fail "the drawing area is not light grey at (300, 200)"

status=0
"$build/pelorantis-batch" --png "$work/no/such/dir/screen.png" >batch.log 2>&1 || status=$?
[ "$status" = 1 ] || fail "an unwritable picture gave status $status: $(cat batch.log)"
status=0
"$build/pelorantis-batch" --png >batch.log 2>&1 || status=$?
[ "$status" = 2 ] || fail "--png without a name gave status $status"
echo "ps_batch_png: screen picture written"
