#!/usr/bin/env bash
# The web page in headless Chromium (tests/e2e/web_browser.py, web_measure.py and
# web_find_spots.py say what they check), built first when it is missing or out of date. Skipped
# (77) without emscripten, Chromium, chromedriver or Selenium for Debian's Python.
# Usage: web_browser.sh <build dir> <source dir>
set -euo pipefail

build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)

# shellcheck source=../support/web_page.sh
source "$src/tests/support/web_page.sh"
require_page_tools
for program in pelorantis-batch web_reference_screens; do
    if [ ! -x "$build/$program" ]; then
        echo "SKIP: $build/$program was not built"
        exit 77
    fi
done

build_page web_build

/usr/bin/python3 "$src/tests/e2e/web_browser.py" --page "$build/web/page" \
    --batch "$build/pelorantis-batch" --reference "$build/web_reference_screens" \
    --workdir "$src/workdir" --out "$build"
# The measure panel beside the program.
/usr/bin/python3 "$src/tests/e2e/web_measure.py" --page "$build/web/page" \
    --batch "$build/pelorantis-batch" --workdir "$src/workdir"
# Its spots and frame found by the program's code, against the batch tool's.
exec /usr/bin/python3 "$src/tests/e2e/web_find_spots.py" --page "$build/web/page" \
    --batch "$build/pelorantis-batch" --data "$src/tests/data"
