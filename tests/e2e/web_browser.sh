#!/usr/bin/env bash
# The web page in headless Chromium (tests/e2e/web_browser.py, web_measure.py and
# web_find_spots.py say what they check), built first when it is missing or out of date. Skipped
# (77) without emscripten, Chromium, chromedriver or Selenium for Debian's Python.
# Usage: web_browser.sh <build dir> <source dir>
set -euo pipefail

build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)

for tool in chromium chromedriver emcmake; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is missing"
        exit 77
    fi
done
if ! /usr/bin/python3 -c 'import selenium' 2>/dev/null; then
    echo "SKIP: Selenium for /usr/bin/python3 (python3-selenium) is missing"
    exit 77
fi
for program in pelorantis-batch web_reference_screens; do
    if [ ! -x "$build/$program" ]; then
        echo "SKIP: $build/$program was not built"
        exit 77
    fi
done

# Normally the build has made the page already and this does nothing.
"$src/scripts/build-web" "$build/web" >"$build/web_build.log" 2>&1 || { cat "$build/web_build.log"; exit 1; }

/usr/bin/python3 "$src/tests/e2e/web_browser.py" --page "$build/web/page" \
    --batch "$build/pelorantis-batch" --reference "$build/web_reference_screens" \
    --workdir "$src/workdir" --out "$build"
# The measure panel beside the program.
/usr/bin/python3 "$src/tests/e2e/web_measure.py" --page "$build/web/page" \
    --batch "$build/pelorantis-batch" --workdir "$src/workdir"
# Its spots and frame found by the program's code, against the batch tool's.
exec /usr/bin/python3 "$src/tests/e2e/web_find_spots.py" --page "$build/web/page" \
    --batch "$build/pelorantis-batch" --data "$src/tests/data"
