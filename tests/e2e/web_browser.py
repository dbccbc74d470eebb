#!/usr/bin/python3
"""The web page in headless Chromium, driven as a user would with Selenium.

Compared with the native program: the start screen, the screen after "execute" with the start
parameters and after a quick click on V1's Q box equal, pixel for pixel, those of the headless
backend (web_reference_screens); the report, the reference table and the page written in the
browser equal the batch tool's byte for byte (the page's time stamp aside). The page's file panel
lists what the program wrote (SYSTEM too), its links give the files, "download all" gives them as
one zip, an uploaded .inp lands in INPUT, an upload under a name the program refuses (a control
character, NUL, non-ASCII, too long, hidden, not NAME.inp) is refused with the reason and adds
nothing, an upload that would replace a file of INPUT (the stock pelor.inp, or one whose name differs
only in case) replaces it only once confirmed, the server of ./run --web gives the precompressed files, a file saved
with "save *.inp" is still there after the page is reloaded, files renamed over others read as
written while the page's file system lets the replaced ones go, and EXIT ends the program, with no
error on the browser's console.

Usage: web_browser.py --page DIR --batch PROGRAM --reference PROGRAM --workdir DIR --out DIR
Exits 77 when the browser or Selenium is missing.
"""
import argparse
import base64
import gzip
import importlib.machinery
import importlib.util
import io
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.request
import zipfile

SKIP = 77
WIDTH, HEIGHT = 640, 480

try:
    from selenium import webdriver
    from selenium.common.exceptions import WebDriverException
    from selenium.webdriver.chrome.options import Options
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.actions.action_builder import ActionBuilder
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
    from selenium.webdriver.support import expected_conditions
    from selenium.webdriver.support.ui import WebDriverWait
except ImportError:
    print("SKIP: Selenium for Python is missing")
    sys.exit(SKIP)


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


# Nothing went wrong on the way: no error on the browser's console (the program's error reports go
# there too).
def check_console_clean(driver):
    errors = [entry["message"] for entry in driver.get_log("browser") if entry["level"] == "SEVERE"]
    check(not errors, "errors on the browser's console: %s" % errors)


# The page is served as ./run --web serves it: scripts/serve-web, precompressed copies included.
_loader = importlib.machinery.SourceFileLoader(
    "serve_web", os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "serve-web"))
serve_web = importlib.util.module_from_spec(importlib.util.spec_from_loader("serve_web", _loader))
_loader.exec_module(serve_web)
serve = serve_web.serve


def check_compressed(server, page_dir):
    """The server gives the precompressed copies to a browser that takes them, the file to one that does not."""
    with open(os.path.join(page_dir, "pelorantis.wasm"), "rb") as f:
        wasm = f.read()
    url = "http://127.0.0.1:%d/pelorantis.wasm" % server.server_address[1]
    for accepted, encoding in (("gzip, deflate, br", "br"), ("gzip", "gzip"), ("identity", None)):
        with urllib.request.urlopen(urllib.request.Request(url, headers={"Accept-Encoding": accepted})) as reply:
            body = reply.read()
            check(reply.headers.get("Content-Type") == "application/wasm",
                  "the wasm comes as %s" % reply.headers.get("Content-Type"))
            check(reply.headers.get("Content-Encoding") == encoding,
                  "to %r the wasm comes with Content-Encoding %s" % (accepted, reply.headers.get("Content-Encoding")))
            if encoding == "gzip":
                body = gzip.decompress(body)
            if encoding != "br":
                check(body == wasm, "to %r the wasm comes changed" % accepted)


def start_browser(profile, size="1920,1200"):
    options = Options()
    options.binary_location = shutil.which("chromium")
    # The machine has no network: nothing may try to reach one.
    for argument in ("--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update", "--disable-sync",
                     "--window-size=" + size, "--force-device-scale-factor=1",
                     "--user-data-dir=" + profile):
        options.add_argument(argument)
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    return webdriver.Chrome(service=Service(shutil.which("chromedriver")), options=options)


