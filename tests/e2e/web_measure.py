#!/usr/bin/python3
"""The web page's measure panel in headless Chromium, driven as a user would with Selenium.

A synthetic two-fold pattern of (t, 8) of T4 (tests/e2e/synthetic_pattern.py), as an 8-bit PNG and as
a 16-bit TIFF: the panel opens each; three clicks a few pixels off the transmitted beam, the first
spot of the ten-fold row and V snap to within 0.5 px of the true centres; psi and rho lie within
their stated uncertainty of the truth; (t, 8) ranks first, and the ranking is the batch tool's
--measure JSON for the same psi, rho and uncertainties; a marker dragged away and let go snaps back;
"run" on the first hypothesis makes the program on the canvas write the report the batch tool
writes for (t, 8) of T4, byte for byte. A damaged image and a file that is no image give a message
in the panel, and the page goes on (the program still runs a request). G's reading and eta, typed,
go with the ranking's request and, cleared, leave it; two readings of (1/t, 27) of T14 that fit
more than one matching of trace rows make its tilt plan say which other rows they could be, and the
same reading taken from a named G does not.

Usage: web_measure.py --page DIR --batch PROGRAM --workdir DIR
Exits 77 when the browser or Selenium is missing.
"""
import json
import math
import os
import shutil
import statistics
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import synthetic_pattern  # noqa: E402
from web_browser import Page, check, main_of, serve, start_browser, undated  # noqa: E402

from selenium.webdriver.common.actions.action_builder import ActionBuilder  # noqa: E402
from selenium.webdriver.common.by import By  # noqa: E402
from selenium.webdriver.common.keys import Keys  # noqa: E402
from selenium.webdriver.support.ui import Select  # noqa: E402

PHASE, Q, P = "T4", "t", 8
NAMES = ("origin", "row", "v")


class Panel:
    def __init__(self, page):
        self.page = page
        self.driver = page.driver

    def state(self, expression):
        return self.page.js("return " + expression)

    def open_file(self, path, expect_image=True):
        before = self.state("MeasurePanel.image")
        self.driver.find_element(By.ID, "pattern-file").send_keys(path)
        name = os.path.basename(path)
        if expect_image:
            self.page.wait_for("the panel to open " + name,
                               lambda: self.state("MeasurePanel.name") == name and
                               self.state("!document.getElementById('measure-view').hidden"))
        else:
            self.page.wait_for("the panel to say what is wrong with " + name,
                               lambda: self.state("document.getElementById('measure-message').className") ==
                               "problem")
            check(self.state("MeasurePanel.image") == before, "a file that did not open replaced the image")

    def client(self, x, y):
        return self.page.js("return MeasurePanel.imageToClient(arguments[0], arguments[1])", x, y)

    def click(self, x, y):
        actions = ActionBuilder(self.driver)
        cx, cy = self.client(x, y)
        actions.pointer_action.move_to_location(int(round(cx)), int(round(cy))).pointer_down().pointer_up()
        actions.perform()

    def drag(self, start, end):
        actions = ActionBuilder(self.driver)
        sx, sy = self.client(*start)
        ex, ey = self.client(*end)
        pointer = actions.pointer_action
        pointer.move_to_location(int(round(sx)), int(round(sy))).pointer_down()
        for step in range(1, 6):
            pointer.move_to_location(int(round(sx + (ex - sx) * step / 5)), int(round(sy + (ey - sy) * step / 5)))
        pointer.pointer_up()
        actions.perform()

    def marker(self, name):
        return self.state("MeasurePanel.markers['%s']" % name)


def batch_ranking(args, tmp, psi, rho, sigma_angle, sigma_ratio):
    out = os.path.join(tmp, "ranking.json")
    subprocess.run([args.batch, "--phase", PHASE, "--measure", "psi=%r,rho=%r" % (psi, rho),
                    "--sigma", "%r,%r" % (sigma_angle, sigma_ratio), "--json", out],
                   cwd=os.path.join(tmp, "batch"), check=True, stdout=subprocess.DEVNULL)
    with open(out) as f:
        return json.load(f)


def same(a, b, where="ranking"):
    """Equal trees; numbers within 1e-9 relative (the page's maths library is not the system's)."""
    if isinstance(a, dict) and isinstance(b, dict):
        check(list(a) == list(b), "%s: keys %s, the batch tool's %s" % (where, list(a), list(b)))
        for key in a:
            same(a[key], b[key], where + "." + key)
    elif isinstance(a, list) and isinstance(b, list):
        check(len(a) == len(b), "%s: %d items, the batch tool's %d" % (where, len(a), len(b)))
        for i, (x, y) in enumerate(zip(a, b)):
            same(x, y, "%s[%d]" % (where, i))
    elif isinstance(a, float) or isinstance(b, float):
        check(isinstance(a, (int, float)) and isinstance(b, (int, float)) and
              abs(a - b) <= 1e-9 * max(1.0, abs(a), abs(b)), "%s: %r, the batch tool's %r" % (where, a, b))
    else:
        check(a == b, "%s: %r, the batch tool's %r" % (where, a, b))


