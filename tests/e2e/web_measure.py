#!/usr/bin/python3
"""The web page's measure panel in headless Chromium, driven as a user would with Selenium.

A synthetic two-fold pattern of (t, 8) of T4 (tests/e2e/synthetic_pattern.py), as an 8-bit PNG and as
a 16-bit TIFF: the panel opens each; three clicks a few pixels off the transmitted beam, the first
spot of the ten-fold row and V snap to the spots the program's code finds, within 0.5 px of the true
centres; psi and rho lie within
their stated uncertainty of the truth; (t, 8) ranks first, and the ranking is the batch tool's
--measure JSON for the same psi, rho and uncertainties; a marker dragged away and let go snaps back;
"run" on the first hypothesis makes the program on the canvas write the report the batch tool
writes for (t, 8) of T4, byte for byte. A TIFF whose next directory is itself opens within 2 s
(only its first image is read) and the page ranks afterwards; a JPEG the browser made opens; a PNG
whose header says 20000 x 20000 (whole, or over a few bytes of data), a cut TIFF, a 12-bit one, a
damaged PNG, a file that is no image, a TIFF whose data the decoder cannot read and a cut JPEG are
each refused in the panel's words (the decoder's own only as a detail); a decoding that runs past
its time limit is stopped; and the page goes on (the program still runs a request). G's reading
and eta, typed, go with the ranking's request and, cleared, leave it; two readings of (1/t, 27) of
T14 that fit more than one matching of trace rows make its tilt plan say which other rows they
could be, and the same reading taken from a named G does not. At 1366 x 768 and at 1920 x 1080 the
panel stands beside the screen, which stays in view after "run", and the message says where the
pattern is; the picture at 1366 x 768 is left beside the page's folder (web_measure_1366x768.png).

Usage: web_measure.py --page DIR --batch PROGRAM --workdir DIR
Exits 77 when the browser or Selenium is missing.
"""
import base64
import json
import math
import os
import shutil
import statistics
import struct
import subprocess
import sys
import time
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import synthetic_pattern  # noqa: E402
from web_browser import Page, check, check_console_clean, main_of, serve, start_browser, undated  # noqa: E402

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

    # Opens the file through the panel's file picker; returns the panel's message.
    def open_file(self, path, expect_image=True, timeout=20):
        self.page.js("window.imageBefore = MeasurePanel.image;"
                     "var line = document.getElementById('measure-message');"
                     "line.textContent = ''; line.className = '';")
        self.driver.find_element(By.ID, "pattern-file").send_keys(path)
        name = os.path.basename(path)
        if expect_image:
            self.page.wait_for("the panel to open " + name,
                               lambda: self.state("MeasurePanel.name") == name and
                               self.state("!document.getElementById('measure-view').hidden"), timeout)
        else:
            self.page.wait_for("the panel to say what is wrong with " + name,
                               lambda: self.state("document.getElementById('measure-message').className") ==
                               "problem", timeout)
            check(self.state("MeasurePanel.image === window.imageBefore"),
                  "a file that did not open replaced the image")
        return self.message()

    # The panel's message: its own words, and the decoder's detail ('' when there is none).
    def message(self):
        return self.page.js("var line = document.getElementById('measure-message'),"
                            "    detail = line.querySelector('.detail');"
                            "return [line.firstChild ? line.firstChild.textContent : '',"
                            "        detail ? detail.textContent : ''];")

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


def tiff(width=64, height=64, bits=8, next_directory=0, compression=1, data=None):
    """A little-endian TIFF of one grey strip: the header, its directory, then the pixels.
    next_directory "itself": the directory names itself as the next one."""
    if data is None:
        data = bytes((3 * x + 5 * y) % 256 for y in range(height) for x in range(width))
    entries = [(256, 4, width), (257, 4, height), (258, 3, bits), (259, 3, compression), (262, 3, 1),
               (273, 4, 8 + 2 + 12 * 9 + 4), (277, 3, 1), (278, 4, height), (279, 4, len(data))]
    out = bytearray(b"II*\x00" + struct.pack("<I", 8) + struct.pack("<H", len(entries)))
    for tag, kind, value in entries:
        out += struct.pack("<HHIHH", tag, kind, 1, value, 0) if kind == 3 else struct.pack("<HHII", tag, kind, 1, value)
    out += struct.pack("<I", 8 if next_directory == "itself" else next_directory)
    return bytes(out) + data


