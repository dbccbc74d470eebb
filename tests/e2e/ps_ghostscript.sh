#!/usr/bin/env bash
# The PostScript pages of a one-vector and a nine-vector run render without error in Ghostscript,
# and the rendered pages show the triangle's edges where the plot puts them.
# Arguments: <build dir> <source dir>.
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)

if ! command -v gs >/dev/null || ! command -v convert >/dev/null; then
    echo "SKIP: Ghostscript or ImageMagick is missing"
    exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$source/workdir/." "$work/"
cd "$work"

fail() {
    echo "ps_ghostscript: $*" >&2
    exit 1
}

printf '%s\r\n' \
    'T2,T4,T6,T8,T10,T12,T14,T16 [1-8]: 1' \
    'number of vectors NV      [nv<10]: 9' \
    'Q P components nv times          :   1  1  2  1  3  1  4  1  1  2  2  2  3  2  4  2  1  3' \
    'data output file name            : nine.dat' \
    'PostScript output  file          : nine.ps' \
    'axial ratio c/a                  :  4.236' >INPUT/nine.inp

"$build/pelorantis-batch" pelor.inp nine.inp >batch.log 2>&1 || fail "pelorantis-batch failed: $(cat batch.log)"
[ -s PS/pelor.ps ] || fail "no PS/pelor.ps"
[ -s PS/nine.ps ] || fail "no PS/nine.ps"

# The colour of one pixel of a rendered page, as ImageMagick names it (#RRGGBB).
pixel() {
    convert "$1" -format "%[hex:u.p{$2,$3}]" info:
}

# True when one of the pixels of a small square around (x, y) is black: a line 0.1 wide is one
# pixel, and where exactly it falls depends on the rasteriser.
black_near() {
    local png=$1 x=$2 y=$3 dx dy
    for dy in -1 0 1; do
        for dx in -1 0 1; do
            case $(pixel "$png" $((x + dx)) $((y + dy))) in
                000000 | 000000FF) return 0 ;;
            esac
        done
    done
    return 1
}

for page in PS/pelor.ps PS/nine.ps; do
    png=${page%.ps}.png
    # The page is 598 x 840 points; rendered at 72 dpi one point is one pixel.
    if ! gs -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r72 -g598x840 -sOutputFile="$png" "$page" >gs.log 2>&1; then
        fail "gs failed on $page: $(cat gs.log)"
    fi
    if grep -q "Error" gs.log; then fail "gs reported an error on $page: $(cat gs.log)"; fi
    [ "$(identify -format '%wx%h' "$png")" = 598x840 ] || fail "$png is not 598x840"

    # Plot space starts at page point (50, 200); the pixel row of page height y is 840 - y.
    black_near "$png" $((50 + 242)) $((840 - 200)) || fail "$page: no edge A-H at page (292, 200)"
    black_near "$png" $((50 + 230)) $((840 - 350)) || fail "$page: no edge A-G at page (280, 350)"
    black_near "$png" $((50 + 484)) $((840 - 200)) || fail "$page: no corner H at page (534, 200)"
    black_near "$png" 50 $((840 - 200)) || fail "$page: no marker of axis A at page (50, 200)"
    [ "$(pixel "$png" 300 300)" = FFFFFF ] || fail "$page: the page is not white away from the plot"
done
echo "ps_ghostscript: pages render; sizes: $(wc -c <PS/pelor.ps) bytes (1 vector), $(wc -c <PS/nine.ps) bytes (9 vectors)"
