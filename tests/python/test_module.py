"""The Python module computes the same run as the batch tool: its result is what json.loads makes of
the batch tool's --json for the same values (the same types, values to the bit and keys in the same
order), also when runs go on several Python threads. Each argument has one spelling; any other
raises TypeError or ValueError naming the argument, the value and what is taken. measure_points
reads psi and rho off an image's pixels as the keywords of match; find_spots and fit_two_fold read a
whole micrograph (micrograph_checks.py).

Usage: test_module.py PELORANTIS_BATCH WORKDIR_TEMPLATE (the package on PYTHONPATH: <build>/python)."""
import ast
import csv
import gc
import inspect
import io
import json
import math
import os
import pydoc
import random
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor
from decimal import Decimal
from fractions import Fraction

import numpy

import pelorantis

batch, template = sys.argv[1], sys.argv[2]
PHASES = ["T2", "T4", "T6", "T8", "T10", "T12", "T14", "T16"]
QS = ["t", "1", "1/t", "1/tt"]


def same(got, expected, where="run"):
    """got is expected, type for type (a bool is no int), float for float to the bit, keys in order."""
    assert type(got) is type(expected), f"{where}: {type(got).__name__}, expected {type(expected).__name__}"
    if isinstance(expected, dict):
        assert list(got) == list(expected), f"{where}: keys {list(got)}, expected {list(expected)}"
        for key in expected:
            same(got[key], expected[key], f"{where}.{key}")
    elif isinstance(expected, list):
        assert len(got) == len(expected), f"{where}: {len(got)} items, expected {len(expected)}"
        for i, (g, e) in enumerate(zip(got, expected)):
            same(g, e, f"{where}[{i}]")
    elif isinstance(expected, float):
        assert got.hex() == expected.hex(), f"{where}: {got!r}, expected {expected!r}"
    else:
        assert got == expected, f"{where}: {got!r}, expected {expected!r}"


def as_module_gives(run):
    """A run of the batch tool as the module gives it: no files, and the values given."""
    run["source"] = "the values given"
    run["files"] = []
    run["paths"] = []
    return run


def parameter_file(phase, vectors):
    """A parameter file for the run, with the labels of the template's pelor.inp."""
    with open(f"{template}/INPUT/pelor.inp", newline="") as f:
        labels = [line[: line.index(":") + 2] for line in f.read().split("\r\n") if ":" in line]
    pairs = "".join(f"{q:3d}{p:3d}" for q, p in vectors)
    values = [str(phase), str(len(vectors)), pairs, "out.dat", "out.ps", "4.236"]
    return "".join(label + value + "\r\n" for label, value in zip(labels, values))


