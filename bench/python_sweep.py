#!/usr/bin/python3
"""Times the Python module's full sweep (every phase, every Q, P 1..4 times the phase number: 576
runs) on the cores this process may use, and prints the median of eleven in runs a second. Each
sweep is timed alone: the previous result is freed (and collected) first, so that the garbage
collector does not walk it while the next one is made. Five sweeps go first, untimed: the first
ones are slower while the allocator's arenas and the threads' stacks are made.
Compare the cores with taskset: `taskset -c 0 bench/python_sweep.py` and `taskset -c 0,1 ...`.
Usage: PYTHONPATH=build/python bench/python_sweep.py"""
import gc
import os
import statistics
import time

import pelorantis

for _ in range(5):
    pelorantis.sweep()
times = []
count = 0
for _ in range(15):
    runs = None
    gc.collect()
    start = time.perf_counter()
    runs = pelorantis.sweep()
    times.append(time.perf_counter() - start)
    count = len(runs)
median = statistics.median(times)
print("%d cores: %.0f runs/s, %.2f ms a sweep (median of %d after 5 untimed; %d runs a sweep)"
      % (len(os.sched_getaffinity(0)), count / median, median * 1000, len(times), count))