def png_of_zeros(width, height):
    """A whole grey PNG, every pixel 0: a few hundred kilobytes for 20000 x 20000."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    packer, row, parts = zlib.compressobj(9), bytes(width + 1), []
    for _ in range(height):
        parts.append(packer.compress(row))
    parts.append(packer.flush())
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 0, 0, 0, 0)) +
            chunk(b"IDAT", b"".join(parts)) + chunk(b"IEND", b""))


def refusals(panel, tmp, good_png):
    """Files the panel does not open, each with its reason in the panel's words and the decoder's
    words, where there are any, only as the detail."""
    whole = tiff()
    cases = [  # name, bytes, the panel's words, the start of the detail
        ("huge.png", png_of_zeros(20000, 20000),
         "too large (20000 × 20000 pixels; up to 67108864 pixels, as 8192 × 8192)", ""),
        # The size is read before anything else: this one's data is a few bytes of nothing.
        ("says-huge.png", png_of_zeros(20000, 20000)[:33] + png_of_zeros(4, 4)[33:],
         "too large (20000 × 20000 pixels; up to 67108864 pixels, as 8192 × 8192)", ""),
        ("cut.tif", whole[:len(whole) - 1000], "damaged: the file ends inside the image", ""),
        ("twelve.tif", tiff(bits=12, data=bytes(64 * 64 * 2)), "12-bit samples are not read; 8, 16 and 32-bit are", ""),
        ("damaged.png", good_png[:300] + bytes(range(256)) * 4, "damaged: the file ends inside the image", ""),
        ("notes.tif", b"II*\x00 these are notes, not an image\r\n", "damaged: the file ends inside its header", ""),
        ("notes.txt", b"these are notes, not an image\r\n", "not an image the panel opens (PNG, JPEG or TIFF)", ""),
        ("garbled.tif", tiff(compression=8, data=bytes(range(7, 250))), "damaged: the TIFF's image data does not decode",
         " (the TIFF decoder: "),
    ]
    for name, data, words, detail in cases:
        path = os.path.join(tmp, name)
        with open(path, "wb") as f:
            f.write(data)
        said = panel.open_file(path, expect_image=False)
        check(said[0] == name + ": " + words and said[1].startswith(detail) and bool(said[1]) == bool(detail),
              "%s: the panel says %r" % (name, said))


def endless_tiff(panel, tmp):
    """A TIFF whose next directory is itself: its first image opens within 2 s, and the page ranks."""
    path = os.path.join(tmp, "endless.tif")
    with open(path, "wb") as f:
        f.write(tiff(next_directory="itself"))
    start = time.monotonic()
    said = panel.open_file(path, timeout=10)
    elapsed = time.monotonic() - start
    check(elapsed < 2 and said[0] == "endless.tif: 64 x 64 pixels, TIFF, grey, 8 bits. Click the transmitted beam, or \"find spots\".",
          "a TIFF whose next directory is itself: %r after %.2f s" % (said, elapsed))
    panel.page.js("MeasurePanel.markers = {origin: {x: 10, y: 10, snapped: false}, row: {x: 14, y: 10, snapped: false},"
                  "                        v: {x: 30, y: 52, snapped: false}};"
                  "document.getElementById('sigma-angle').dispatchEvent(new Event('input'));")
    ranking = panel.state("MeasurePanel.ranking")
    check(ranking and len(ranking["ranking"]) > 0, "no ranking after the TIFF whose next directory is itself")


def browser_jpeg(panel, tmp):
    """A JPEG from the browser's own encoder opens; cut short, it is refused as such."""
    encoded = panel.driver.execute_async_script("""
        var done = arguments[arguments.length - 1], canvas = document.createElement('canvas');
        canvas.width = 300;
        canvas.height = 200;
        var context = canvas.getContext('2d');
        context.fillStyle = '#222';
        context.fillRect(0, 0, 300, 200);
        context.fillStyle = '#fff';
        context.beginPath();
        context.arc(150, 100, 6, 0, 7);
        context.fill();
        canvas.toBlob(function(blob) {
          blob.arrayBuffer().then(function(buffer) {
            var bytes = new Uint8Array(buffer), text = '';
            for (var i = 0; i < bytes.length; i++) text += String.fromCharCode(bytes[i]);
            done(btoa(text));
          });
        }, 'image/jpeg', 0.9);""")
    made = base64.b64decode(encoded)
    cases = [  # name, bytes, the panel's words, whether it opens
        ("made.jpg", made, "300 x 200 pixels, image/jpeg, 8 bits. Click the transmitted beam, or \"find spots\".", True),
        ("cut.jpg", made[:len(made) - 200], "damaged: the file ends inside the image", False),
    ]
    for name, data, words, opens in cases:
        path = os.path.join(tmp, name)
        with open(path, "wb") as f:
            f.write(data)
        said = panel.open_file(path, expect_image=opens)
        check(said == [name + ": " + words, ""], "%s: the panel says %r" % (name, said))