with tempfile.TemporaryDirectory() as work:
    shutil.copytree(template, work, dirs_exist_ok=True)

    # Values as the batch tool's options take them, symbols and numbers.
    runs = [
        ("T2", [("t", 1)]),
        ("T4", [("t", 1), ("1", 2), ("1/t", 3), ("1/tt", 4), ("t", 5), ("1", 6), ("1/t", 7), ("1/tt", 8), ("t", 2)]),
        ("T16", [("1/tt", 32)]),
    ]
    for phase, vectors in runs:
        arguments = [batch, "--json", "-", "--phase", phase]
        for q, p in vectors:
            arguments += ["--vector", f"{q},{p}"]
        done = subprocess.run(arguments, cwd=work, capture_output=True, text=True, check=True)
        expected = as_module_gives(json.loads(done.stdout)[0])
        got = pelorantis.run(phase, vectors)
        same(got, expected, f"{phase} {vectors}")
        # Q by its number, with q_number=True, gives the same run as by its symbol.
        numbers = [(QS.index(q) + 1, p) for q, p in vectors]
        same(pelorantis.run(phase, numbers, q_number=True), got, f"{phase} {numbers}")

    # Every single vector the screen offers (P 1..4 x phase) for every phase, and random sets of two to
    # nine vectors, through one call of the batch tool. Its runs follow one another, but with the trace
    # tables full, as they are for these P, nothing of one reaches the next.
    sets = [(phase, [(q, p)]) for phase in range(1, 9) for q in range(1, 5) for p in range(1, 4 * phase + 1)]
    assert len(sets) == 576
    draw = random.Random(1994)
    for _ in range(40):
        phase = draw.randint(1, 8)
        count = draw.randint(2, 9)
        sets.append((phase, [(draw.randint(1, 4), draw.randint(1, 4 * phase)) for _ in range(count)]))
    names = []
    for i, (phase, vectors) in enumerate(sets):
        names.append(f"r{i:03d}.inp")
        with open(f"{work}/INPUT/{names[-1]}", "w", newline="") as f:
            f.write(parameter_file(phase, vectors))
    done = subprocess.run([batch, "--json", "all.json", *names], cwd=work, capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    with open(f"{work}/all.json") as f:
        expected = [as_module_gives(run) for run in json.load(f)]
    assert len(expected) == len(sets)
    serial = []
    for (phase, vectors), run in zip(sets, expected):
        # Q by its symbols or by its numbers, at random: the module takes either, one way a call.
        by_number = draw.choice([False, True])
        given = [(q if by_number else QS[q - 1], p) for q, p in vectors]
        serial.append(pelorantis.run(PHASES[phase - 1], given, q_number=by_number))
        same(serial[-1], run, f"{PHASES[phase - 1]} {given} q_number={by_number}")

    # The computation lets other Python threads run: runs on four threads at once are the same runs.
    with ThreadPoolExecutor(4) as threads:
        parallel = list(threads.map(lambda s: pelorantis.run(PHASES[s[0] - 1], s[1], q_number=True), sets * 2))
    for i, run in enumerate(parallel):
        same(run, serial[i % len(sets)], f"run {i} on four threads")

# The arguments of every function, one table: each case accepted (the same result as the plain
# spelling) or refused, a TypeError for the wrong type, a ValueError for a wrong value of the right
# type, the message whole: the argument, the value as repr() shows it (so no raw byte reaches a
# terminal) and what is taken, under 200 characters whatever was passed. One rule per kind of value
# in every function: a bool is no number, a complex no real, a str no number; numpy's scalars and
# 0-d arrays count as the Python value they hold (numpy.bool_ a bool); an empty list that would
# mean "everything" is refused; a pair has two items; a huge value is cut.
class Index:
    """An integer type that is not int: numpy.int64 and the like."""

    def __init__(self, value):
        self.value = value

    def __index__(self):
        return self.value

    def __repr__(self):
        return f"Index({self.value})"


one = [("t", 1)]
HUGE = "x" * 100_000
CUT = "<cut>"  # in an expected message: the value's repr() cut short, ending in "..."
phases = "one of 'T2', 'T4', 'T6', 'T8', 'T10', 'T12', 'T14', 'T16'"
symbols = "one of 't', '1', '1/t', '1/tt'"
numbers = "an int 1..4 (t, 1, 1/t, 1/tt in that order) with q_number=True"
run_q = f"{symbols}, or {numbers}"
ps = "an int 1..255"
pairs = "a list of 1 to 9 pairs (q, p)"
sweep_phases = f"None (all eight) or a list of one or more, each {phases}"
sweep_q = f"None (all four) or a list of one or more, each {symbols}"
sweep_p = "None, an int 1..255 or a pair of them (least, largest)"
degrees = "a number of degrees 0..90"
ratio = "a ratio above 0"
tilt = "a pair (tx, ty) of degrees -90..90"
tilts = "a list of up to 5 pairs (tx, ty) of degrees -90..90"
g_taken = "None or a pair (tx, ty) of degrees -90..90"
sigma = "a number of degrees above 0"
share = "a share of rho above 0"
holder = "a pair (x, y) of degrees 0..90"
eta = "None or a number of degrees"
too_small = "is too small: chi-square would not be a finite number"
point = "a pair (x, y) of finite numbers, pixels of the image"
spot = "the first spot of the ten-fold row, away from the origin"
pixels = "a number of pixels >= 0"
runs_taken = "a run (a dict of run() or sweep()) or an iterable of them"
finite = "a finite number"
base = pelorantis.run("T4", [("1/t", 7)])
swept = dict(base, source="the sweep")
ranked = pelorantis.match("T4", psi=30, max_p=8)
measured = pelorantis.measure_points((0, 0), (0, 10), (30, 40))
o, r, v = (100, 200), (100, 240), (1, 3)
f64, i64, b_, c128 = numpy.float64, numpy.int64, numpy.bool_, numpy.complex128
for function, args, kwargs, expected in [
    ("run", ("T4", (["1/t", 7],)), {}, base),
    ("run", ("T4", [("1/t", 7)]), {"q_number": False}, base),
    ("run", ("T4", [(3, 7)]), {"q_number": True}, base),
    ("run", ("T4", [("1/t", Index(7))]), {}, base),
    ("run", ("T4", [(Index(3), Index(7))]), {"q_number": True}, base),
    ("run", (numpy.str_("T4"), [(numpy.str_("1/t"), i64(7))]), {}, base),
    ("run", (numpy.array("T4"), [("1/t", numpy.array(7))]), {}, base),
    ("run", ("T4", numpy.array([[3, 7]])), {"q_number": b_(True)}, base),
    ("run", ("T4", numpy.array([[3, 7]])), {"q_number": numpy.array(True)}, base),
    ("run", ("T4", (pair for pair in [("1/t", 7)])), {}, base),
    ("run", ("t4", one), {}, (ValueError, f"phase: 't4' is not a phase (with a capital T: T4); expected {phases}")),
    ("run", ("T3", one), {}, (ValueError, f"phase: 'T3' is not a phase; expected {phases}")),
    ("run", ("2", one), {}, (ValueError, f"phase: '2' is not a phase (a parameter file's phase 2 is T4); expected {phases}")),
    ("run", ("T4 ", one), {}, (ValueError, f"phase: 'T4 ' is not a phase; expected {phases}")),
    ("run", ("T2\x00\x1b[31m", one), {}, (ValueError, f"phase: 'T2\\x00\\x1b[31m' is not a phase; expected {phases}")),
    ("run", ("T2\u00e9", one), {}, (ValueError, f"phase: 'T2\u00e9' is not a phase; expected {phases}")),
    ("run", ("T2\ud800", one), {}, (ValueError, f"phase: 'T2\\ud800' is not a phase; expected {phases}")),
    ("run", (numpy.str_("t4"), one), {},
     (ValueError, f"phase: 't4' is not a phase (with a capital T: T4); expected {phases}")),
    ("run", (HUGE, one), {}, (ValueError, f"phase: {CUT} is not a phase; expected {phases}", HUGE)),
    ("run", (2, one), {}, (TypeError, f"phase: 2 (int) is not a str (a parameter file's phase 2 is T4); expected {phases}")),
    ("run", (i64(8), one), {},
     (TypeError, f"phase: 8 (numpy.int64) is not a str (a parameter file's phase 8 is T16); expected {phases}")),
    ("run", (9, one), {}, (TypeError, f"phase: 9 (int) is not a str; expected {phases}")),
    ("run", (2**40, one), {}, (TypeError, f"phase: 1099511627776 (int) is not a str; expected {phases}")),
    ("run", (Index(2), one), {}, (TypeError, f"phase: Index(2) (Index) is not a str; expected {phases}")),
    ("run", (True, one), {}, (TypeError, f"phase: True (bool) is not a str; expected {phases}")),
    ("run", (4.0, one), {}, (TypeError, f"phase: 4.0 (float) is not a str; expected {phases}")),
    ("run", (4j, one), {}, (TypeError, f"phase: 4j (complex) is not a str; expected {phases}")),
    ("run", (b"T4", one), {}, (TypeError, f"phase: b'T4' (bytes) is not a str; expected {phases}")),
    ("run", (bytearray(b"T4"), one), {},
     (TypeError, f"phase: bytearray(b'T4') (bytearray) is not a str; expected {phases}")),
    ("run", (None, one), {}, (TypeError, f"phase: None (NoneType) is not a str; expected {phases}")),
    ("run", ("T2", [("x", 1)]), {}, (ValueError, f"q of vector 1: 'x' is not a Q symbol; expected {symbols}")),
    ("run", ("T2", [("1/T", 1)]), {}, (ValueError, f"q of vector 1: '1/T' is not a Q symbol; expected {symbols}")),
    ("run", ("T2", [("t\x00\x07", 1)]), {},
     (ValueError, f"q of vector 1: 't\\x00\\x07' is not a Q symbol; expected {symbols}")),
    ("run", ("T2", [(HUGE, 1)]), {}, (ValueError, f"q of vector 1: {CUT} is not a Q symbol; expected {symbols}", HUGE)),
    ("run", ("T2", [(2, 1)]), {}, (TypeError, f"q of vector 1: 2 (int) is not a str; expected {run_q}")),
    ("run", ("T2", [(5, 1)]), {}, (TypeError, f"q of vector 1: 5 (int) is not a str; expected {run_q}")),
    ("run", ("T2", [(True, 1)]), {}, (TypeError, f"q of vector 1: True (bool) is not a str; expected {run_q}")),
    ("run", ("T2", [(b"t", 1)]), {}, (TypeError, f"q of vector 1: b't' (bytes) is not a str; expected {run_q}")),
    ("run", ("T2", [("t", 1), ({}, 1)]), {}, (TypeError, f"q of vector 2: {{}} (dict) is not a str; expected {run_q}")),
    ("run", ("T2", one), {"q_number": True},
     (TypeError, f"q of vector 1: 't' (str) is not an int; expected {numbers}")),
    ("run", ("T2", [(5, 1)]), {"q_number": True},
     (ValueError, f"q of vector 1: 5 is out of range; expected {numbers}")),
    ("run", ("T2", [(0, 1)]), {"q_number": True},
     (ValueError, f"q of vector 1: 0 is out of range; expected {numbers}")),
    ("run", ("T2", [(True, 1)]), {"q_number": True},
     (TypeError, f"q of vector 1: True (bool) is not an int; expected {numbers}")),
    ("run", ("T2", [(b_(True), 1)]), {"q_number": True},
     (TypeError, f"q of vector 1: True (numpy.bool_) is not an int; expected {numbers}")),
    ("run", ("T2", [(2.0, 1)]), {"q_number": True},
     (TypeError, f"q of vector 1: 2.0 (float) is not an int; expected {numbers}")),
    ("run", ("T2", one), {"q_number": 1}, (TypeError, "q_number: 1 (int) is not a bool; expected True or False")),
    ("run", ("T2", one), {"q_number": None},
     (TypeError, "q_number: None (NoneType) is not a bool; expected True or False")),
    ("run", ("T2", one), {"q_number": "True"},
     (TypeError, "q_number: 'True' (str) is not a bool; expected True or False")),
    ("run", ("T2", [("t", 0)]), {}, (ValueError, f"p of vector 1: 0 is out of range; expected {ps}")),
    ("run", ("T2", [("t", 256)]), {}, (ValueError, f"p of vector 1: 256 is out of range; expected {ps}")),
    ("run", ("T2", [("t", 40000)]), {}, (ValueError, f"p of vector 1: 40000 is out of range; expected {ps}")),
    ("run", ("T2", [("t", -2**63)]), {},
     (ValueError, f"p of vector 1: -9223372036854775808 is out of range; expected {ps}")),
    ("run", ("T2", [("t", 2**63)]), {},
     (ValueError, f"p of vector 1: 9223372036854775808 is out of range; expected {ps}")),
    ("run", ("T2", [("t", 10**30)]), {},
     (ValueError, f"p of vector 1: 1000000000000000000000000000000 is out of range; expected {ps}")),
    ("run", ("T2", [("t", "40000")]), {}, (TypeError, f"p of vector 1: '40000' (str) is not an int; expected {ps}")),
    ("run", ("T2", [("t", "+7")]), {}, (TypeError, f"p of vector 1: '+7' (str) is not an int; expected {ps}")),
    ("run", ("T2", [("t", b"7")]), {}, (TypeError, f"p of vector 1: b'7' (bytes) is not an int; expected {ps}")),
    ("run", ("T2", [("t", True)]), {}, (TypeError, f"p of vector 1: True (bool) is not an int; expected {ps}")),
    ("run", ("T2", [("t", False)]), {}, (TypeError, f"p of vector 1: False (bool) is not an int; expected {ps}")),
    ("run", ("T2", [("t", b_(True))]), {}, (TypeError, f"p of vector 1: True (numpy.bool_) is not an int; expected {ps}")),
    ("run", ("T2", [("t", numpy.array(True))]), {},
     (TypeError, f"p of vector 1: array(True) (numpy.ndarray) is not an int; expected {ps}")),
    ("run", ("T2", [("t", 2.0)]), {}, (TypeError, f"p of vector 1: 2.0 (float) is not an int; expected {ps}")),
    ("run", ("T2", [("t", f64(2))]), {}, (TypeError, f"p of vector 1: 2.0 (numpy.float64) is not an int; expected {ps}")),
    ("run", ("T2", [("t", 2j)]), {}, (TypeError, f"p of vector 1: 2j (complex) is not an int; expected {ps}")),
    ("run", ("T2", [("t", float("nan"))]), {}, (TypeError, f"p of vector 1: nan (float) is not an int; expected {ps}")),
    ("run", ("T2", [("t", Decimal("2.7"))]), {},
     (TypeError, f"p of vector 1: Decimal('2.7') (decimal.Decimal) is not an int; expected {ps}")),
    ("run", ("T2", [("t", "1\x002")]), {}, (TypeError, f"p of vector 1: '1\\x002' (str) is not an int; expected {ps}")),
    ("run", ("T2", [("t", "\ud800")]), {}, (TypeError, f"p of vector 1: '\\ud800' (str) is not an int; expected {ps}")),
    ("run", ("T2", [("t", [1])]), {}, (TypeError, f"p of vector 1: [1] (list) is not an int; expected {ps}")),
    ("run", ("T2", [("t", HUGE)]), {}, (TypeError, f"p of vector 1: {CUT} (str) is not an int; expected {ps}", HUGE)),
    ("run", ("T2", []), {}, (ValueError, f"vectors: [] holds 0 pairs; expected {pairs}")),
    ("run", ("T2", one * 10), {}, (ValueError, f"vectors: {repr(one * 10)[:77]}... holds 10 pairs; expected {pairs}")),
    ("run", ("T2", "t1"), {}, (TypeError, f"vectors: 't1' (str) is not a list; expected {pairs}")),
    ("run", ("T2", HUGE), {}, (TypeError, f"vectors: {CUT} (str) is not a list; expected {pairs}", HUGE)),
    ("run", ("T2", None), {}, (TypeError, f"vectors: None (NoneType) is not a list; expected {pairs}")),
    ("run", ("T2", {("t", 1)}), {}, (TypeError, f"vectors: {{('t', 1)}} (set) is not a list; expected {pairs}")),
    ("run", ("T2", {"t": 1}), {}, (TypeError, f"vectors: {{'t': 1}} (dict) is not a list; expected {pairs}")),
    ("run", ("T2", [("t",)]), {}, (ValueError, "vector 1: ('t',) is not a pair; expected a pair (q, p)")),
    ("run", ("T2", [("t", 1, 2)]), {}, (ValueError, "vector 1: ('t', 1, 2) is not a pair; expected a pair (q, p)")),
    ("run", ("T2", [("t", 1), "t1"]), {}, (TypeError, "vector 2: 't1' (str) is not a pair; expected a pair (q, p)")),
    # The call's shape, in Python's words: q_number by name only, so that a stray third value is no switch.
    ("run", ("T2", one, True), {}, (TypeError, "run() takes 2 positional arguments but 3 were given")),
    ("run", ("T2",), {}, (TypeError, "run() missing 1 required argument: 'vectors'")),
    ("run", (), {}, (TypeError, "run() missing 2 required arguments: 'phase' and 'vectors'")),
    ("run", ("T2", one), {"q": "t"}, (TypeError, "run() got an unexpected keyword argument 'q'")),
    ("run", ("T2", one), {HUGE: 1}, (TypeError, f"run() got an unexpected keyword argument {CUT}", HUGE)),
    ("run", ("T2",), {"phase": "T2"}, (TypeError, "run() got multiple values for argument 'phase'")),

    ("match", ("T4",), {"psi": 30, "max_p": Index(8)}, ranked),
    ("match", (numpy.str_("T4"),), {"psi": f64(30), "max_p": i64(8)}, ranked),
    ("match", ("T4",), {"psi": numpy.array(30.0), "max_p": numpy.array(8), "tilts": []}, ranked),
    ("match", ("T4",), {"psi": Fraction(30), "max_p": 8, "tilts": (t for t in []), "sigma": Decimal("0.5")}, ranked),
    ("match", ("T4", 30, None, (), 0.5, 0.02, (35, 30), None, 8), {}, ranked),
    ("match", ("t4",), {"psi": 30}, (ValueError, f"phase: 't4' is not a phase (with a capital T: T4); expected {phases}")),
    ("match", (2,), {"psi": 30}, (TypeError, f"phase: 2 (int) is not a str (a parameter file's phase 2 is T4); expected {phases}")),
    ("match", (HUGE,), {"psi": 30}, (ValueError, f"phase: {CUT} is not a phase; expected {phases}", HUGE)),
    ("match", ("T4",), {"psi": 95}, (ValueError, f"psi: 95 is out of range; expected {degrees}")),
    ("match", ("T4",), {"psi": -0.5}, (ValueError, f"psi: -0.5 is out of range; expected {degrees}")),
    ("match", ("T4",), {"psi": math.nan}, (ValueError, f"psi: nan is out of range; expected {degrees}")),
    ("match", ("T4",), {"psi": 10**400}, (ValueError, f"psi: {CUT} is out of range; expected {degrees}", 10**400)),
    ("match", ("T4",), {"psi": "55.4"}, (TypeError, f"psi: '55.4' (str) is not a number; expected {degrees}")),
    ("match", ("T4",), {"psi": HUGE}, (TypeError, f"psi: {CUT} (str) is not a number; expected {degrees}", HUGE)),
    ("match", ("T4",), {"psi": True}, (TypeError, f"psi: True (bool) is not a number; expected {degrees}")),
    ("match", ("T4",), {"psi": b_(True)}, (TypeError, f"psi: True (numpy.bool_) is not a number; expected {degrees}")),
    ("match", ("T4",), {"psi": 30j}, (TypeError, f"psi: 30j (complex) is not a number; expected {degrees}")),
    ("match", ("T4",), {"psi": c128(30 + 5j)},
     (TypeError, f"psi: (30+5j) (numpy.complex128) is not a number; expected {degrees}")),
    ("match", ("T4",), {"psi": numpy.array(30 + 0j)},
     (TypeError, f"psi: array(30.+0.j) (numpy.ndarray) is not a number; expected {degrees}")),
    ("match", ("T4",), {"psi": [30]}, (TypeError, f"psi: [30] (list) is not a number; expected {degrees}")),
    ("match", ("T4",), {"psi": numpy.array([30.0])},
     (TypeError, f"psi: array([30.]) (numpy.ndarray) is not a number; expected {degrees}")),
    ("match", ("T4",), {"rho": -1}, (ValueError, f"rho: -1 is out of range; expected {ratio}")),
    ("match", ("T4",), {"rho": 0}, (ValueError, f"rho: 0 is out of range; expected {ratio}")),
    ("match", ("T4",), {"rho": "9.7"}, (TypeError, f"rho: '9.7' (str) is not a number; expected {ratio}")),
    ("match", ("T4",), {"rho": True}, (TypeError, f"rho: True (bool) is not a number; expected {ratio}")),
    ("match", ("T4",), {"psi": 30, "tilts": [(0, 0)] * 6},
     (ValueError, f"tilts: {[(0, 0)] * 6} holds 6 readings; expected {tilts}")),
    ("match", ("T4",), {"psi": 30, "tilts": [(0, 0), (0, 100)]},
     (ValueError, f"tilts[1]: (0, 100) is out of range; expected {tilt}")),
    ("match", ("T4",), {"psi": 30, "tilts": [(0, math.inf)]},
     (ValueError, f"tilts[0]: (0, inf) is out of range; expected {tilt}")),
    ("match", ("T4",), {"psi": 30, "tilts": [(0,)]}, (ValueError, f"tilts[0]: (0,) is not a pair; expected {tilt}")),
    ("match", ("T4",), {"psi": 30, "tilts": [(0, 1, 2)]},
     (ValueError, f"tilts[0]: (0, 1, 2) is not a pair; expected {tilt}")),
    ("match", ("T4",), {"psi": 30, "tilts": [(0, "1")]},
     (TypeError, f"tilts[0]: (0, '1') holds '1' (str), not a number; expected {tilt}")),
    ("match", ("T4",), {"psi": 30, "tilts": [(0, 0), (True, 1)]},
     (TypeError, f"tilts[1]: (True, 1) holds True (bool), not a number; expected {tilt}")),
    ("match", ("T4",), {"psi": 30, "tilts": [(0, b_(False))]},
     (TypeError, f"tilts[0]: (0, False) holds False (numpy.bool_), not a number; expected {tilt}")),
    ("match", ("T4",), {"psi": 30, "tilts": [(0, 1j)]},
     (TypeError, f"tilts[0]: (0, 1j) holds 1j (complex), not a number; expected {tilt}")),
    ("match", ("T4",), {"psi": 30, "tilts": [(0, HUGE)]},
     (TypeError, f"tilts[0]: {CUT} holds 'xxxxxxxxxxxxxxxxxxxx... (str), not a number; expected {tilt}", (0, HUGE))),
    ("match", ("T4",), {"psi": 30, "tilts": [{0, 1}]}, (TypeError, f"tilts[0]: {{0, 1}} (set) is not a pair; expected {tilt}")),
    ("match", ("T4",), {"psi": 30, "tilts": "ab"}, (TypeError, f"tilts: 'ab' (str) is not a list; expected {tilts}")),
    ("match", ("T4",), {"psi": 30, "tilts": None}, (TypeError, f"tilts: None (NoneType) is not a list; expected {tilts}")),
    ("match", ("T4",), {"psi": 30, "tilts": 5}, (TypeError, f"tilts: 5 (int) is not a list; expected {tilts}")),
    ("match", ("T4",), {"psi": 30, "g": (0, 95)}, (ValueError, f"g: (0, 95) is out of range; expected {g_taken}")),
    ("match", ("T4",), {"psi": 30, "g": (0,)}, (ValueError, f"g: (0,) is not a pair; expected {g_taken}")),
    ("match", ("T4",), {"psi": 30, "g": True}, (TypeError, f"g: True (bool) is not a pair; expected {g_taken}")),
    ("match", ("T4",), {"psi": 30, "sigma": 0}, (ValueError, f"sigma: 0 is out of range; expected {sigma}")),
    ("match", ("T4",), {"psi": 30, "sigma": -1}, (ValueError, f"sigma: -1 is out of range; expected {sigma}")),
    ("match", ("T4",), {"psi": 30, "sigma": 1e-300},
     (ValueError, f"sigma: 1e-300 {too_small}; expected {sigma}, not that small")),
    ("match", ("T4",), {"psi": 30, "sigma": True}, (TypeError, f"sigma: True (bool) is not a number; expected {sigma}")),
    ("match", ("T4",), {"psi": 30, "sigma": b_(True)},
     (TypeError, f"sigma: True (numpy.bool_) is not a number; expected {sigma}")),
    ("match", ("T4",), {"psi": 30, "sigma": "0.5"}, (TypeError, f"sigma: '0.5' (str) is not a number; expected {sigma}")),
    ("match", ("T4",), {"psi": 30, "sigma": None}, (TypeError, f"sigma: None (NoneType) is not a number; expected {sigma}")),
    ("match", ("T4",), {"psi": 30, "sigma_ratio": 0}, (ValueError, f"sigma_ratio: 0 is out of range; expected {share}")),
    ("match", ("T4",), {"rho": 3, "sigma_ratio": 1e-300},
     (ValueError, f"sigma_ratio: 1e-300 {too_small}; expected {share}, not that small")),
    ("match", ("T4",), {"psi": 30, "sigma_ratio": True},
     (TypeError, f"sigma_ratio: True (bool) is not a number; expected {share}")),
    ("match", ("T4",), {"psi": 30, "holder": (35,)}, (ValueError, f"holder: (35,) is not a pair; expected {holder}")),
    ("match", ("T4",), {"psi": 30, "holder": (35, 100)}, (ValueError, f"holder: (35, 100) is out of range; expected {holder}")),
    ("match", ("T4",), {"psi": 30, "holder": (35, -1)}, (ValueError, f"holder: (35, -1) is out of range; expected {holder}")),
    ("match", ("T4",), {"psi": 30, "holder": (35, True)},
     (TypeError, f"holder: (35, True) holds True (bool), not a number; expected {holder}")),
    ("match", ("T4",), {"psi": 30, "holder": 35}, (TypeError, f"holder: 35 (int) is not a pair; expected {holder}")),
    ("match", ("T4",), {"psi": 30, "holder": HUGE}, (TypeError, f"holder: {CUT} (str) is not a pair; expected {holder}", HUGE)),
    ("match", ("T4",), {"psi": 30, "eta": math.inf}, (ValueError, f"eta: inf is out of range; expected {eta}")),
    ("match", ("T4",), {"psi": 30, "eta": True}, (TypeError, f"eta: True (bool) is not a number; expected {eta}")),
    ("match", ("T4",), {"psi": 30, "eta": "12"}, (TypeError, f"eta: '12' (str) is not a number; expected {eta}")),
    ("match", ("T4",), {"psi": 30, "max_p": 0}, (ValueError, f"max_p: 0 is out of range; expected {ps}")),
    ("match", ("T4",), {"psi": 30, "max_p": 256}, (ValueError, f"max_p: 256 is out of range; expected {ps}")),
    ("match", ("T4",), {"psi": 30, "max_p": True}, (TypeError, f"max_p: True (bool) is not an int; expected {ps}")),
    ("match", ("T4",), {"psi": 30, "max_p": b_(True)}, (TypeError, f"max_p: True (numpy.bool_) is not an int; expected {ps}")),
    ("match", ("T4",), {"psi": 30, "max_p": 8.0}, (TypeError, f"max_p: 8.0 (float) is not an int; expected {ps}")),
    ("match", ("T4",), {"psi": 30, "max_p": "8"}, (TypeError, f"max_p: '8' (str) is not an int; expected {ps}")),
    # Values taken each alone, but not enough together.
    ("match", ("T4",), {},
     (ValueError, "psi, rho, tilts: None, None, () are not enough to rank; expected psi, rho or two tilt readings at least")),
    ("match", ("T4",), {"tilts": [(1, 2)]},
     (ValueError, "psi, rho, tilts: None, None, [(1, 2)] are not enough to rank; expected psi, rho or two tilt readings "
                  "at least")),
    ("match", ("T4",), {"g": (0, 0)},
     (ValueError, "psi, rho, tilts: None, None, () are not enough to rank; expected psi, rho or a tilt reading besides g")),
    ("match", ("T4", 30, None, (), 0.5, 0.02, (35, 30), None, 8, None, 1), {},
     (TypeError, "match() takes from 1 to 10 positional arguments but 11 were given")),
    # The keys measure_points gave before 2.0.0 are no keywords of match.
    ("match", ("T4",), {"psi": 30, "sigmaPsi": 1}, (TypeError, "match() got an unexpected keyword argument 'sigmaPsi'")),
    ("match", ("T4",), measured, pelorantis.match("T4", psi=measured["psi"], rho=measured["rho"],
                                                  sigma=measured["sigma"], sigma_ratio=measured["sigma_ratio"])),

    ("sweep", (("T4",), ("1/t",), Index(7)), {}, [swept]),
    ("sweep", (["T4"], ["1/t"], [7, 7]), {}, [swept]),
    ("sweep", (numpy.array(["T4"]), numpy.array(["1/t"]), numpy.array([7, 7])), {}, [swept]),
    ("sweep", ((f for f in ["T4"]), (q for q in ["1/t"]), i64(7)), {}, [swept]),
    ("sweep", (), {"phases": ["t4"]}, (ValueError, f"phases[0]: 't4' is not a phase (with a capital T: T4); expected {phases}")),
    ("sweep", (), {"phases": ["T4", 4]},
     (TypeError, f"phases[1]: 4 (int) is not a str (a parameter file's phase 4 is T8); expected {phases}")),
    ("sweep", (), {"phases": "T4"}, (TypeError, f"phases: 'T4' (str) is not a list; expected {sweep_phases}")),
    ("sweep", (), {"phases": HUGE}, (TypeError, f"phases: {CUT} (str) is not a list; expected {sweep_phases}", HUGE)),
    ("sweep", (), {"phases": []}, (ValueError, f"phases: [] is empty; expected {sweep_phases}")),
    ("sweep", (), {"phases": ()}, (ValueError, f"phases: () is empty; expected {sweep_phases}")),
    ("sweep", (), {"phases": {"T4"}}, (TypeError, f"phases: {{'T4'}} (set) is not a list; expected {sweep_phases}")),
    ("sweep", (), {"phases": True}, (TypeError, f"phases: True (bool) is not a list; expected {sweep_phases}")),
    ("sweep", (), {"q": ["2"]}, (ValueError, f"q[0]: '2' is not a Q symbol; expected {symbols}")),
    ("sweep", (), {"q": [2]}, (TypeError, f"q[0]: 2 (int) is not a str; expected {symbols}")),
    ("sweep", (), {"q": [True]}, (TypeError, f"q[0]: True (bool) is not a str; expected {symbols}")),
    ("sweep", (), {"q": []}, (ValueError, f"q: [] is empty; expected {sweep_q}")),
    ("sweep", (), {"p": 0}, (ValueError, f"p: 0 is out of range; expected {sweep_p}")),
    ("sweep", (), {"p": (5, 3)}, (ValueError, "p: (5, 3) runs backwards; expected a pair (least, largest)")),
    ("sweep", (), {"p": (1, 2, 3)}, (ValueError, f"p: (1, 2, 3) is not a pair; expected {sweep_p}")),
    ("sweep", (), {"p": []}, (ValueError, f"p: [] is not a pair; expected {sweep_p}")),
    ("sweep", (), {"p": True}, (TypeError, f"p: True (bool) is not an int; expected {sweep_p}")),
    ("sweep", (), {"p": b_(True)}, (TypeError, f"p: True (numpy.bool_) is not an int; expected {sweep_p}")),
    ("sweep", (), {"p": "3"}, (TypeError, f"p: '3' (str) is not an int; expected {sweep_p}")),
    ("sweep", (), {"p": 3j}, (TypeError, f"p: 3j (complex) is not an int; expected {sweep_p}")),
    ("sweep", (), {"p": (1, 2.0)}, (TypeError, f"p[1]: 2.0 (float) is not an int; expected {sweep_p}")),
    ("sweep", (), {"p": (1, f64(2))}, (TypeError, f"p[1]: 2.0 (numpy.float64) is not an int; expected {sweep_p}")),
    ("sweep", (), {"phase": ["T4"]}, (TypeError, "sweep() got an unexpected keyword argument 'phase'")),

    ("rows", (base,), {}, pelorantis.rows([base])),
    ("rows", ((r for r in [base, base]),), {}, pelorantis.rows([base, base])),
    ("rows", ([],), {}, []),
    ("rows", (ranked,), {}, (TypeError, f"runs: {CUT} is a measurement's ranking (of match()), not a run; expected {runs_taken}",
                             ranked)),
    ("rows", ([base, ranked],), {},
     (TypeError, f"runs[1]: {CUT} is a measurement's ranking (of match()), not a run; expected {runs_taken}", ranked)),
    ("rows", (measured,), {}, (TypeError, f"runs: {CUT} is a dict without a run's 'source', 'input' and 'vectors'; "
                                          f"expected {runs_taken}", measured)),
    ("rows", ({},), {}, (TypeError, f"runs: {{}} is a dict without a run's 'source', 'input' and 'vectors'; expected {runs_taken}")),
    ("rows", ("T4",), {}, (TypeError, f"runs: 'T4' (str) is not a run; expected {runs_taken}")),
    ("rows", (HUGE,), {}, (TypeError, f"runs: {CUT} (str) is not a run; expected {runs_taken}", HUGE)),
    ("rows", (None,), {}, (TypeError, f"runs: None (NoneType) is not a run; expected {runs_taken}")),
    ("rows", (True,), {}, (TypeError, f"runs: True (bool) is not a run; expected {runs_taken}")),
    ("rows", ([base, 5],), {}, (TypeError, f"runs[1]: 5 (int) is not a run; expected {runs_taken}")),
    ("rows", ([[base]],), {}, (TypeError, f"runs[0]: {CUT} (list) is not a run; expected {runs_taken}", [base])),
    ("rows", (), {"run": base}, (TypeError, "rows() got an unexpected keyword argument 'run'")),

    ("measure_points", ((0, 0), (0, 10), (30, 40)), {"pixel_error": f64(1)}, measured),
    ("measure_points", (numpy.array([0, 0]), (f64(0), i64(10)), (numpy.array(30.0), 40)), {}, measured),
    ("measure_points", (numpy.array([[0, 0]]), numpy.array([[0, 10]]), numpy.array([[30, 40]])), {}, [measured]),
    ("measure_points", ((p for p in [(0, 0)]), [(0, 10)], [(30, 40)]), {}, [measured]),
    ("measure_points", ([], [], []), {}, []),
    ("measure_points", (o, o, v), {}, (ValueError, f"row_spot: (100, 200) lies on the origin (100, 200); expected {spot}")),
    ("measure_points", (o, r, (100.0, 200.0)), {},
     (ValueError, "v_spot: (100.0, 200.0) lies on the origin (100, 200); expected the reflection V, away from the origin")),
    ("measure_points", (o, r, (math.nan, 3)), {},
     (ValueError, f"v_spot: (nan, 3) holds a coordinate that is not finite; expected {point}")),
    ("measure_points", ((100, -math.inf), r, v), {},
     (ValueError, f"origin: (100, -inf) holds a coordinate that is not finite; expected {point}")),
    ("measure_points", (o, (10**400, 240), v), {},
     (ValueError, f"row_spot: {repr((10**400, 240))[:77]}... holds a coordinate that is not finite; expected {point}")),
    ("measure_points", ((1e308, 0), (-1e308, 0), v), {},
     (ValueError, "origin, row_spot, v_spot: (1e+308, 0), (-1e+308, 0), (1, 3) lie too far apart; expected distances "
                  "that are finite numbers")),
    ("measure_points", (o, (100, 240, 0), v), {}, (ValueError, f"row_spot: (100, 240, 0) is not a pair; expected {point}")),
    ("measure_points", (o, (100,), v), {}, (ValueError, f"row_spot: (100,) is not a pair; expected {point}")),
    ("measure_points", (o, (100, "240"), v), {},
     (TypeError, f"row_spot: (100, '240') holds '240' (str), not a number; expected {point}")),
    ("measure_points", (o, (100, HUGE), v), {},
     (TypeError, f"row_spot: {CUT} holds 'xxxxxxxxxxxxxxxxxxxx... (str), not a number; expected {point}", (100, HUGE))),
    ("measure_points", (o, r, (True, 3)), {}, (TypeError, f"v_spot: (True, 3) holds True (bool), not a number; expected {point}")),
    ("measure_points", (o, r, (b_(True), 3)), {},
     (TypeError, f"v_spot: (True, 3) holds True (numpy.bool_), not a number; expected {point}")),
    ("measure_points", (o, r, (1j, 3)), {}, (TypeError, f"v_spot: (1j, 3) holds 1j (complex), not a number; expected {point}")),
    ("measure_points", (o, r, (c128(1), 3)), {},
     (TypeError, f"v_spot: ((1+0j), 3) holds (1+0j) (numpy.complex128), not a number; expected {point}")),
    ("measure_points", (None, r, v), {}, (TypeError, f"origin: None (NoneType) is not a pair; expected {point}")),
    ("measure_points", ("xy", r, v), {}, (TypeError, f"origin: 'xy' (str) is not a pair; expected {point}")),
    ("measure_points", (o, [r], v), {},
     (TypeError, f"row_spot: [(100, 240)] is a sequence of points where origin is one point; expected {point}, as origin is")),
    ("measure_points", ([o], [r], v), {},
     (TypeError, "v_spot: (1, 3) is one point where origin is a sequence of points; expected a sequence of pairs (x, y), "
                 "as origin is")),
    ("measure_points", ([o] * 2, [r] * 2, [v]), {},
     (ValueError, "v_spot: [(1, 3)] has length 1 where origin has length 2; expected as many points as origin")),
    ("measure_points", ([o] * 2, [r, o], [v] * 2), {},
     (ValueError, f"row_spot[1]: (100, 200) lies on the origin (100, 200); expected {spot}")),
    ("measure_points", ([o, (1, "y")], [r] * 2, [v] * 2), {},
     (TypeError, f"origin[1]: (1, 'y') holds 'y' (str), not a number; expected {point}")),
    ("measure_points", (o, r, v), {"pixel_error": -0.5}, (ValueError, f"pixel_error: -0.5 is out of range; expected {pixels}")),
    ("measure_points", (o, r, v), {"pixel_error": math.nan}, (ValueError, f"pixel_error: nan is out of range; expected {pixels}")),
    ("measure_points", (o, r, v), {"pixel_error": "1"}, (TypeError, f"pixel_error: '1' (str) is not a number; expected {pixels}")),
    ("measure_points", (o, r, v), {"pixel_error": True},
     (TypeError, f"pixel_error: True (bool) is not a number; expected {pixels}")),
    ("measure_points", (o, r, v), {"pixel_error": b_(True)},
     (TypeError, f"pixel_error: True (numpy.bool_) is not a number; expected {pixels}")),
    ("measure_points", (o, r, v), {"pixel_error": 1j},
     (TypeError, f"pixel_error: 1j (complex) is not a number; expected {pixels}")),
    ("measure_points", (o, r, v), {"pixel_error": 10**400},
     (ValueError, f"pixel_error: {repr(10**400)[:77]}... is out of range; expected {pixels}")),
    ("measure_points", ((0, 0), (10, 0), (3, 4)), {"pixel_error": 1e308},
     (ValueError, "pixel_error: 1e+308 is too large for these points: the uncertainties would not be finite; expected a "
                  "number of pixels small beside the points' coordinates")),
    ("measure_points", (o, r), {}, (TypeError, "measure_points() missing 1 required argument: 'v_spot'")),

    ("format_fixed", (0.55493146, 6, 3), {}, " 0.555"),
    ("format_fixed", (f64(0.55493146), i64(6), numpy.array(3)), {}, " 0.555"),
    ("format_fixed", (Fraction(1, 2), 0, 0), {}, "1"),
    ("format_fixed", (True, 6, 3), {}, (TypeError, f"value: True (bool) is not a number; expected {finite}")),
    ("format_fixed", (b_(True), 6, 3), {}, (TypeError, f"value: True (numpy.bool_) is not a number; expected {finite}")),
    ("format_fixed", (1j, 6, 3), {}, (TypeError, f"value: 1j (complex) is not a number; expected {finite}")),
    ("format_fixed", ("0.5", 6, 3), {}, (TypeError, f"value: '0.5' (str) is not a number; expected {finite}")),
    ("format_fixed", (HUGE, 6, 3), {}, (TypeError, f"value: {CUT} (str) is not a number; expected {finite}", HUGE)),
    ("format_fixed", (math.nan, 6, 3), {}, (ValueError, f"value: nan is out of range; expected {finite}")),
    ("format_fixed", (math.inf, 6, 3), {}, (ValueError, f"value: inf is out of range; expected {finite}")),
    ("format_fixed", (-math.inf, 6, 3), {}, (ValueError, f"value: -inf is out of range; expected {finite}")),
    ("format_fixed", (1.0, 256, 3), {}, (ValueError, "width: 256 is out of range; expected an int 0..255")),
    ("format_fixed", (1.0, 2**31 - 1, 3), {}, (ValueError, "width: 2147483647 is out of range; expected an int 0..255")),
    ("format_fixed", (1.0, -1, 3), {}, (ValueError, "width: -1 is out of range; expected an int 0..255")),
    ("format_fixed", (1.0, True, 3), {}, (TypeError, "width: True (bool) is not an int; expected an int 0..255")),
    ("format_fixed", (1.0, 6.0, 3), {}, (TypeError, "width: 6.0 (float) is not an int; expected an int 0..255")),
    ("format_fixed", (1.0, 6, -1), {}, (ValueError, "decimals: -1 is out of range; expected an int 0..18")),
    ("format_fixed", (1.0, 6, 19), {}, (ValueError, "decimals: 19 is out of range; expected an int 0..18")),
    ("format_fixed", (1.0, 6, b_(False)), {}, (TypeError, "decimals: False (numpy.bool_) is not an int; expected an int 0..18")),
    ("format_fixed", (1.0, 6), {}, (TypeError, "format_fixed() missing 1 required argument: 'decimals'")),
]:
    call = f"{function}(*{args!r}, **{kwargs!r})"[:300]
    if isinstance(expected, tuple):
        error, message, *cut = expected
        try:
            getattr(pelorantis, function)(*args, **kwargs)
        except error as refused:
            got = str(refused)
            assert len(got) < 200, f"{call}: {len(got)} characters: {got!r}"
            if cut:
                # The value's repr() cut short, ending in "...", where the expected message says CUT.
                head, tail = message.split(CUT)
                shown = got[len(head):len(got) - len(tail)]
                assert got.startswith(head) and got.endswith(tail) and shown.endswith("..."), f"{call}: {got!r}"
                assert len(shown) > 12 and repr(cut[0]).startswith(shown[:-3]), f"{call}: {got!r}"
            else:
                assert got == message, f"{call}: {got!r}, expected {message!r}"
        else:
            raise AssertionError(f"{call} was not refused")
    else:
        same(getattr(pelorantis, function)(*args, **kwargs), expected, call)


# help() shows each function's signature once: the one the stub declares, with the same parameters,
# kinds and defaults.
def parameters(node):
    """(name, kind, default) of each parameter of a def of the stub."""
    a, empty = node.args, inspect.Parameter.empty
    defaults = [empty] * (len(a.args) - len(a.defaults)) + [ast.literal_eval(d) for d in a.defaults]
    return ([(p.arg, inspect.Parameter.POSITIONAL_OR_KEYWORD, d) for p, d in zip(a.args, defaults)] +
            [(p.arg, inspect.Parameter.KEYWORD_ONLY, empty if d is None else ast.literal_eval(d))
             for p, d in zip(a.kwonlyargs, a.kw_defaults)])


with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../src/python/pelorantis.pyi")) as f:
    stub = ast.parse(f.read()).body
declared = [node for node in stub if isinstance(node, ast.FunctionDef)]
variables = {node.target.id for node in stub if isinstance(node, ast.AnnAssign)}
# The package's names are its __all__: the stub's functions, its variables and its exception class.
public = {n for n in dir(pelorantis) if not n.startswith("_")}
assert {node.name for node in declared} | (variables - {"__version__"}) | {"StopError"} == public, (declared, public)
assert sorted(pelorantis.__all__) == sorted(public) and "__version__" in variables, pelorantis.__all__
# __version__ is the scripting interface's, program_version the program's own (cmake/version.cmake).
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../cmake/version.cmake")) as f:
    versions = dict(line.strip().rstrip(")").split()[0:2] for line in f if line.startswith("set(PELORANTIS_"))
assert pelorantis.__version__ == versions["set(PELORANTIS_INTERFACE_VERSION"] == "2.0.0", pelorantis.__version__
assert pelorantis.program_version == versions["set(PELORANTIS_VERSION"] == "1.0", pelorantis.program_version
# A package as type checkers expect one (PEP 561): the compiled module, and beside it the stub and py.typed.
package = os.path.dirname(pelorantis.__file__)
assert os.path.basename(pelorantis.__file__) == "__init__.py" and pelorantis._pelorantis.__name__ == "pelorantis._pelorantis"
assert {"__init__.pyi", "py.typed"} <= set(os.listdir(package)), os.listdir(package)
with open(os.path.join(package, "__init__.pyi")) as f:
    assert ast.dump(ast.parse(f.read())) == ast.dump(ast.Module(stub, [])), "the package's stub is not src/python's"
assert any(isinstance(node, ast.ClassDef) and node.name == "StopError" for node in stub)
for node in declared:  # each overload too
    function = getattr(pelorantis, node.name)
    shown = pydoc.render_doc(function, renderer=pydoc.plaintext)
    signature = inspect.signature(function)
    # Neither pybind11's typed signature nor a second one in the text: no "->" at all.
    assert shown.count(f"{node.name}{signature}") == 1 and "->" not in shown, shown
    got = [(p.name, p.kind, p.default) for p in signature.parameters.values()]
    assert got == parameters(node), f"{node.name}: {got}, the stub: {parameters(node)}"


def place(psi, rho, turn, mirror, quadrant=(1, 1), origin=(412.5, 301.25), spacing=41.5):
    """origin, row spot and V on an image whose ten-fold row is turned by `turn` degrees (and the
    image mirrored), V at `psi` degrees from the in-plane row with length rho times the spacing, in
    the quadrant given by the signs across and along the row."""
    t = math.radians(turn)
    row, across = (math.cos(t), math.sin(t)), (-math.sin(t), math.cos(t))
    a, b = quadrant[0] * math.cos(math.radians(psi)), quadrant[1] * math.sin(math.radians(psi))
    length = rho * spacing
    flip = -1 if mirror else 1
    point = lambda dx, dy: (origin[0] + dx, origin[1] + flip * dy)
    return (origin, point(spacing * row[0], spacing * row[1]),
            point(length * (a * across[0] + b * row[0]), length * (a * across[1] + b * row[1])))


def spread(points, error):
    """psi's and rho's uncertainties as documented: for each coordinate of each point, the mean change of a
    step of `error` pixels either way, added in quadrature."""
    at = pelorantis.measure_points(*points, pixel_error=0)
    squares = [0.0, 0.0]
    for i in range(3):
        for j in range(2):
            change = [0.0, 0.0]
            for step in (error, -error):
                moved = [list(p) for p in points]
                moved[i][j] += step
                m = pelorantis.measure_points(*moved, pixel_error=0)
                change = [change[0] + abs(m["psi"] - at["psi"]) / 2, change[1] + abs(m["rho"] - at["rho"]) / 2]
            squares = [squares[0] + change[0] ** 2, squares[1] + change[1] ** 2]
    return math.sqrt(squares[0]), math.sqrt(squares[1])


# measure_points: V placed at a known psi and rho comes back, whatever the turn of the row, a mirrored
# image or V's quadrant; the uncertainties are the documented spread, as match takes them: sigma in
# degrees, sigma_ratio a share of rho.
cases = [(psi, rho, turn, mirror, quadrant) for psi, rho, turn, mirror, quadrant in [
    (0.0, 1.0, 0, False, (1, 1)), (12.5, 2.618, 33, False, (1, -1)), (55.573, 9.699, -121, True, (-1, 1)),
    (89.9, 4.0, 90, True, (-1, -1)), (90.0, 3.5, 200.25, False, (1, 1)), (43.7, 0.25, 7, True, (1, 1))]]
measured = []
for psi, rho, turn, mirror, quadrant in cases:
    points = place(psi, rho, turn, mirror, quadrant)
    m = pelorantis.measure_points(*points, pixel_error=0.75)
    where = f"measure_points at psi {psi}, rho {rho}, turn {turn}, mirror {mirror}, quadrant {quadrant}"
    assert list(m) == ["psi", "rho", "sigma", "sigma_ratio"], (where, list(m))
    assert abs(m["psi"] - psi) < 1e-9 and abs(m["rho"] - rho) < 1e-9, (where, m)
    sigma_psi, sigma_rho = spread(points, 0.75)
    assert abs(m["sigma"] - sigma_psi) < 1e-9 and abs(m["sigma_ratio"] - sigma_rho / rho) < 1e-12, (where, m)
    assert m["sigma"] > 0 and m["sigma_ratio"] > 0, (where, m)
    none = pelorantis.measure_points(*points, pixel_error=0)
    assert none["sigma"] == none["sigma_ratio"] == 0 and none["psi"] == m["psi"], (where, none)
    assert pelorantis.measure_points(*points) == pelorantis.measure_points(*points, pixel_error=1.0), where
    measured.append((points, m))


class Rows:
    """Indexable rows of pairs without being a list or a tuple, as a numpy array of shape (N, 2) is."""

    def __init__(self, rows):
        self.rows = rows

    def __len__(self):
        return len(self.rows)

    def __getitem__(self, i):
        if isinstance(self.rows[i], tuple):
            return Rows(list(self.rows[i]))
        return self.rows[i]


# Arrays of points give, point for point, what single calls give.
columns = [[points[k] for points, _ in measured] for k in range(3)]
singles = [m for _, m in measured]
for origin, row, v in [columns, [tuple(c) for c in columns], [Rows(c) for c in columns]]:
    same(pelorantis.measure_points(origin, row, v, pixel_error=0.75), singles, f"measure_points of {type(origin)}")
same(pelorantis.measure_points(Rows([1.0, 2.0]), (1, 5), (4, 2)), pelorantis.measure_points((1.0, 2.0), (1, 5), (4, 2)),
     "measure_points of one indexable point")
assert pelorantis.measure_points([], [], []) == []
# Any real number is a coordinate: ints, floats, numpy's, Fraction, an integer type.
same(pelorantis.measure_points((Fraction(1, 2), 0), (0.5, Decimal(10)), (Index(10), 10)),
     pelorantis.measure_points((0.5, 0.0), (0.5, 10.0), (10.0, 10.0)), "measure_points of other real types")

# From the image to the ranking: V of (T4, t, 8), placed where the ranking predicts it (its alpha and
# rho) on a turned, mirrored image and read off at whole pixels, ranks (t, 8) first when what
# measure_points reads goes to match as it is: match(phase, **measure_points(...)).
truth = next(h for h in pelorantis.match("T4", psi=45, rho=5)["ranking"] if (h["q"], h["p"]) == ("t", 8))
origin, row, v = (tuple(round(c) for c in p) for p in place(truth["alphaDegrees"], truth["rho"], 23, True, (-1, 1)))
m = pelorantis.measure_points(origin, row, v)
ranking = pelorantis.match("T4", **m)["ranking"]
assert (ranking[0]["q"], ranking[0]["p"]) == ("t", 8), (m, ranking[:3])

assert pelorantis.format_fixed(0.55493146, 6, 3) == " 0.555"
for value, width, decimals, text in [(2.5, 0, 0, "3"), (-0.0004, 6, 3, "-0.000"),
                                     (1.0, 255, 18, " " * 235 + "1." + "0" * 18),
                                     (1e300, 0, 18, "100000000000000005" + "0" * 283 + "." + "0" * 18)]:
    got = pelorantis.format_fixed(value, width, decimals)
    assert got == text, f"format_fixed({value}, {width}, {decimals}): {got!r}"
# A measurement ranked in Python is the batch tool's --measure JSON.
with tempfile.TemporaryDirectory() as work:
    shutil.copytree(template, work, dirs_exist_ok=True)
    arguments = ["--phase", "T4", "--measure", "psi=55.6,rho=9.7", "--tilt", "2.1,-4.0", "--tilt", "20.5,11.2",
                 "--eta", "12", "--json", "-"]
    done = subprocess.run([batch, *arguments], cwd=work, capture_output=True, check=True)
    same(pelorantis.match("T4", psi=55.6, rho=9.7, tilts=[(2.1, -4.0), (20.5, 11.2)], eta=12),
         json.loads(done.stdout), "match")
    # G named: the one reading is a zone axis reached from it.
    arguments = ["--phase", "T14", "--measure", "psi=74.8,rho=27.97", "--g", "0,0", "--tilt", "-17.7,-4.95",
                 "--json", "-"]
    done = subprocess.run([batch, *arguments], cwd=work, capture_output=True, check=True)
    named = pelorantis.match("T14", psi=74.8, rho=27.97, tilts=[(-17.7, -4.95)], g=(0, 0))
    same(named, json.loads(done.stdout), "match with g")
    assert named["measurement"]["g"] == {"tx": 0, "ty": 0} and named["ranking"][0]["tiltRows"] == [1], named
    assert not named["plan"]["ambiguous"] and named["plan"]["alternativeRows"] == [], named["plan"]
    unnamed = pelorantis.match("T14", psi=74.8, rho=27.97, tilts=[(0, 0), (-17.7, -4.95)])
    assert unnamed["plan"]["ambiguous"] and [0, 1] in unnamed["plan"]["alternativeRows"], unnamed["plan"]
# An error stop of the program's file operations arrives as StopError, an OSError with its code.
try:
    pelorantis._pelorantis._error_stop(2, "cannot open", "SYSTEM\\pelor.hlp", "No such file or directory")
except pelorantis.StopError as stop:
    assert isinstance(stop, OSError) and stop.errno == 2 and stop.filename == "SYSTEM\\pelor.hlp", stop
    assert stop.strerror == "cannot open: No such file or directory" and stop.operation == "cannot open", stop
else:
    raise AssertionError("_error_stop raised nothing")

# rows(): one flat record per candidate, its fields those of the run, the vector, the spot, the
# trace row and the candidate; a vector without any keeps a record of its own.
two = pelorantis.run("T4", [("t", 3), ("1/t", 2)])
records = pelorantis.rows(two)
candidates = [(v, s, c) for v in two["vectors"] for s in v["spots"] for c in s["candidates"]]
assert len(records) == len(candidates) > 0, (len(records), len(candidates))
for record, (v, s, c) in zip(records, candidates):
    assert record["vector"] == v["vector"] and record["p"] == v["p"] and record["spot"] == s["number"]
    assert record["traceAngleToAxis"] == v["traceTable"][c["traceRow"] - 1]["angleToAxis"]
    assert [record[f"h{j}"] for j in range(1, 7)] == c["indices"]
    assert record["tiltFromG"] == c["tiltFromG"] and record["accepted"] == c["accepted"]
assert len(pelorantis.rows([two, two])) == 2 * len(records)
try:
    pelorantis.rows("T4")
except TypeError:
    pass
else:
    raise AssertionError("rows('T4') was not refused")

# The fields of a flat row that belong to a spot, its trace row or a candidate: None in the record of
# a vector that has none, the vector's and the run's fields given.
NOT_OF_A_VECTOR = ["spot", "kind", "plotX", "plotY", "screenX", "screenY", "slot", "referenceRow", "traceRow",
                   "h1", "h2", "h3", "h4", "h5", "h6", "theta", "delta", "x", "y", "z", "accepted", "tiltFromG",
                   "spotAngleToAxis", "azimuth", "traceAngleToAxis"]
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../cmake/version.cmake")) as f:
    INTERFACE = next(line.split()[1].rstrip(")") for line in f if line.startswith("set(PELORANTIS_INTERFACE_VERSION"))
three = pelorantis.run("T4", [("t", 1), ("1/tt", 6), ("1/t", 2)])  # 1/tt 6 finds no candidate
assert not any(s["candidates"] for s in three["vectors"][1]["spots"])
kept = pelorantis.rows(three)
assert [r["vector"] for r in kept] == sorted(r["vector"] for r in kept) and {r["vector"] for r in kept} == {1, 2, 3}
alone = [r for r in kept if r["vector"] == 2]
assert len(alone) == 1 and all(alone[0][k] is None for k in NOT_OF_A_VECTOR), alone
assert (alone[0]["q"], alone[0]["p"], alone[0]["qNumber"], alone[0]["phaseNumber"]) == ("1/tt", 6, 4, 2), alone
assert all(type(alone[0][k]) is float for k in ("qFactor", "qReport", "alpha", "alphaDegrees", "axialRatio"))
assert all(r["version"] == INTERFACE for r in kept) and three["version"] == INTERFACE

# rows() and the batch tool's --csv are one table: the same columns in the same order, and the same
# values, read back exactly; the sweep of every single-vector set of the window keeps all 576 runs,
# also those without any candidate.
def csv_of(arguments):
    """The batch tool's CSV for the arguments, as text."""
    with tempfile.TemporaryDirectory() as work:
        shutil.copytree(template, work, dirs_exist_ok=True)
        done = subprocess.run([batch, *arguments, "--csv", "out.csv"], cwd=work, capture_output=True, text=True)
        assert done.returncode == 0, done.stderr
        with open(f"{work}/out.csv", newline="") as f:
            return f.read()


swept_csv = csv_of(["--sweep", "all"])
swept_rows = pelorantis.rows(pelorantis.sweep())
header = swept_csv.split("\r\n", 1)[0].split(",")
assert all(list(record) == header for record in swept_rows), (header, list(swept_rows[0]))
window = [(phase, q, p) for n, phase in enumerate(PHASES, 1) for q in QS for p in range(1, 4 * n + 1)]
assert list(dict.fromkeys((r["phase"], r["q"], r["p"]) for r in swept_rows)) == window
empty = [r for r in swept_rows if r["slot"] is None]
assert len({(r["phase"], r["q"], r["p"]) for r in empty}) == len(empty) > 0, len(empty)
assert all(r[k] is None for r in empty for k in NOT_OF_A_VECTOR)
# Read with the standard library, each field is its record's value: true/false, a whole number, a
# real to the bit (float() reads the shortest text exactly) and written as one, a text, or empty.
fields = list(csv.DictReader(io.StringIO(swept_csv, newline="")))
assert len(fields) == len(swept_rows), (len(fields), len(swept_rows))
for i, (record, row) in enumerate(zip(swept_rows, fields)):
    for key, value in record.items():
        field, where = row[key], f"CSV row {i + 1}, {key}"
        if value is None:
            assert field == "", f"{where}: {field!r} for None"
        elif isinstance(value, bool):
            assert field == ("true" if value else "false"), f"{where}: {field!r} for {value}"
        elif isinstance(value, int):
            assert field == str(value), f"{where}: {field!r} for {value}"
        elif isinstance(value, float):
            assert float(field).hex() == value.hex() and ("." in field or "e" in field), f"{where}: {field!r}"
        else:
            assert field == value, f"{where}: {field!r} for {value!r}"
try:
    import pandas
except ImportError:
    pandas = None
    print("rows() and the CSV under pandas: skipped, pandas is not installed")
if pandas is not None:
    # pandas' default reader ('high' precision) is not correctly rounded: some doubles no text
    # reaches through it, so the exact values take float_precision="round_trip" (docs/results.md).
    # Column by column, types too: whole numbers and reals, and the empty fields as NaN.
    frame = pandas.DataFrame(swept_rows)
    read = pandas.read_csv(io.StringIO(swept_csv), float_precision="round_trip")
    assert list(read.columns) == list(frame.columns), (list(read.columns), list(frame.columns))
    for column in frame.columns:
        pandas.testing.assert_series_equal(read[column], frame[column], check_exact=True, obj=column)
    # A run whose vectors all find candidates: int columns stay int64 and accepted bool, as in rows().
    one = pandas.read_csv(io.StringIO(csv_of(["--phase", "T4", "--vector", "t,3", "--vector", "1/t,2"])),
                          float_precision="round_trip")
    assert one["accepted"].dtype == bool and one["spot"].dtype == "int64" and one["z"].dtype == "float64"
    pandas.testing.assert_frame_equal(one, pandas.DataFrame(records),
                                      check_exact=True)

# A sweep is the runs it names, in order, each as run() gives it but for its source.
swept = pelorantis.sweep(["T2", "T6"], ["t", "1/tt"], (2, 3))
assert len(swept) == 8, len(swept)
for got, (phase, q, p) in zip(swept, [(f, s, n) for f in ("T2", "T6") for s in ("t", "1/tt") for n in (2, 3)]):
    expected = pelorantis.run(phase, [(q, p)])
    expected["source"] = "the sweep"
    same(got, expected, f"sweep {phase} {q} {p}")
assert len(pelorantis.sweep()) == 576


def as_built_one_by_one(node, where):
    """Each dict and list of a tree takes no more memory than the same one built a field or an item
    at a time (as json.loads builds them), and the collector tracks it as it would that one."""
    if isinstance(node, dict):
        grown = {}
        for key, value in node.items():
            grown[key] = value
        children = node.items()
    elif isinstance(node, list):
        grown = []
        for value in node:
            grown.append(value)
        children = enumerate(node)
    else:
        return
    assert sys.getsizeof(node) <= sys.getsizeof(grown), f"{where}: {sys.getsizeof(node)} bytes, {sys.getsizeof(grown)} grown"
    assert gc.is_tracked(node) == gc.is_tracked(grown), f"{where}: tracked {gc.is_tracked(node)}"
    for key, value in children:
        as_built_one_by_one(value, f"{where}[{key!r}]")


nine = [("t", 1), ("1", 1), ("1/t", 1), ("1/tt", 1), ("t", 2), ("1", 2), ("1/t", 2), ("1/tt", 2), ("t", 3)]
for tree, where in ((pelorantis.run("T2", nine), "run"), (pelorantis.sweep(["T4"], ["t"], (1, 3)), "sweep"),
                    (pelorantis.match("T4", psi=30, rho=2.5, tilts=[(10, 5), (20, -3)]), "match"),
                    (pelorantis.simulate("T2", (1, 0, 0, 0, 0, 0)), "simulate")):
    as_built_one_by_one(tree, where)
# With other cores, the sweep records each run's tree where it is worked out and makes the objects
# from the record; on one core it builds them directly. Both are the same objects, down to each
# one's memory and tracking, for every run of the window (also those without any candidate).
def footprint(node):
    """The memory of every object of a tree, sys.getsizeof each."""
    inside = node.values() if isinstance(node, dict) else node if isinstance(node, list) else ()
    return sys.getsizeof(node) + sum(footprint(value) for value in inside)


if hasattr(os, "sched_getaffinity") and len(os.sched_getaffinity(0)) > 1:
    cores = os.sched_getaffinity(0)
    recorded = pelorantis.sweep()
    os.sched_setaffinity(0, {min(cores)})
    try:
        direct = pelorantis.sweep()
    finally:
        os.sched_setaffinity(0, cores)
    same(recorded, direct, "sweep on all cores against one")
    assert footprint(recorded) == footprint(direct), (footprint(recorded), footprint(direct))
    as_built_one_by_one(recorded, "sweep on all cores")
    as_built_one_by_one(direct, "sweep on one core")
    del recorded, direct
else:
    print("a sweep on all cores against one: skipped, this process has one core")
# The collector is held off while a tree is built, and is as it was after: on, or off when it was off.
assert gc.isenabled()
pelorantis.run("T2", nine)
assert gc.isenabled()
gc.disable()
pelorantis.sweep(["T2"], ["t"], 1)
assert not gc.isenabled()
gc.enable()
# find_spots and fit_two_fold on synthetic micrographs.
import micrograph_checks  # noqa: E402 (beside this file)

patterns = micrograph_checks.check(same)
micrograph_checks.same_as_batch(batch)
# simulate() is --simulate's JSON, value for value; its refusals name the argument.
for phase, axis, kv in (("T2", (1, 0, 0, 0, 0, 0), 0.0), ("T8", (2, -2, -3, 0, 3, 3), 200.0)):
    tool = subprocess.run([batch, "--phase", phase, "--simulate", ",".join(map(str, axis)), "--kv", str(kv), "--json", "-"],
                          capture_output=True, text=True, check=True)
    same(pelorantis.simulate(phase, axis, kv=kv), json.loads(tool.stdout), f"simulate {phase} {axis}")
for call, error, message in (
        (lambda: pelorantis.simulate("T2", (1, 0, 0)), ValueError, "zone_axis: (1, 0, 0) is not six indices"),
        (lambda: pelorantis.simulate("T2", "100000"), TypeError, "zone_axis: '100000' (str) is not a sequence"),
        (lambda: pelorantis.simulate("T2", (1, 0, 0, 0, 0, 0.5)), TypeError, "zone_axis[5]: 0.5"),
        (lambda: pelorantis.simulate("T2", (0, 0, 0, 0, 0, 0)), ValueError, ""),
        (lambda: pelorantis.simulate("T2", (1, 0, 0, 0, 0, 0), kv="200"), TypeError, "kv: '200'")):
    try:
        call()
    except error as refused:
        assert message in str(refused), (str(refused), message)
    else:
        raise AssertionError(f"not refused: {message}")
print(f"python module: {len(sets) + len(runs)} runs as the batch tool gives them, also on four threads; "
      f"refusals whole and printable; measure_points to match; {patterns} micrographs read and ranked")