def measure(args, tmp, panel, path, pattern, native_report):
    page = panel.page
    panel.open_file(path)
    truth = {"origin": pattern.origin, "row": pattern.row_spot, "v": pattern.v_spot}
    # Three clicks a few pixels off the centres, in the panel's order.
    offsets = {"origin": (2.4, -1.7), "row": (-1.8, 2.2), "v": (2.6, 1.9)}
    for name in NAMES:
        x, y = truth[name]
        panel.click(x + offsets[name][0], y + offsets[name][1])
        page.wait_for("the marker of " + name, lambda: panel.marker(name) is not None)
    for name in NAMES:
        m = panel.marker(name)
        error = ((m["x"] - truth[name][0]) ** 2 + (m["y"] - truth[name][1]) ** 2) ** 0.5
        check(m["snapped"] and error <= 0.5, "%s: the %s marker is %.3f px from the spot's centre" %
              (os.path.basename(path), name, error))

    measured = panel.state("MeasurePanel.measurement")
    check(measured is not None, "no psi and rho after three clicks")
    check(abs(measured["psi"] - pattern.psi) <= measured["sigmaPsi"],
          "psi %.4f ± %.4f, the truth %.4f" % (measured["psi"], measured["sigmaPsi"], pattern.psi))
    check(abs(measured["rho"] - pattern.rho) <= measured["sigmaRho"],
          "rho %.4f ± %.4f, the truth %.4f" % (measured["rho"], measured["sigmaRho"], pattern.rho))

    ranking = json.loads(panel.state("MeasurePanel.answer"))
    first = ranking["ranking"][0]
    check((first["q"], first["p"]) == (Q, P), "the first hypothesis is (%s, %d)" % (first["q"], first["p"]))
    request = panel.state("MeasurePanel.request")
    same(ranking, batch_ranking(args, tmp, request["psi"], request["rho"], request["sigmaAngle"],
                                request["sigmaRatio"]))
    rows = page.js("return Array.from(document.querySelectorAll('#ranking tbody tr')).map("
                   "function(r) { return [r.cells[1].textContent, r.cells[2].textContent]; });")
    check(rows[0] == [Q, str(P)] and len(rows) == 10, "the panel's table lists %s" % rows)

    # A marker dragged off its spot and let go snaps back to the centre.
    v = panel.marker("v")
    panel.drag((v["x"], v["y"]), (v["x"] + 3, v["y"] - 2))
    page.wait_for("the V marker to snap back", lambda: panel.marker("v")["snapped"])
    moved = panel.marker("v")
    check(abs(moved["x"] - pattern.v_spot[0]) <= 0.5 and abs(moved["y"] - pattern.v_spot[1]) <= 0.5,
          "the dragged V marker came to rest at %.3f, %.3f" % (moved["x"], moved["y"]))

    # "run" on the first hypothesis: the program on the canvas runs (t, 8) of T4 alone.
    frames = page.frames()
    page.js("document.querySelector('#ranking tbody tr button').click()")
    page.wait_quiet(frames)
    page.wait_for("the program to write the report",
                  lambda: page.read_file("OUTPUT", "pelor.dat") == native_report, timeout=20)
    plan = page.js("return document.querySelectorAll('#plan tbody tr').length")
    check(plan == 5, "the tilt plan shows %d rows" % plan)
    return panel.state("MeasurePanel.updateMs")