class Page:
    def __init__(self, driver, url):
        self.driver = driver
        self.url = url

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def load(self):
        self.driver.get(self.url)
        self.wait_quiet(0)

    def frames(self):
        return self.js("return window.Module && Module.host ? Module.host.frames : 0")

    def wait_for(self, what, condition, timeout=20):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            if condition():
                return
            time.sleep(0.05)
        raise Failure("timed out waiting for " + what)

    # Waits until the program has presented a frame after `frames` and then waited for input
    # through ten polls (about 0.2 s) without drawing anything new.
    def wait_quiet(self, frames):
        self.wait_for("the program to draw and wait for input",
                      lambda: self.js("return window.Module && Module.host && Module.host.frames > "
                                      "arguments[0] && Module.host.pollsSincePresent >= 10", frames))

    # Canvas pixel (x, y) as page coordinates: the middle of the screen pixel, whatever the scale.
    def place(self, x, y):
        box = self.js("var r = Module.canvas.getBoundingClientRect();"
                      "return [r.left, r.top, r.width / arguments[0]];", WIDTH)
        return int(box[0] + (x + 0.5) * box[2]), int(box[1] + (y + 0.5) * box[2])

    # A click as the mouse makes it: moved there, pressed, released; then the program's answer, unless
    # the click ends it.
    def click(self, x, y, ends=False):
        frames = self.frames()
        actions = ActionBuilder(self.driver)
        actions.pointer_action.move_to_location(*self.place(x, y)).pointer_down().pointer_up()
        actions.perform()
        if ends:
            self.wait_for("the program to end", lambda: self.js("return Module.host.finished"))
        else:
            self.wait_quiet(frames)

    # Press and release dispatched together, so that both reach the program between two polls.
    def quick_click(self, x, y):
        frames = self.frames()
        self.js("""
            var c = Module.canvas, r = c.getBoundingClientRect(), s = r.width / 640;
            var o = {clientX: r.left + (arguments[0] + 0.5) * s, clientY: r.top + (arguments[1] + 0.5) * s,
                     button: 0, buttons: 1, bubbles: true, cancelable: true, view: window};
            c.dispatchEvent(new MouseEvent('mousedown', o));
            o.buttons = 0;
            c.dispatchEvent(new MouseEvent('mouseup', o));""", x, y)
        self.wait_quiet(frames)

    def type(self, text):
        frames = self.frames()
        ActionChains(self.driver).send_keys(text).perform()
        self.wait_quiet(frames)

    def canvas_rgb(self):
        encoded = self.js("""
            var d = Module.canvas.getContext('2d').getImageData(0, 0, 640, 480).data;
            var rgb = new Uint8Array(640 * 480 * 3);
            for (var i = 0, j = 0; i < d.length; i += 4) { rgb[j++] = d[i]; rgb[j++] = d[i + 1]; rgb[j++] = d[i + 2]; }
            var s = '';
            for (var k = 0; k < rgb.length; k += 0x8000) s += String.fromCharCode.apply(null, rgb.subarray(k, k + 0x8000));
            return btoa(s);""")
        return base64.b64decode(encoded)

    def save_canvas_png(self, path):
        data = self.js("return Module.canvas.toDataURL('image/png').split(',')[1]")
        with open(path, "wb") as out:
            out.write(base64.b64decode(data))

    def read_file(self, directory, name):
        encoded = self.js("""
            var b = Module.host.read(arguments[0], arguments[1]), s = '';
            for (var k = 0; k < b.length; k += 0x8000) s += String.fromCharCode.apply(null, b.subarray(k, k + 0x8000));
            return btoa(s);""", directory, name)
        return base64.b64decode(encoded)

    def listed(self, directory):
        return self.js("return Array.from(document.querySelectorAll("
                       "'#files section[data-dir=\"' + arguments[0] + '\"] li[data-name]'))"
                       ".map(function(li) { return li.dataset.name; });", directory)

    def download(self, directory, name):
        encoded = self.driver.execute_async_script("""
            var done = arguments[arguments.length - 1];
            var li = document.querySelector('#files section[data-dir="' + arguments[0] + '"] li[data-name="' +
                                            arguments[1] + '"]');
            if (!li) { done(null); return; }
            // Activated as from the keyboard, which gives the link its file; the download itself
            // is left to the fetch.
            var link = li.querySelector('a');
            link.addEventListener('click', function(event) { event.preventDefault(); }, {once: true});
            link.click();
            fetch(link.href).then(function(r) { return r.arrayBuffer(); }).then(function(b) {
              var u = new Uint8Array(b), s = '';
              for (var k = 0; k < u.length; k += 0x8000) s += String.fromCharCode.apply(null, u.subarray(k, k + 0x8000));
              done(btoa(s));
            });""", directory, name)
        return None if encoded is None else base64.b64decode(encoded)

    # The zip that "download all" hands to the browser, caught on its way to the download.
    def download_all(self):
        encoded = self.driver.execute_async_script("""
            var done = arguments[arguments.length - 1], click = HTMLAnchorElement.prototype.click;
            HTMLAnchorElement.prototype.click = function() {
              HTMLAnchorElement.prototype.click = click;
              var name = this.download;
              fetch(this.href).then(function(r) { return r.arrayBuffer(); }).then(function(b) {
                var u = new Uint8Array(b), s = '';
                for (var k = 0; k < u.length; k += 0x8000) s += String.fromCharCode.apply(null, u.subarray(k, k + 0x8000));
                done(name === 'pelorantis-files.zip' ? btoa(s) : null);
              });
            };
            document.getElementById('download-all').click();""")
        check(encoded is not None, "download all did not give pelorantis-files.zip")
        return base64.b64decode(encoded)

    # The files are kept once the last write to IndexedDB covers every change.
    def wait_kept(self):
        self.wait_for("the files to be kept in the browser",
                      lambda: self.js("var h = Module.host; return h.storage === 'saved' && "
                                      "h.storedSignature === h.signature();"))


