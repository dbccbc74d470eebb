#!/usr/bin/env python3
"""The time of execute in the web page, for one and for nine vectors, against the same run natively.

The page is loaded in headless Chromium (through scripts/serve-web, as ./run --web serves it) with
the runs of execute_run_bench (T2; one vector, and nine with Q cycling 1..4 and P 1..3) as its
parameter file. Each execute is a press and a release handed to the program at once; its time runs
from then to the program's next wait for input after the run's frame, less the time the program
gave the browser in waits on the way (the beep's 10 ms, the wait for the next frame's turn, which
the window program spends asleep as well), so it holds the run, its frame put on the canvas and the
return to the wait; the time with the waits is shown beside it. "main thread" is the browser's
own count of its main thread's time in tasks over the executes, less that over as many clicks that
do nothing, divided by their number: the whole cost of an execute to the page, the file list and
the storage's write that follow it included. An empty click (on the drawing area's frame,
which does nothing) is timed the same way and its median shown: what the page's event handling
costs either way. The native figure is execute_run_bench's BM_ExecuteRun in the same process, runs
back to back; "native paced" is its BM_ExecuteRunPaced, runs 20 ms apart, at a user's pace as the
page's executes are (each comes after a fifth of a second in which the browser did other things,
and its code and data are no longer in the processor's caches: the page's run alone, compute and
files, takes about 0.5 ms for nine vectors back to back and 0.7 ms at this pace). Both ratios are
shown. The page is served cross-origin isolated (COOP and COEP headers), so that its clock counts
in 5 microseconds, not in the 0.1 ms it has otherwise.

Usage: bench/page_execute.py [build dir [page dir]]    (default build and <build>/web/page)
  RUNS=30   executes timed per parameter file; the medians are printed
  PROFILE=FILE   the browser's CPU profile of the timed nine-vector executes (and the empty clicks
                 between them) into FILE, for Chromium's DevTools; with a page built by
                 scripts/build-web --profiling, the program's functions have their names
"""
import functools
import json
import os
import statistics
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
import web_browser  # noqa: E402
from web_browser import Page, start_browser  # noqa: E402


# The page's server with the headers that make the page cross-origin isolated: the page loads only
# its own files, which is all it needs.
class IsolatedHandler(web_browser.serve_web.Handler):
    def end_headers(self):
        self.send_header("Cross-Origin-Opener-Policy", "same-origin")
        self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        super().end_headers()


def serve(page_dir):
    server = web_browser.serve_web.make_server(page_dir, 0, True)
    server.RequestHandlerClass = functools.partial(
        type("QuietIsolatedHandler", (IsolatedHandler,), {"quiet": True}), directory=page_dir)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server

PARAMETERS = ("T2,T4,T6,T8,T10,T12,T14,T16 [1-8]: 1\r\nnumber of vectors NV      [nv<10]: {count}\r\n"
              "Q P components nv times          : {vectors}\r\ndata output file name            : pelor.dat\r\n"
              "PostScript output  file          : pelor.ps\r\naxial ratio c/a                  :  8.472\r\n")

# One click handed to the program at once; the promise settles with the milliseconds from then to
# the first poll after the last frame drawn, once the program has waited ten polls without drawing.
TIMED_CLICK = """
var done = arguments[arguments.length - 1], x = arguments[0], y = arguments[1], host = Module.host;
var present = host.present, polled = host.polled, wait = host.wait;
var lastFrame = -1, firstPollAfter = -1, start = 0, waited = 0, waitedAtPoll = 0;
host.present = function() { present.apply(host, arguments); lastFrame = performance.now(); firstPollAfter = -1; };
host.polled = function() {
  if (firstPollAfter < 0) { firstPollAfter = performance.now(); waitedAtPoll = waited; }
  polled();
};
host.wait = function(ms) {
  var from = performance.now();
  return wait(ms).then(function() { waited += performance.now() - from; });
};
var check = function() {
  if (host.pollsSincePresent < 10 || firstPollAfter < 0) { setTimeout(check, 5); return; }
  host.present = present; host.polled = polled; host.wait = wait;
  done([firstPollAfter - start - waitedAtPoll, firstPollAfter - start, lastFrame >= 0]);
};
start = performance.now();
host.push(2, 0, x, y);
host.push(3, 0, x, y);
setTimeout(check, 5);
"""