def time_limit(panel, tmp):
    """A decoding that runs past the time limit is stopped, and the page goes on: the limit cut to
    0.1 s, a TIFF of 8192 x 8192 16-bit samples, Deflate-compressed, takes longer than that."""
    path = os.path.join(tmp, "slow.tif")
    with open(path, "wb") as f:
        f.write(tiff(8192, 8192, bits=16, compression=8, data=zlib.compress(bytes(8192 * 8192 * 2), 1)))
    panel.page.js("PatternImage.TimeLimitMs = 100")
    try:
        said = panel.open_file(path, expect_image=False)
    finally:
        panel.page.js("PatternImage.TimeLimitMs = 30000")
    check(said == ["slow.tif: not read: decoding took longer than 0.1 s, and was stopped", ""],
          "a decoding past the time limit: %r" % (said,))


def layouts(args, panel, png):
    """At 1366 x 768 and 1920 x 1080: the panel beside the screen; after "run", pressed where it is,
    the whole screen in view and the message saying where the pattern is."""
    page, driver = panel.page, panel.driver
    for width, height in ((1366, 768), (1920, 1080)):
        driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                               {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": False})
        page.load()
        page.js("document.getElementById('measure').open = true")
        panel.open_file(png)
        page.js("MeasurePanel.markers = arguments[0];"
                "document.getElementById('sigma-angle').dispatchEvent(new Event('input'));",
                {"origin": {"x": 256, "y": 256, "snapped": False}, "row": {"x": 277.7, "y": 256, "snapped": False},
                 "v": {"x": 300, "y": 420, "snapped": False}})
        frames = page.frames()
        button = driver.find_element(By.CSS_SELECTOR, "#ranking tbody tr button")
        button.click()  # scrolled into view as a user would, within the panel
        page.wait_quiet(frames)
        where = page.js("""
            var box = function(id) { var r = document.getElementById(id).getBoundingClientRect();
                                     return [r.left, r.top, r.right, r.bottom]; };
            return {screen: box('screen'), panel: box('measure'), view: [innerWidth, innerHeight],
                    message: document.getElementById('measure-message').textContent};""")
        screen, own = where["screen"], where["panel"]
        size = "%dx%d" % (width, height)
        check(where["view"] == [width, height], "%s: the window is %s" % (size, where["view"]))
        check(screen[0] >= 0 and screen[1] >= 0 and screen[2] <= width and screen[3] <= height,
              "%s: after run the screen is at %s, not wholly in view" % (size, screen))
        check(own[0] >= screen[2], "%s: the panel (%s) is not beside the screen (%s)" % (size, own, screen))
        check("the pattern on the screen to the left" in where["message"],
              "%s: after run the panel says %r" % (size, where["message"]))
        if width == 1366:
            driver.save_screenshot(os.path.join(os.path.dirname(os.path.abspath(args.page)),
                                                "web_measure_1366x768.png"))
    driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})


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
    with open(png, "rb") as f:
        good = f.read()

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

        refusals(panel, tmp, good)
        browser_jpeg(panel, tmp)
        time_limit(panel, tmp)
        endless_tiff(panel, tmp)
        # The page goes on: the program still takes a request and runs it.
        page.js("Module.host.request(1, 2, 3)")
        page.wait_for("the program to run the request after the refusals",
                      lambda: page.read_file("OUTPUT", "pelor.dat") != native_report)
        holder_readings(panel)
        check_console_clean(driver)
        layouts(args, panel, png)
        print("marker move to ranking shown: median %.2f ms, largest %.2f ms over %d updates" %
              (statistics.median(times), max(times), len(times)))
    finally:
        driver.quit()
        server.shutdown()


if __name__ == "__main__":
    sys.exit(main_of(run, ("--page", "--batch", "--workdir"),
                     "the measure panel: a PNG and a 16-bit TIFF opened, clicks snapped, psi and rho, the ranking "
                     "as the batch tool's, a marker dragged back, the run on the canvas, refusals in the panel's words, "
                     "a TIFF whose next directory is itself, G and eta, an ambiguous plan, the screen in view at "
                     "1366 x 768 and 1920 x 1080"))