def holder_readings(panel):
    page, driver = panel.page, panel.driver

    def field(name):
        return driver.find_element(By.ID, name)

    def retype(name, text):
        field(name).send_keys(Keys.CONTROL + "a", Keys.BACKSPACE)
        if text:
            field(name).send_keys(text)

    def request():
        return panel.state("MeasurePanel.request")

    def ambiguity():
        return page.js("var line = document.getElementById('plan-ambiguity');"
                       "return line.hidden ? null : line.textContent")

    # psi 74.8 and rho 27.97 of (1/t, 27) of T14 from markers put in place (the clicks are tested
    # above); V may lie off the image. The uncertainties as typed (0.5 degrees, 2 %), not the
    # markers' own.
    if field("sigma-snap").is_selected():
        field("sigma-snap").click()
    spacing, psi, rho = 20.0, math.radians(74.8), 27.97
    page.js("MeasurePanel.markers = arguments[0]",
            {"origin": {"x": 100, "y": 100, "snapped": False},
             "row": {"x": 100 + spacing, "y": 100, "snapped": False},
             "v": {"x": 100 + rho * spacing * math.sin(psi), "y": 100 + rho * spacing * math.cos(psi),
                   "snapped": False}})
    Select(field("measure-phase")).select_by_visible_text("T14")
    measured = panel.state("MeasurePanel.measurement")
    check(measured and abs(measured["psi"] - 74.8) < 1e-6 and abs(measured["rho"] - 27.97) < 1e-6,
          "the markers measure %s" % measured)
    check((request()["sigmaAngle"], request()["sigmaRatio"]) == (0.5, 0.02),
          "the request's sigmas: %s" % request())
    for reading in ("0, 0", "-17.7, -4.95"):
        field("tilt-reading").send_keys(reading + Keys.ENTER)
    check(request()["tilts"] == [[0, 0], [-17.7, -4.95]] and "g" not in request() and "eta" not in request(),
          "the request without G: %s" % request())
    first = panel.state("MeasurePanel.ranking.ranking[0]")
    check((first["q"], first["p"]) == ("1/t", 27),
          "T14's first hypothesis is (%s, %d)" % (first["q"], first["p"]))
    frames = page.frames()
    page.js("document.querySelector('#ranking tbody tr button').click()")
    page.wait_quiet(frames)
    line = ambiguity()
    check(line is not None and line.startswith("Rows could also be ") and "0, 1" in line and
          line.endswith(": add a reading or name G."), "the ambiguous plan says %r" % line)

    # G typed: half typed it names nothing; then the first reading, G's own, goes.
    retype("g-reading", "0,")
    check("g" not in request() and "invalid" in field("g-reading").get_attribute("class"),
          "a half-typed G: %s" % request())
    field("g-reading").send_keys(" 0")
    page.js("document.querySelector('#tilt-list button').click()")
    check(request()["g"] == [0, 0] and request()["tilts"] == [[-17.7, -4.95]],
          "the request with G: %s" % request())
    check(json.loads(panel.state("MeasurePanel.answer"))["measurement"]["g"] == {"tx": 0, "ty": 0},
          "the ranking does not name G")
    check(panel.state("MeasurePanel.planned") == {"q": "1/t", "p": 27} and
          not panel.state("document.getElementById('plan').hidden"), "the plan of (1/t, 27) is gone")
    check(ambiguity() is None, "the plan from G still says %r" % ambiguity())

    retype("eta", "30")
    check(request()["eta"] == 30, "the request with eta: %s" % request())
    retype("eta", "")
    retype("g-reading", "")
    check("eta" not in request() and "g" not in request(), "the request with both cleared: %s" % request())


def run(args, tmp):
    batch = os.path.join(tmp, "batch")
    shutil.copytree(args.workdir, batch)
    subprocess.run([args.batch, "--phase", PHASE, "--vector", "%s,%d" % (Q, P)], cwd=batch, check=True,
                   stdout=subprocess.DEVNULL)
    with open(os.path.join(batch, "OUTPUT", "pelor.dat"), "rb") as f:
        native_report = f.read()
    with open(os.path.join(batch, "PS", "pelor.ps"), "rb") as f:
        native_page = f.read()

    pattern = synthetic_pattern.Pattern(PHASE, Q, P)
    png, tif = os.path.join(tmp, "pattern.png"), os.path.join(tmp, "pattern16.tif")
    pattern.png(png)
    pattern.tiff(tif)
    damaged, text = os.path.join(tmp, "damaged.png"), os.path.join(tmp, "notes.tif")
    with open(png, "rb") as f:
        good = f.read()
    with open(damaged, "wb") as f:
        f.write(good[:300] + bytes(range(256)) * 4)
    with open(text, "wb") as f:
        f.write(b"II*\x00 these are notes, not an image\r\n")

    server = serve(args.page)
    driver = start_browser(os.path.join(tmp, "profile"), size="2400,1400")
    try:
        page = Page(driver, "http://127.0.0.1:%d/index.html" % server.server_address[1])
        page.load()
        page.js("document.getElementById('measure').open = true")
        panel = Panel(page)
        times = measure(args, tmp, panel, png, pattern, native_report)
        check(undated(page.read_file("PS", "pelor.ps")) == undated(native_page),
              "the PostScript page differs from the batch tool's")
        times += measure(args, tmp, panel, tif, pattern, native_report)
        kind = page.js("return MeasurePanel.image.kind")
        check(kind == "TIFF, grey, 16 bits", "the TIFF was read as " + kind)

        for path in (damaged, text):
            panel.open_file(path, expect_image=False)
        # The page goes on: the program still takes a request and runs it.
        page.js("Module.host.request(1, 2, 3)")
        page.wait_for("the program to run the request after the refusals",
                      lambda: page.read_file("OUTPUT", "pelor.dat") != native_report)
        holder_readings(panel)
        errors = [entry["message"] for entry in driver.get_log("browser") if entry["level"] == "SEVERE"]
        check(not errors, "errors on the browser's console: %s" % errors)
        print("marker move to ranking shown: median %.2f ms, largest %.2f ms over %d updates" %
              (statistics.median(times), max(times), len(times)))
    finally:
        driver.quit()
        server.shutdown()


if __name__ == "__main__":
    sys.exit(main_of(run, ("--page", "--batch", "--workdir"),
                     "the measure panel: a PNG and a 16-bit TIFF opened, clicks snapped, psi and rho, the ranking "
                     "as the batch tool's, a marker dragged back, the run on the canvas, a damaged file and a wrong one, "
                     "G and eta, an ambiguous plan"))
