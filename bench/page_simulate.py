#!/usr/bin/env python3
"""The time of one simulated zone-axis pattern in the web page (the program's core::SimulatePattern
and its JSON, through the page's pelorantis_simulate), in headless Chromium, beside nothing else:
the ten-fold axis A, the two-fold axis G and the in-plane axis along e0, of T2 and of T16, each called RUNS times after one call
that is left out (the page's code is compiled on its first calls). The medians are printed.

Usage: bench/page_simulate.py [build dir [page dir]]    (default build and <build>/web/page)
  RUNS=50"""
import os
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
from web_browser import Page, serve, start_browser  # noqa: E402

TIME = """
var request = arguments[0], runs = arguments[1];
var size = Module.lengthBytesUTF8(request) + 1, buffer = Module._malloc(size);
Module.stringToUTF8(request, buffer, size);
var answer = JSON.parse(Module.UTF8ToString(Module._pelorantis_simulate(buffer)));
var times = [];
for (var i = 0; i < runs; i++) {
  var started = performance.now();
  Module.UTF8ToString(Module._pelorantis_simulate(buffer));
  times.push(performance.now() - started);
}
Module._free(buffer);
times.sort(function(a, b) { return a - b; });
return {median: times[Math.floor(times.length / 2)], reflections: answer.reflections ? answer.reflections.length : -1,
        refusal: answer.refusal || ''};"""


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build"))
    page_dir = sys.argv[2] if len(sys.argv) > 2 else os.path.join(build, "web", "page")
    runs = int(os.environ.get("RUNS", "50"))
    with tempfile.TemporaryDirectory(prefix="pelorantis-bench-") as tmp:
        server = serve(page_dir)
        driver = start_browser(os.path.join(tmp, "profile"))
        try:
            page = Page(driver, "http://127.0.0.1:%d/index.html" % server.server_address[1])
            page.load()
            for phase in ("T2", "T16"):
                for name, axis in (("A, the ten-fold axis", [0, 0, 0, 0, 0, 1]), ("G", [-1, 1, 0, 0, 0, 0]),
                                   ("e0", [1, 0, 0, 0, 0, 0])):
                    request = '{"phase": "%s", "zoneAxis": %s}' % (phase, axis)
                    got = page.js(TIME, request, runs)
                    print("%s %s %s: %d reflections, median %.2f ms over %d calls %s" %
                          (phase, name, axis, got["reflections"], got["median"], runs, got["refusal"]))
        finally:
            driver.quit()
            server.shutdown()


if __name__ == "__main__":
    main()
