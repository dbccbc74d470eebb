#!/usr/bin/env python3
"""The time of "find spots" in the web page: the spots of a 1024 x 1024 16-bit micrograph found and
the two-fold frame fitted by the program's code in the page, in headless Chromium.

The image is a synthetic two-fold pattern (tests/e2e/synthetic_pattern.py: T4, V = (t, 8), 1024 px
square, as a 16-bit TIFF), opened through the panel's file picker as a user would. Each run is a
press of "find spots": "find and fit" is the panel's own count (MeasurePanel.findMs) from the
samples copied into the program's memory to the answer read back as an object (FindSpots,
FitTwoFoldFrame, CheckPhase and the JSON of every spot); "with drawing" is the whole press, the
view redrawn with the spots, the layer lines and the simulated G pattern. The first press is shown
apart (the simulated pattern is worked out then; the page's code is compiled on its first calls).

Usage: bench/page_find_spots.py [build dir [page dir]]    (default build and <build>/web/page)
  RUNS=20   presses timed; the medians are printed
"""
import os
import statistics
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
import synthetic_pattern  # noqa: E402
from web_browser import Page, serve, start_browser  # noqa: E402

from selenium.webdriver.common.by import By  # noqa: E402

PRESS = """
var started = performance.now();
document.getElementById('find-spots').click();
var answer = MeasurePanel.found.answer;
return {whole: performance.now() - started, find: MeasurePanel.findMs, spots: answer.spots.length,
        fitted: !!answer.fit, message: document.getElementById('measure-message').textContent};"""


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build"))
    page_dir = sys.argv[2] if len(sys.argv) > 2 else os.path.join(build, "web", "page")
    runs = int(os.environ.get("RUNS", "20"))
    with tempfile.TemporaryDirectory(prefix="pelorantis-bench-") as tmp:
        image = os.path.join(tmp, "pattern1024.tif")
        synthetic_pattern.Pattern("T4", "t", 8, size=1024, spacing=30.0).tiff(image)
        server = serve(page_dir)
        driver = start_browser(os.path.join(tmp, "profile"))
        try:
            page = Page(driver, "http://127.0.0.1:%d/index.html" % server.server_address[1])
            page.load()
            page.js("document.getElementById('measure').open = true")
            driver.find_element(By.ID, "pattern-file").send_keys(image)
            page.wait_for("the image", lambda: page.js("return !!MeasurePanel.image && MeasurePanel.image.width"))
            print(page.js("return document.getElementById('measure-message').textContent"))
            first = page.js(PRESS)
            presses = [page.js(PRESS) for _ in range(runs)]
        finally:
            driver.quit()
            server.shutdown()
    print("%d spots, frame %s; %s" % (first["spots"], "fitted" if first["fitted"] else "refused", first["message"]))
    print("first press: find and fit %.1f ms, with drawing %.1f ms" % (first["find"], first["whole"]))
    finds = [p["find"] for p in presses]
    wholes = [p["whole"] for p in presses]
    print("over %d presses: find and fit median %.1f ms (%.1f..%.1f), with drawing median %.1f ms (largest %.1f)" %
          (runs, statistics.median(finds), min(finds), max(finds), statistics.median(wholes), max(wholes)))


if __name__ == "__main__":
    main()