# The medians of BM_ExecuteRun and BM_ExecuteRunPaced, by name and number of vectors, in ms.
def native_ms(build):
    out = subprocess.run([os.path.join(build, "execute_run_bench"), "--benchmark_filter=BM_ExecuteRun",
                          "--benchmark_repetitions=5", "--benchmark_report_aggregates_only=true",
                          "--benchmark_format=json"], check=True, capture_output=True, text=True).stdout
    medians = {}
    for entry in json.loads(out)["benchmarks"]:
        if entry.get("aggregate_name") == "median":
            name, count = entry["run_name"].split("/")[:2]
            medians[name, int(count)] = entry["real_time"] / 1000.0
    return medians


# The main thread's time in tasks so far (scripts, the canvas, storage, garbage collection), in
# seconds; `settle` first lets the page finish what the last click left it (the file list, the
# storage's write, which come a quarter of a second after a change at most).
def task_seconds(driver, settle=False):
    if settle:
        time.sleep(0.6)
    metrics = driver.execute_cdp_cmd("Performance.getMetrics", {})["metrics"]
    return next(m["value"] for m in metrics if m["name"] == "TaskDuration")


def page_ms(page_dir, runs):
    server = serve(page_dir)
    profile = tempfile.mkdtemp(prefix="pelorantis-bench-")
    driver = start_browser(profile)
    driver.set_script_timeout(60)
    driver.execute_cdp_cmd("Performance.enable", {})
    times = {}
    try:
        page = Page(driver, "http://127.0.0.1:%d/index.html" % server.server_address[1])
        for count in (1, 9):
            page.load()
            vectors = "".join("%3d%3d" % (1 + i % 4, 1 + i % 3) for i in range(count))
            page.js("FS.writeFile('/work/INPUT/pelor.inp', arguments[0]); Module.host.persist(true);",
                    PARAMETERS.format(count=count, vectors=vectors))
            page.wait_kept()
            page.load()  # starts from the file just kept
            busy, elapsed, idle = [], [], []
            for k in range(3):  # the first runs warm the page's code up
                driver.execute_async_script(TIMED_CLICK, 60, 460)
                driver.execute_async_script(TIMED_CLICK, 116, 24)
            profiled = count == 9 and os.environ.get("PROFILE")
            if profiled:
                driver.execute_cdp_cmd("Profiler.enable", {})
                driver.execute_cdp_cmd("Profiler.setSamplingInterval", {"interval": 50})  # microseconds
                driver.execute_cdp_cmd("Profiler.start", {})
            before = task_seconds(driver)
            for k in range(runs):
                working, took, drew = driver.execute_async_script(TIMED_CLICK, 60, 460)
                if not drew:
                    raise SystemExit("execute drew nothing")
                busy.append(working)
                elapsed.append(took)
                idle.append(driver.execute_async_script(TIMED_CLICK, 116, 24)[0])
            executes = task_seconds(driver, settle=True) - before
            if profiled:
                with open(profiled, "w") as out:
                    json.dump(driver.execute_cdp_cmd("Profiler.stop", {})["profile"], out)
            # The same clicks with nothing to do: the pointer's moves and the clicks' own cost.
            before = task_seconds(driver)
            for k in range(runs):
                driver.execute_async_script(TIMED_CLICK, 110, 460)
                driver.execute_async_script(TIMED_CLICK, 116, 24)
            empty = task_seconds(driver, settle=True) - before
            times[count] = (statistics.median(busy), min(busy), statistics.median(elapsed),
                            statistics.median(idle), 1000 * (executes - empty) / runs)
    finally:
        driver.quit()
        server.shutdown()
    return times


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build"))
    runs = int(os.environ.get("RUNS", "30"))
    native = native_ms(build)
    page = page_ms(sys.argv[2] if len(sys.argv) > 2 else os.path.join(build, "web", "page"), runs)
    print("%-8s %12s %12s %12s %12s %12s %14s %8s %13s %8s" % (
        "vectors", "page median", "page least", "with waits", "empty click", "main thread", "native median",
        "ratio", "native paced", "ratio"))
    for count in (1, 9):
        median, least, elapsed, idle, thread = page[count]
        back_to_back, paced = native["BM_ExecuteRun", count], native["BM_ExecuteRunPaced", count]
        print("%-8d %9.2f ms %9.2f ms %9.2f ms %9.2f ms %9.2f ms %11.2f ms %7.2fx %10.2f ms %7.2fx" %
              (count, median, least, elapsed, idle, thread, back_to_back, median / back_to_back, paced,
               median / paced))


if __name__ == "__main__":
    main()
