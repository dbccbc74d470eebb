#!/usr/bin/python3
"""Times the Python module's full sweep (every phase, every Q, P 1..4 times the phase number: 576
runs) on the cores this process may use, and prints the median of fifteen in runs a second. Each
sweep is timed alone: the previous result is freed (and collected) first, so that the garbage
collector does not walk it while the next one is made.

Twenty sweeps go first, the same loop untimed. Python's allocator gives an arena back to the system
once nothing in it is alive, and a later sweep pays for its pages again (a minor fault a page, on
the thread that makes the objects: about half of a sweep's time on two cores). Here the floats of
the times taken each keep an arena, one more a sweep, until the sweep's nine or so are all kept:
about a dozen sweeps, which five untimed ones did not cover, so the median was one of the sweeps
still faulting pages in or not, by chance. What is timed is the sweep with the allocator's arenas
in place, on one core and on two alike.
Compare the cores with taskset: `taskset -c 0 bench/python_sweep.py` and `taskset -c 0,1 ...`.
Usage: PYTHONPATH=build/python bench/python_sweep.py"""
import gc
import os
import statistics
import time

import pelorantis

UNTIMED = 20
TIMED = 15
times = []
count = 0
for _ in range(UNTIMED + TIMED):
    runs = None
    gc.collect()
    start = time.perf_counter()
    runs = pelorantis.sweep()
    times.append(time.perf_counter() - start)
    count = len(runs)
median = statistics.median(times[UNTIMED:])
print("%d cores: %.0f runs/s, %.2f ms a sweep (median of %d after %d untimed; %d runs a sweep)"
      % (len(os.sched_getaffinity(0)), count / median, median * 1000, TIMED, UNTIMED, count))
