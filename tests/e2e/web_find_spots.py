#!/usr/bin/python3
"""The measure panel's "find spots" in headless Chromium: the program's own spot finder and frame fit
run in the page on the worked T8 pattern (tests/data/g_pattern_t8.png, a 16-bit PNG read at its own
depth) and give what the batch tool's --image gives for the same file.

- "find spots" finds the batch tool's spots, fits its frame (origin, ten-fold axis, layer spacing)
  and sets O and R where the frame puts them; the phase check is one line, and no warning shows;
- a click near V = (1/t, 6) snaps to its spot, whose psi and rho are the batch tool's, and ranks
  (1/t, 6) of T8 first; hovering spots shows each one's best (Q, P), the batch tool's --phase T8;
- O dragged off and let go fits the frame again from there and comes back to the beam; R dragged
  off leaves psi and rho to the three points and says so;
- the simulated G pattern laid over the image lies on the frame: its 00l row on the ten-fold axis at
  l layer spacings, and every reflection on a layer line;
- the tilt plan of a hypothesis run has a simulated pattern for each of its rows.
The view with the frame and the overlay is left beside the page's folder (web_find_spots.png).

Usage: web_find_spots.py --page DIR --batch PROGRAM --data DIR
Exits 77 when the browser or Selenium is missing.
"""
import json
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from web_browser import Page, check, check_console_clean, main_of, serve, start_browser  # noqa: E402
from web_measure import Panel, same  # noqa: E402

from selenium.webdriver.common.action_chains import ActionChains  # noqa: E402
from selenium.webdriver.common.actions.action_builder import ActionBuilder  # noqa: E402
from selenium.webdriver.common.by import By  # noqa: E402
from selenium.webdriver.support.ui import Select  # noqa: E402

PHASE, V_AT, V = "T8", (223, 468), ("1/t", 6)


def close(a, b, what, tolerance=1e-9):
    check(abs(a - b) <= tolerance * max(1.0, abs(a), abs(b)), "%s: the page's %r, the batch tool's %r" % (what, a, b))


def hover(panel, x, y):
    actions = ActionBuilder(panel.driver)
    cx, cy = panel.client(x, y)
    actions.pointer_action.move_to_location(int(round(cx)), int(round(cy)))
    actions.perform()
    return panel.page.js("return document.getElementById('spot-info').textContent")


def text(page, id):
    return page.js("return document.getElementById(arguments[0]).textContent", id)


