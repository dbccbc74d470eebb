#!/usr/bin/env bash
# The web page's canvas over a tour of the program, row for row the whole screen
# (tests/e2e/web_canvas_tour.py), the page built first when it is missing or out of date. Skipped
# (77) without emscripten, Chromium, chromedriver or Selenium for Debian's Python.
# Usage: web_canvas_tour.sh <build dir> <source dir>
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

"$src/scripts/build-web" "$build/web" >"$build/web_tour_build.log" 2>&1 || { cat "$build/web_tour_build.log"; exit 1; }
exec /usr/bin/python3 "$src/tests/e2e/web_canvas_tour.py" --page "$build/web/page" --out "$build"
