#!/usr/bin/python3
"""Counts the instructions (valgrind's callgrind) of one nine-vector pelorantis.run() of phase T2, the
vectors t,1 1,1 1/t,1 1/tt,1 t,2 1,2 1/t,2 1/tt,2 t,3, after the import and three untimed runs:
the call alone, and the call with the result before it freed (r = run(...) in a loop); and, counted
whole, what a process that makes two runs costs more than one that makes one (the second run with
whatever it sets off: the collector, the first result freed). It also prints the memory the result
takes (tracemalloc). The counts are the same from one time to the next (the str hashes made so
with PYTHONHASHSEED=0).

Collection is switched on and off around the call by a client request of callgrind, through a
two-line helper library compiled here (cc and valgrind's headers), which ctypes calls.
Usage: PYTHONPATH=build/python bench/python_run.py"""
import ctypes
import gc
import os
import re
import shutil
import subprocess
import sys
import tempfile
import tracemalloc

PHASE = "T2"
VECTORS = [("t", 1), ("1", 1), ("1/t", 1), ("1/tt", 1), ("t", 2), ("1", 2), ("1/t", 2), ("1/tt", 2), ("t", 3)]
HELPER = """#include <valgrind/callgrind.h>
void bench_toggle_collect(void) { CALLGRIND_TOGGLE_COLLECT; }
"""


def measured(helper, mode):
    """Under callgrind: three runs untimed, then one counted ("call": the call alone; "steady": the
    call and the freeing of the result before it)."""
    import pelorantis

    toggle = ctypes.CDLL(helper).bench_toggle_collect
    for _ in range(3):
        result = pelorantis.run(PHASE, VECTORS)
    if mode == "call":
        result = None
    toggle()
    result = pelorantis.run(PHASE, VECTORS)
    toggle()
    # Nothing after the count: no teardown to wait for under valgrind.
    sys.stdout.flush()
    os._exit(0 if result else 1)


def runs(times):
    """Under callgrind, counted whole: the import and `times` runs."""
    import pelorantis

    for _ in range(times):
        result = pelorantis.run(PHASE, VECTORS)
    sys.stdout.flush()
    os._exit(0 if result else 1)


def count(helper, mode, work):
    out = os.path.join(work, f"callgrind.{mode}")
    collect = ["--collect-atstart=no"] if mode in ("call", "steady") else []
    done = subprocess.run(
        ["valgrind", "--tool=callgrind", *collect, f"--callgrind-out-file={out}",
         sys.executable, os.path.abspath(__file__), "--measured", helper, mode],
        capture_output=True, text=True, env=dict(os.environ, PYTHONHASHSEED="0"))
    found = re.search(r"Collected : (\d+)", done.stderr)
    if done.returncode != 0 or not found:
        sys.exit(f"callgrind failed ({mode}):\n{done.stderr[-2000:]}")
    return int(found.group(1))


def result_bytes():
    import pelorantis

    pelorantis.run(PHASE, VECTORS)
    gc.collect()
    tracemalloc.start()
    result = pelorantis.run(PHASE, VECTORS)
    size = tracemalloc.get_traced_memory()[0]
    tracemalloc.stop()
    return size if result else 0


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "--measured":
        if sys.argv[3] in ("1", "2"):
            runs(int(sys.argv[3]))
        measured(sys.argv[2], sys.argv[3])
    for tool in ("valgrind", "cc"):
        if shutil.which(tool) is None:
            sys.exit(f"python_run.py needs {tool}")
    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(work, "toggle.c")
        helper = os.path.join(work, "toggle.so")
        with open(source, "w") as f:
            f.write(HELPER)
        subprocess.run(["cc", "-O2", "-shared", "-fPIC", "-o", helper, source], check=True)
        call = count(helper, "call", work)
        steady = count(helper, "steady", work)
        second = count(helper, "2", work) - count(helper, "1", work)
    print(f"one nine-vector run ({PHASE}): {call / 1e6:.2f} M instructions the call, "
          f"{steady / 1e6:.2f} M with the result before it freed, {second / 1e6:.2f} M a process's "
          f"second run; the result {result_bytes()} bytes")


main()