def run(args, tmp):
    image = os.path.join(os.path.abspath(args.data), "g_pattern_t8.png")
    batch = json.loads(subprocess.run([args.batch, "--image", image, "--phase", PHASE, "--spot", "%d,%d" % V_AT,
                                       "--json", "-"], check=True, stdout=subprocess.PIPE).stdout)
    fit, spots = batch["fit"], batch["spots"]
    v_index = batch["ranking"]["spot"] - 1

    server = serve(args.page)
    driver = start_browser(os.path.join(tmp, "profile"), size="2400,1400")
    try:
        page = Page(driver, "http://127.0.0.1:%d/index.html" % server.server_address[1])
        page.load()
        page.js("document.getElementById('measure').open = true")
        panel = Panel(page)
        said = panel.open_file(image)
        check(said[0] == "g_pattern_t8.png: 512 x 512 pixels, PNG, grey, 16 bits. "
              "Click the transmitted beam, or \"find spots\".", "the panel says %r" % (said,))
        Select(driver.find_element(By.ID, "measure-phase")).select_by_visible_text(PHASE)
        driver.find_element(By.ID, "find-spots").click()
        page.wait_for("the frame", lambda: page.js("return MeasurePanel.frameShown"))

        # The spots and the frame: the batch tool's.
        found = json.loads(page.js("return JSON.stringify(MeasurePanel.found.answer)"))  # in its own order
        check(len(found["spots"]) == len(spots), "%d spots, the batch tool's %d" % (len(found["spots"]), len(spots)))
        # Each spot as the batch tool gives it; its best (Q, P) the page works out when it is hovered.
        same([dict(spot, best=None) for spot in found["spots"]], [dict(spot, best=None) for spot in spots], "spots")
        same(found["beam"], batch["beam"], "beam")
        same(found["fit"], fit, "fit")
        same(found["phaseCheck"], batch["phaseCheck"], "phaseCheck")
        origin, row = panel.marker("origin"), panel.marker("row")
        expected_row = fit["rowSpot"]
        close(origin["x"], fit["origin"][0], "O's x")
        close(origin["y"], fit["origin"][1], "O's y")
        close(row["x"], expected_row[0], "R's x")
        close(row["y"], expected_row[1], "R's y")
        check(text(page, "phase-check").startswith("Phase check: c/a 16.945 ± 0.001, T8 fits best, the phase chosen"),
              "the phase check says %r" % text(page, "phase-check"))
        check(page.js("return document.getElementById('frame-warning').hidden"),
              "a warning on the worked pattern: %r" % text(page, "frame-warning"))

        # V clicked a little off its spot: snapped, measured from the frame, ranked.
        panel.click(V_AT[0] + 1.5, V_AT[1] - 1.2)
        page.wait_for("the V marker", lambda: panel.marker("v") is not None)
        v = panel.marker("v")
        check(v["snapped"] and v["spot"] == v_index, "V went to %s, not to spot %d" % (v, v_index + 1))
        measured = panel.state("MeasurePanel.measurement")
        close(measured["psi"], spots[v_index]["psi"], "V's psi")
        close(measured["rho"], spots[v_index]["rho"], "V's rho")
        first = panel.state("MeasurePanel.ranking.ranking[0]")
        check((first["q"], first["p"]) == V, "the first hypothesis is (%s, %d)" % (first["q"], first["p"]))

        # Hovering spots: each one's best of T8 as the batch tool ranks it.
        for index in (v_index, 0, len(spots) // 2, len(spots) - 1):
            spot = spots[index]
            said = hover(panel, spot["x"], spot["y"])
            best = spot["best"]
            ending = "best of T8: (%s, %d)" % (best["q"], best["p"]) if best else "best of T8: off the frame"
            check(said.startswith("spot %d at " % (index + 1)) and said.endswith(ending),
                  "hovering spot %d says %r, not ending %r" % (index + 1, said, ending))

        # The simulated G pattern over the image, on the frame.
        overlay = page.js("return MeasurePanel.overlayPattern()")
        check(overlay.get("zoneAxis") == [-1, 1, 0, 0, 0, 0] and overlay["phase"] == PHASE and overlay["reflections"],
              "the overlay is %s" % {k: overlay.get(k) for k in ("zoneAxis", "phase", "error")})
        for r in overlay["reflections"]:
            layers = r["x"] * overlay["c"]
            check(abs(layers - round(layers)) < 1e-9 and abs(layers - r["indices"][5]) < 1e-9,
                  "reflection %s lies at %r layer spacings along the axis" % (r["indices"], layers))
        row_00l = [r for r in overlay["reflections"] if r["indices"][:5] == [0, 0, 0, 0, 0]]
        check(row_00l and all(abs(r["y"]) < 1e-12 for r in row_00l), "the 00l row is off the ten-fold axis")
        driver.save_screenshot(os.path.join(os.path.dirname(os.path.abspath(args.page)), "web_find_spots.png"))

        # O dragged off: the frame is fitted again from there and O comes back to the beam.
        panel.drag((origin["x"], origin["y"]), (origin["x"] + 4, origin["y"] - 3))
        page.wait_for("O to come back", lambda: panel.marker("origin")["spot"] == "frame")
        moved = panel.marker("origin")
        check(abs(moved["x"] - fit["origin"][0]) < 1e-6 and abs(moved["y"] - fit["origin"][1]) < 1e-6,
              "O dragged and let go came to rest at %.4f, %.4f" % (moved["x"], moved["y"]))
        # R dragged off: psi and rho from the three points, said in the frame's line.
        panel.drag((expected_row[0], expected_row[1]), (expected_row[0] + 2, expected_row[1] + 1))
        check(panel.state("MeasurePanel.rowByHand") and "R moved by hand" in text(page, "frame-line"),
              "R dragged off: %r" % text(page, "frame-line"))
        check("spot" not in panel.state("MeasurePanel.measurement"), "psi and rho still from the frame")
        driver.find_element(By.ID, "find-spots").click()
        check(not panel.state("MeasurePanel.rowByHand"), "find spots again leaves R by hand")

        # The plan of the first hypothesis: each row with the simulated pattern of its zone axis.
        page.js("document.querySelector('#ranking tbody tr button').click()")
        page.wait_for("the plan", lambda: page.js("return document.querySelectorAll('#plan tbody tr').length") > 0)
        pictures = page.js("""
            return Array.from(document.querySelectorAll('#plan tbody tr')).map(function(row) {
              var canvas = row.querySelector('canvas');
              if (!canvas) return null;
              var pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data, lit = 0;
              for (var i = 0; i < pixels.length; i += 4) if (pixels[i] + pixels[i + 1] + pixels[i + 2] > 300) lit++;
              return {lit: lit, title: canvas.title};
            });""")
        check(all(p and p["lit"] > 20 and p["title"].startswith("[") for p in pictures),
              "the plan's pictures: %s" % pictures)
        ActionChains(driver).move_to_element(driver.find_element(By.ID, "plan")).perform()
        driver.find_element(By.ID, "plan").screenshot(os.path.join(os.path.dirname(os.path.abspath(args.page)),
                                                                   "web_find_spots_plan.png"))
        check_console_clean(driver)
    finally:
        driver.quit()
        server.shutdown()


if __name__ == "__main__":
    sys.exit(main_of(run, ("--page", "--batch", "--data"),
                     "find spots in the page: the batch tool's spots, frame and phase check on the worked T8 "
                     "pattern, O and R set, V clicked ranked (1/t, 6) first, each spot's best on hover, O and R "
                     "dragged, the simulated G pattern on the frame, a pattern for each row of the plan"))