def compare_screens(page, name, expected, out_dir):
    got = page.canvas_rgb()
    page.save_canvas_png(os.path.join(out_dir, "web_" + name + ".png"))
    check(len(got) == len(expected), "%s: %d bytes of canvas, expected %d" % (name, len(got), len(expected)))
    wrong = [i // 3 for i in range(0, len(got), 3) if got[i:i + 3] != expected[i:i + 3]]
    if wrong:
        first = wrong[0]
        x, y = first % WIDTH, first // WIDTH
        raise Failure("%s: %d pixels differ from the native screen, the first at (%d, %d): %s, expected %s "
                      "(the page's picture is in %s)" %
                      (name, len(wrong), x, y, got[3 * first:3 * first + 3].hex(),
                       expected[3 * first:3 * first + 3].hex(), os.path.join(out_dir, "web_" + name + ".png")))


def upload(page, name, data, answer=None):
    """`data` uploaded as a file called `name` through the file panel's picker (given it by a
    DataTransfer: a picker given a path cannot name a file with a newline or a NUL). `answer`: True
    or False to the question whether to replace a file; None, no question expected. Returns the
    panel's answer."""
    page.js("document.getElementById('upload-result').textContent = '';"
            "var input = document.getElementById('upload'), given = new DataTransfer(), s = atob(arguments[1]);"
            "var bytes = new Uint8Array(s.length);"
            "for (var i = 0; i < s.length; i++) bytes[i] = s.charCodeAt(i);"
            "given.items.add(new File([bytes], arguments[0]));"
            "input.files = given.files;"
            "input.dispatchEvent(new Event('change'));", name, base64.b64encode(data).decode())
    if answer is not None:
        question = WebDriverWait(page.driver, 10).until(expected_conditions.alert_is_present())
        asked = question.text
        question.accept() if answer else question.dismiss()
    page.wait_for("the upload's answer", lambda: page.js("return document.getElementById('upload-result').textContent"))
    said = page.js("return document.getElementById('upload-result').textContent")
    return (asked, said) if answer is not None else said


# Files written whole and renamed over their targets, as a run writes its page and report, through
# the page's file system. The storage of a replaced file serves a later one: for each case (size of
# the file replaced, size of the new one, whether the new one takes the old one's storage), the new
# file reads back as written, and a byte written past its end leaves zeros before it. A replaced file still
# open reads on as it was, whatever is written after it; and a replaced file is let go (the file
# system's table of names holds the target once).
REPLACEMENTS = ((5000, 4000, True),       # the storage of a larger file
                (100000, 60000, True),    # larger, within twice the new file's size
                (4000, 100000, False),    # too small: new storage
                (200000, 60000, False))   # more than twice as large: new storage


def replaced_files(page):
    problems = page.js("""
        var dir = '/replaced', problems = [], k = 0, host = Module.host;
        FS.mkdir(dir);
        var bytes = function(size, seed) {
          var b = new Uint8Array(size);
          for (var i = 0; i < size; i++) b[i] = ((i * 7 + seed) & 255) || 1;
          return b;
        };
        var same = function(a, b) {
          if (a.length !== b.length) return false;
          for (var i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
          return true;
        };
        var whole = function(size, seed) {
          var temporary = dir + '/.part' + (++k), data = bytes(size, seed);
          var stream = FS.open(temporary, 'w');
          var at = Module._malloc(size);
          HEAPU8.set(data, at);
          FS.write(stream, HEAP8, at, size, 0);  // from the program's memory, as its writes come
          Module._free(at);
          FS.close(stream);
          FS.rename(temporary, dir + '/target');
          return data;
        };
        arguments[0].forEach(function(c, n) {
          var name = c[0] + ' then ' + c[1] + ' bytes: ';
          host.spare.length = 0;
          whole(c[0], 3 * n);
          var storage = FS.lookupPath(dir + '/target').node.contents.buffer;
          whole(1, 3 * n + 1);  // lets the first go
          var data = whole(c[1], 3 * n + 2);
          var took = FS.lookupPath(dir + '/target').node.contents.buffer === storage;
          if (took !== c[2])
            problems.push(name + (c[2] ? 'the new file took new storage' : "the new file took the old one's storage"));
          if (!same(FS.readFile(dir + '/target'), data)) problems.push(name + 'the new file reads otherwise');
          // A byte written past the end, within the old file's size: the gap reads as zeros.
          var stream = FS.open(dir + '/target', 'r+');
          FS.write(stream, new Uint8Array([9]), 0, 1, c[1] + 500);
          FS.close(stream);
          var grown = FS.readFile(dir + '/target');
          if (grown.length !== c[1] + 501 || grown[c[1] + 500] !== 9 ||
              !grown.subarray(c[1], c[1] + 500).every(function(b) { return b === 0; }))
            problems.push(name + 'written past its end, the gap holds other bytes than zeros');
        });
        var held = FS.open(dir + '/target', 'r'), size = FS.stat(dir + '/target').size, before = FS.readFile(dir + '/target');
        whole(40000, 7);
        whole(40000, 8);  // where the held file's storage would serve
        var after = new Uint8Array(size);
        try {
          FS.read(held, after, 0, size, 0);
        } catch (e) {
          after = null;
        }
        FS.close(held);
        if (!after || !same(after, before)) problems.push('a replaced file still open reads otherwise');
        var node = FS.lookupPath(dir).node, kept = 0;
        for (var x = FS.nameTable[FS.hashName(node.id, 'target')]; x; x = x.name_next) {
          if (x.name === 'target' && x.parent === node) kept++;
        }
        if (kept !== 1) problems.push('the table of names holds the target ' + kept + ' times');
        FS.unlink(dir + '/target');
        FS.rmdir(dir);
        host.spare.length = 0;
        return problems;""", [list(r) for r in REPLACEMENTS])
    check(not problems, "files renamed over others: %s" % "; ".join(problems))


def uploads(page):
    """Names the program refuses are refused as it refuses them; a file of INPUT is replaced only
    when the question is answered yes."""
    listed = page.listed("INPUT")
    body = b"T2,T4,T6,T8,T10,T12,T14,T16 [1-8]: 2\r\n"
    cases = [  # name, the panel's answer
        ("a\nb.inp", '"a\\x0Ab.inp" holds a control character: not added.'),
        ("a\tb.inp", '"a\\x09b.inp" holds a control character: not added.'),
        ("\x1b[2J.inp", '"\\x1B[2J.inp" holds a control character: not added.'),
        ("a\x00b.inp", '"a\\x00b.inp" holds a control character: not added.'),
        ("r\u00e9seau.inp", '"r\\xC3\\xA9seau.inp" holds a character that is not plain ASCII: not added.'),
        ("p" * 250 + ".inp", '"%s.inp" is longer than 33 characters: not added.' % ("p" * 250)),
        ("p" * 300 + ".inp", '"%s.inp" is longer than 33 characters: not added.' % ("p" * 300)),
        ("p" * 30 + ".inp", '"%s.inp" is longer than 33 characters: not added.' % ("p" * 30)),
        (".hidden.inp", '".hidden.inp" starts with a dot (a hidden file): not added.'),
        ("notes.txt", '"notes.txt" is not a parameter file name (NAME.inp): not added.'),
        ("a*b.inp", '"a*b.inp" is not a parameter file name (NAME.inp): not added.'),
        ("p" * 29 + ".inp", "p" * 29 + ".inp is in INPUT."),  # the longest name the program takes
    ]
    for name, expected in cases:
        said = upload(page, name, body)
        check(said == expected, "an upload named %r: the panel says %r" % (name, said))
    longest = "p" * 29 + ".inp"
    page.wait_for("the upload to be listed", lambda: page.listed("INPUT") == sorted(listed + [longest]))

    # The stock pelor.inp: asked about, kept when the answer is no.
    stock = page.read_file("INPUT", "pelor.inp")
    asked, said = upload(page, "pelor.inp", body, answer=False)
    check(asked == "INPUT already holds pelor.inp. Replace it with the file uploaded?",
          "replacing pelor.inp asks %r" % asked)
    check(said == "pelor.inp was not added: INPUT keeps its pelor.inp." and page.read_file("INPUT", "pelor.inp") == stock,
          "pelor.inp after the answer no: %r" % said)
    # A name that differs in case only is the same file to the program: replaced when the answer is yes.
    asked, said = upload(page, longest.upper(), body + b"2", answer=True)
    check(asked == "INPUT already holds %s. Replace it with the file uploaded?" % longest and
          said == "%s replaces %s in INPUT." % (longest.upper(), longest), "a replacement: %r, %r" % (asked, said))
    page.wait_for("the replacement to be listed", lambda: page.listed("INPUT") == sorted(listed + [longest.upper()]))
    check(page.read_file("INPUT", longest.upper()) == body + b"2", "the replaced file is not the one uploaded")


def undated(page):
    return re.sub(rb"\(\d\d:\d\d/\d{1,2}\.\d{1,2}\.\d{4}\)", b"(time stamp)", page)


def run(args, tmp):
    # What the native programs make of the same start.
    reference = os.path.join(tmp, "reference")
    shutil.copytree(args.workdir, reference)
    subprocess.run([args.reference, reference], cwd=reference, check=True, stdout=subprocess.DEVNULL)
    screens = {}
    for name in ("start", "run", "cycled"):
        with open(os.path.join(reference, name + ".rgb"), "rb") as f:
            screens[name] = f.read()
    batch = os.path.join(tmp, "batch")
    shutil.copytree(args.workdir, batch)
    subprocess.run([args.batch], cwd=batch, check=True, stdout=subprocess.DEVNULL)

    def native(path):
        with open(os.path.join(batch, path), "rb") as f:
            return f.read()

    server = serve(args.page)
    check_compressed(server, args.page)
    driver = start_browser(os.path.join(tmp, "profile"))
    try:
        page = Page(driver, "http://127.0.0.1:%d/index.html" % server.server_address[1])
        page.load()

        # The canvas is 640x480 and shown at a whole scale, without smoothing.
        shown = page.js("var c = Module.canvas, r = c.getBoundingClientRect();"
                        "return [c.width, c.height, r.width, r.height, getComputedStyle(c).imageRendering];")
        check(shown[:2] == [WIDTH, HEIGHT], "the canvas is %dx%d" % tuple(shown[:2]))
        scale = shown[2] / WIDTH
        check(scale >= 2 and scale == int(scale) and shown[3] == HEIGHT * scale,
              "the canvas is shown at %gx%g, not at a whole scale of 640x480" % (shown[2], shown[3]))
        check(shown[4] == "pixelated", "the canvas is drawn with image-rendering " + shown[4])

        compare_screens(page, "start", screens["start"], args.out)
        check(page.listed("INPUT") == ["pelor.inp"], "INPUT lists %s" % page.listed("INPUT"))
        replaced_files(page)

        # execute with the start parameters: the screen, and the files, as natively.
        page.click(60, 460)
        compare_screens(page, "run", screens["run"], args.out)
        check(page.read_file("OUTPUT", "pelor.dat") == native("OUTPUT/pelor.dat"),
              "the report differs from the batch tool's")
        check(page.read_file("SYSTEM", "table1.dat") == native("SYSTEM/table1.dat"),
              "the reference table differs from the batch tool's")
        check(undated(page.read_file("PS", "pelor.ps")) == undated(native("PS/pelor.ps")),
              "the PostScript page differs from the batch tool's")
        page.wait_for("the panel to list the run's files",
                      lambda: "pelor.dat" in page.listed("OUTPUT") and "pelor.ps" in page.listed("PS"))
        check(page.download("OUTPUT", "pelor.dat") == native("OUTPUT/pelor.dat"),
              "the panel's link does not give the report")
        check(page.listed("SYSTEM") == ["pelor.hlp", "table1.dat"], "SYSTEM lists %s" % page.listed("SYSTEM"))
        check(page.download("SYSTEM", "table1.dat") == native("SYSTEM/table1.dat"),
              "the panel's link does not give the reference table")
        # "download all": one zip of the panel's folders, each file as the program left it.
        with zipfile.ZipFile(io.BytesIO(page.download_all())) as archive:
            names = sorted(name for name in archive.namelist() if not name.endswith("/"))  # folders aside
            expected = sorted("%s/%s" % (d, n) for d in ("INPUT", "OUTPUT", "PS", "SYSTEM") for n in page.listed(d))
            check(names == expected, "the zip holds %s, the panel lists %s" % (names, expected))
            for name in names:
                check(archive.read(name) == page.read_file(*name.split("/")), name + " differs in the zip")

        # A press and release within one frame on V1's Q box steps Q once, as natively.
        page.quick_click(37, 272)
        compare_screens(page, "cycled", screens["cycled"], args.out)

        # An uploaded parameter file lands in INPUT.
        uploaded = os.path.join(tmp, "upload", "nine.inp")
        os.makedirs(os.path.dirname(uploaded))
        nine = (b"T2,T4,T6,T8,T10,T12,T14,T16 [1-8]: 2\r\nnumber of vectors NV      [nv<10]: 9\r\n"
                b"Q P components nv times          :   1  1  2  1  3  1  4  1  1  2  2  2  3  2  4  2  1  3\r\n"
                b"data output file name            : nine.dat\r\nPostScript output  file          : nine.ps\r\n"
                b"axial ratio c/a                  :  8.472\r\n")
        with open(uploaded, "wb") as f:
            f.write(nine)
        driver.find_element(By.ID, "upload").send_keys(uploaded)
        page.wait_for("the upload to be listed", lambda: "nine.inp" in page.listed("INPUT"))
        check(page.read_file("INPUT", "nine.inp") == nine, "the uploaded file was changed on the way")
        uploads(page)

        # save *.inp under a typed name (the field takes capitals), then the page is reloaded.
        page.click(60, 145)
        page.type("webtest" + Keys.ENTER)
        page.wait_for("the saved file to be listed", lambda: "WEBTEST.inp" in page.listed("INPUT"))
        saved = page.read_file("INPUT", "WEBTEST.inp")
        check(b"Q P components nv times          :   2  1\r\n" in saved and b": WEBTEST.dat\r\n" in saved,
              "the saved parameter file is not the cycled state: %r" % saved)
        page.wait_kept()
        page.load()
        compare_screens(page, "reloaded", screens["start"], args.out)
        for directory, name in (("INPUT", "WEBTEST.inp"), ("INPUT", "nine.inp"), ("OUTPUT", "pelor.dat")):
            check(name in page.listed(directory), "%s\\%s is gone after a reload" % (directory, name))
        check(page.read_file("INPUT", "WEBTEST.inp") == saved, "WEBTEST.inp changed across the reload")
        check(page.read_file("OUTPUT", "pelor.dat") == native("OUTPUT/pelor.dat"),
              "the report changed across the reload")

        # EXIT: the picture fades, the program ends with status 0 and the page says so.
        page.click(580, 8, ends=True)
        status = page.js("var s = document.getElementById('status'); return [s.textContent, s.className];")
        check(status == ["The program has ended. Reload the page to start it again.", ""],
              "after EXIT the page says %r" % status[0])
        check_console_clean(driver)

        # An error stop ends the program as in the window: its report, and its code as the status.
        # The help keeps the screen it covers in TMP; with those files gone, Quit cannot put it back.
        page.load()
        page.click(60, 55)
        page.js("var d = Module.host.root + '/TMP';"
                "FS.readdir(d).forEach(function(n) { if (n[0] != '.') FS.unlink(d + '/' + n); });")
        page.click(545, 420, ends=True)
        status = page.js("return document.getElementById('status').textContent;")
        check(status == "pelorantis: runtime error 44: cannot open TMP\\hlp_1: No such file or directory\n"
                        "The program has ended (status 44). Reload the page to start it again.",
              "after an error stop the page says %r" % status)
    finally:
        driver.quit()
        server.shutdown()


def main_of(run, options, passed):
    """A browser test's main: `run(args, tmp)` with the options given on the command line and a scratch
    folder; 77 without the browser, 1 with what failed, 0 with `passed`."""
    parser = argparse.ArgumentParser()
    for option in options:
        parser.add_argument(option, required=True)
    args = parser.parse_args()
    if not shutil.which("chromium") or not shutil.which("chromedriver"):
        print("SKIP: chromium or chromedriver is missing")
        return SKIP
    tmp = tempfile.mkdtemp(prefix="pelorantis-web-")
    try:
        run(args, tmp)
    except (Failure, WebDriverException, subprocess.CalledProcessError) as failure:
        print("FAIL: %s" % failure)
        return 1
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    print("PASS: " + passed)
    return 0


if __name__ == "__main__":
    sys.exit(main_of(run, ("--page", "--batch", "--reference", "--workdir", "--out"),
                     "the page in Chromium: start screen, execute (screen, report, table, page), a quick click, "
                     "the file panel (SYSTEM, download all), uploads (refused names, a replacement asked about), a "
                     "saved file kept across a reload, EXIT"))
