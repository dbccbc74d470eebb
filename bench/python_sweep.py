#!/usr/bin/python3
"""Runs a second of the Python module's full sweep (every phase, every Q, P 1..4 times the phase
number: 576 runs) on the cores this process may use, and prints the best of five in runs a second.
Compare the cores with taskset: `taskset -c 0 bench/python_sweep.py` and `taskset -c 0,1 ...`.
Usage: PYTHONPATH=build/python bench/python_sweep.py"""
import os
import time

import pelorantis

best = 0.0
for _ in range(5):
    start = time.perf_counter()
    runs = pelorantis.sweep()
    best = max(best, len(runs) / (time.perf_counter() - start))
print("%d cores: %.0f runs/s (%d runs a sweep)" % (len(os.sched_getaffinity(0)), best, len(runs)))
