# Sourced by the page's tests in tests/e2e, after build and src are set. require_page_tools ends the
# test as skipped (77) without emscripten, Chromium, chromedriver or Selenium for Debian's Python;
# build_page builds the page into <build>/web when it is missing or out of date (normally the build
# has made it already and this does nothing), its log in <build>/<name>.log, shown on a failure.
require_page_tools() {
    local tool
    for tool in chromium chromedriver emcmake; do
        command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing"; exit 77; }
    done
    if ! /usr/bin/python3 -c 'import selenium' 2>/dev/null; then
        echo "SKIP: Selenium for /usr/bin/python3 (python3-selenium) is missing"
        exit 77
    fi
}

build_page() {
    "$src/scripts/build-web" "$build/web" >"$build/$1.log" 2>&1 || { cat "$build/$1.log"; exit 1; }
}
