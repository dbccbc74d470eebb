#!/usr/bin/python3
"""The page puts on its canvas only the rows that changed since the last frame. Over a tour of the
program (pointer moves small and large, execute, the steppers, the readout, the help, the figures,
the title and clock screens, the measure screen, typed values) the canvas must still be,
pixel for pixel, what a frame of every row would show: after each step it is compared with the whole
screen composed afresh from the program's framebuffer and pointer (pelorantis_whole_screen).

Usage: web_canvas_tour.py --page DIR --out DIR
Exits 77 when the browser or Selenium is missing.
"""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from web_browser import Failure, Page, main_of, serve, start_browser  # noqa: E402

from selenium.webdriver.common.actions.action_builder import ActionBuilder  # noqa: E402
from selenium.webdriver.common.actions.mouse_button import MouseButton  # noqa: E402
from selenium.webdriver.common.keys import Keys  # noqa: E402

# The canvas and the whole screen, read in one go while the program waits; the rows that differ.
COMPARE = """
var got = Module.canvas.getContext('2d').getImageData(0, 0, 640, 480).data;
var at = Module._pelorantis_whole_screen(), want = HEAPU8.subarray(at, at + 640 * 480 * 4);
var rows = [], first = null;
for (var y = 0; y < 480; y++) {
  for (var i = y * 2560; i < (y + 1) * 2560; i++) {
    if (got[i] !== want[i]) {
      rows.push(y);
      if (first === null) first = [(i >> 2) % 640, y, Array.from(got.subarray(i & ~3, (i & ~3) + 3)),
                                   Array.from(want.subarray(i & ~3, (i & ~3) + 3))];
      break;
    }
  }
}
return [rows, first];
"""


def move(page, x, y):
    frames = page.frames()
    actions = ActionBuilder(page.driver)
    actions.pointer_action.move_to_location(*page.place(x, y))
    actions.perform()
    page.wait_quiet(frames)


def right_click(page, x, y):
    frames = page.frames()
    actions = ActionBuilder(page.driver)
    actions.pointer_action.move_to_location(*page.place(x, y))
    actions.pointer_action.pointer_down(MouseButton.RIGHT).pointer_up(MouseButton.RIGHT)
    actions.perform()
    page.wait_quiet(frames)


# (what the step does, how); every step changes the picture, so that it ends with a frame.
TOUR = [
    ("the pointer onto the title screen", lambda p: move(p, 300, 200)),
    ("the pointer a few pixels on", lambda p: move(p, 305, 203)),
    ("the pointer to the top edge", lambda p: move(p, 320, 0)),
    ("the pointer to the bottom right corner", lambda p: move(p, 639, 479)),
    ("a click on the title screen", lambda p: p.click(300, 300)),
    ("execute", lambda p: p.click(55, 460)),
    ("V1's Q", lambda p: p.click(37, 272)),
    ("V1's P", lambda p: p.click(72, 272)),
    ("a quick click on V2's Q", lambda p: p.quick_click(37, 292)),
    ("the phase", lambda p: p.click(55, 193)),
    ("execute again", lambda p: p.click(55, 460)),
    ("monochrome on", lambda p: p.click(100, 257)),
    ("execute in monochrome", lambda p: p.click(55, 460)),
    ("monochrome off", lambda p: p.click(101, 256)),
    ("the readout", lambda p: right_click(p, 400, 300)),
    ("a spot in the readout", lambda p: p.click(590, 102)),
    ("the readout ended", lambda p: right_click(p, 402, 302)),
    ("the help", lambda p: p.click(55, 55)),
    ("the help's next page", lambda p: p.click(265, 422)),
    ("the help's page before", lambda p: p.click(95, 422)),
    ("the help closed", lambda p: p.click(545, 420)),
    ("Fig.1", lambda p: p.click(145, 8)),
    ("a click on Fig.1", lambda p: p.click(300, 300)),
    ("Fig.2", lambda p: p.click(490, 8)),
    ("a click on Fig.2", lambda p: p.click(302, 302)),
    ("nVect", lambda p: p.click(55, 233)),
    ("nVect typed", lambda p: p.type("3" + Keys.ENTER)),
    ("execute with three vectors", lambda p: p.click(55, 460)),
    ("the clock", lambda p: p.click(55, 75)),
    ("a click beside the clock", lambda p: p.click(306, 400)),
    ("the measure screen", lambda p: p.type("m")),
    ("the measure screen closed", lambda p: p.type(Keys.ESCAPE)),
    ("the title screen again", lambda p: p.click(50, 8)),
]


def compare(page, step, out_dir):
    # A frame can be on its way (the clock ticks): a difference must outlast the next quiet spell.
    for attempt in range(3):
        rows, first = page.js(COMPARE)
        if not rows:
            return
        time.sleep(0.3)
        page.wait_quiet(page.frames() - 1)
    path = os.path.join(out_dir, "web_tour_failed.png")
    page.save_canvas_png(path)
    raise Failure("after %s, %d rows of the canvas differ from the whole screen (rows %s...), the first at "
                  "(%d, %d): %s, expected %s (the canvas is in %s)" %
                  (step, len(rows), rows[:8], first[0], first[1], first[2], first[3], path))


def run(args, tmp):
    server = serve(args.page)
    driver = start_browser(os.path.join(tmp, "profile"))
    try:
        page = Page(driver, "http://127.0.0.1:%d/index.html" % server.server_address[1])
        page.load()
        compare(page, "the start", args.out)
        for step, action in TOUR:
            action(page)
            compare(page, step, args.out)
        # The canvas took every row only once, at the start: the frames since put rows that changed.
        check_partial(page)
    finally:
        driver.quit()
        server.shutdown()


def check_partial(page):
    rows = page.js("return Module.host.rowsPut")
    if rows is not None and rows >= 480 * (page.frames() - 1):
        raise Failure("the frames put %d rows on the canvas: every row of every frame" % rows)


if __name__ == "__main__":
    sys.exit(main_of(run, ("--page", "--out"),
                     "the canvas over a tour of %d steps, each the whole screen pixel for pixel" % len(TOUR)))
