#!/usr/bin/env bash
# The web page's canvas over a tour of the program, row for row the whole screen
# (tests/e2e/web_canvas_tour.py), the page built first when it is missing or out of date. Skipped
# (77) without emscripten, Chromium, chromedriver or Selenium for Debian's Python.
# Usage: web_canvas_tour.sh <build dir> <source dir>
set -euo pipefail

build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)

# shellcheck source=../support/web_page.sh
source "$src/tests/support/web_page.sh"
require_page_tools

build_page web_tour_build
exec /usr/bin/python3 "$src/tests/e2e/web_canvas_tour.py" --page "$build/web/page" --out "$build"
