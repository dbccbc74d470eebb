"""The Python module computes the same run as the batch tool: its result is what json.loads makes of
the batch tool's --json for the same values (the same types, values to the bit and keys in the same
order), also when runs go on several Python threads. Each argument has one spelling; any other
raises TypeError or ValueError naming the argument, the value and what is taken. measure_points
reads psi and rho off an image's pixels for match.

Usage: test_module.py PELORANTIS_BATCH WORKDIR_TEMPLATE (the module on PYTHONPATH)."""
import ast
import inspect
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

# One spelling per value. Every argument that takes a phase, a Q or a P, each case accepted (the same
# result as the plain spelling) or refused: a TypeError for the wrong type, a ValueError for a wrong
# value of the right type, the message whole (the argument, the value as repr() shows it, so no raw
# byte reaches a terminal, and what is taken).
class Index:
    """An integer type that is not int: numpy.int64 and the like."""

    def __init__(self, value):
        self.value = value

    def __index__(self):
        return self.value

    def __repr__(self):
        return f"Index({self.value})"


one = [("t", 1)]
phases = "one of 'T2', 'T4', 'T6', 'T8', 'T10', 'T12', 'T14', 'T16'"
symbols = "one of 't', '1', '1/t', '1/tt'"
numbers = "an int 1..4 (t, 1, 1/t, 1/tt in that order) with q_number=True"
run_q = f"{symbols}, or {numbers}"
ps = "an int 1..255"
pairs = "1 to 9 pairs (q, p)"
sweep_p = "None, an int 1..255 or a pair of them (least, largest)"
base = pelorantis.run("T4", [("1/t", 7)])
swept = dict(base, source="the sweep")
ranked = pelorantis.match("T4", psi=30, max_p=8)
for function, args, kwargs, expected in [
    ("run", ("T4", (["1/t", 7],)), {}, base),
    ("run", ("T4", [("1/t", 7)]), {"q_number": False}, base),
    ("run", ("T4", [(3, 7)]), {"q_number": True}, base),
    ("run", ("T4", [("1/t", Index(7))]), {}, base),
    ("run", ("T4", [(Index(3), Index(7))]), {"q_number": True}, base),
    ("run", ("t4", one), {}, (ValueError, f"phase: 't4' is not a phase; expected {phases}")),
    ("run", ("T3", one), {}, (ValueError, f"phase: 'T3' is not a phase; expected {phases}")),
    ("run", ("2", one), {}, (ValueError, f"phase: '2' is not a phase; expected {phases}")),
    ("run", ("T4 ", one), {}, (ValueError, f"phase: 'T4 ' is not a phase; expected {phases}")),
    ("run", ("T2\x00\x1b[31m", one), {}, (ValueError, f"phase: 'T2\\x00\\x1b[31m' is not a phase; expected {phases}")),
    ("run", ("T2\u00e9", one), {}, (ValueError, f"phase: 'T2\u00e9' is not a phase; expected {phases}")),
    ("run", (2, one), {}, (TypeError, f"phase: 2 (int) is not a str; expected {phases}")),
    ("run", (9, one), {}, (TypeError, f"phase: 9 (int) is not a str; expected {phases}")),
    ("run", (2**40, one), {}, (TypeError, f"phase: 1099511627776 (int) is not a str; expected {phases}")),
    ("run", (Index(2), one), {}, (TypeError, f"phase: Index(2) (Index) is not a str; expected {phases}")),
    ("run", (True, one), {}, (TypeError, f"phase: True (bool) is not a str; expected {phases}")),
    ("run", (4.0, one), {}, (TypeError, f"phase: 4.0 (float) is not a str; expected {phases}")),
    ("run", (b"T4", one), {}, (TypeError, f"phase: b'T4' (bytes) is not a str; expected {phases}")),
    ("run", (bytearray(b"T4"), one), {},
     (TypeError, f"phase: bytearray(b'T4') (bytearray) is not a str; expected {phases}")),
    ("run", (None, one), {}, (TypeError, f"phase: None (NoneType) is not a str; expected {phases}")),
    ("run", ("T2", [("x", 1)]), {}, (ValueError, f"q of vector 1: 'x' is not a Q symbol; expected {symbols}")),
    ("run", ("T2", [("1/T", 1)]), {}, (ValueError, f"q of vector 1: '1/T' is not a Q symbol; expected {symbols}")),
    ("run", ("T2", [("t\x00\x07", 1)]), {},
     (ValueError, f"q of vector 1: 't\\x00\\x07' is not a Q symbol; expected {symbols}")),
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
    ("run", ("T2", [(2.0, 1)]), {"q_number": True},
     (TypeError, f"q of vector 1: 2.0 (float) is not an int; expected {numbers}")),
    ("run", ("T2", one), {"q_number": 1}, (TypeError, "q_number: 1 (int) is not a bool; expected True or False")),
    ("run", ("T2", one), {"q_number": None},
     (TypeError, "q_number: None (NoneType) is not a bool; expected True or False")),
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
    ("run", ("T2", [("t", 2.0)]), {}, (TypeError, f"p of vector 1: 2.0 (float) is not an int; expected {ps}")),
    ("run", ("T2", [("t", float("nan"))]), {}, (TypeError, f"p of vector 1: nan (float) is not an int; expected {ps}")),
    ("run", ("T2", [("t", Decimal("2.7"))]), {},
     (TypeError, f"p of vector 1: Decimal('2.7') (decimal.Decimal) is not an int; expected {ps}")),
    ("run", ("T2", [("t", "1\x002")]), {}, (TypeError, f"p of vector 1: '1\\x002' (str) is not an int; expected {ps}")),
    ("run", ("T2", [("t", "\ud800")]), {}, (TypeError, f"p of vector 1: '\\ud800' (str) is not an int; expected {ps}")),
    ("run", ("T2", [("t", [1])]), {}, (TypeError, f"p of vector 1: [1] (list) is not an int; expected {ps}")),
    ("run", ("T2", []), {}, (ValueError, f"vectors: [] holds 0 pairs; expected {pairs}")),
    ("run", ("T2", one * 10), {}, (ValueError, f"vectors: {repr(one * 10)[:77]}... holds 10 pairs; expected {pairs}")),
    ("run", ("T2", "t1"), {}, (TypeError, f"vectors: 't1' (str) is not a sequence of pairs; expected {pairs}")),
    ("run", ("T2", None), {}, (TypeError, f"vectors: None (NoneType) is not a sequence of pairs; expected {pairs}")),
    ("run", ("T2", [("t",)]), {}, (ValueError, "vector 1: ('t',) is not a pair; expected a pair (q, p)")),
    ("run", ("T2", [("t", 1, 2)]), {}, (ValueError, "vector 1: ('t', 1, 2) is not a pair; expected a pair (q, p)")),
    ("run", ("T2", [("t", 1), "t1"]), {}, (TypeError, "vector 2: 't1' (str) is not a pair; expected a pair (q, p)")),
    ("match", ("T4",), {"psi": 30, "max_p": Index(8)}, ranked),
    ("match", ("t4",), {"psi": 30}, (ValueError, f"phase: 't4' is not a phase; expected {phases}")),
    ("match", (2,), {"psi": 30}, (TypeError, f"phase: 2 (int) is not a str; expected {phases}")),
    ("match", ("T4",), {"psi": 30, "max_p": 0}, (ValueError, f"max_p: 0 is out of range; expected {ps}")),
    ("match", ("T4",), {"psi": 30, "max_p": 256}, (ValueError, f"max_p: 256 is out of range; expected {ps}")),
    ("match", ("T4",), {"psi": 30, "max_p": True}, (TypeError, f"max_p: True (bool) is not an int; expected {ps}")),
    ("match", ("T4",), {"psi": 30, "max_p": 8.0}, (TypeError, f"max_p: 8.0 (float) is not an int; expected {ps}")),
    ("match", ("T4",), {"psi": 30, "max_p": "8"}, (TypeError, f"max_p: '8' (str) is not an int; expected {ps}")),
    ("sweep", (("T4",), ("1/t",), Index(7)), {}, [swept]),
    ("sweep", (["T4"], ["1/t"], [7, 7]), {}, [swept]),
    ("sweep", (), {"phases": ["t4"]}, (ValueError, f"phases[0]: 't4' is not a phase; expected {phases}")),
    ("sweep", (), {"phases": ["T4", 4]}, (TypeError, f"phases[1]: 4 (int) is not a str; expected {phases}")),
    ("sweep", (), {"phases": "T4"},
     (TypeError, f"phases: 'T4' (str) is not a list; expected None or a list, each {phases}")),
    ("sweep", (), {"q": ["2"]}, (ValueError, f"q[0]: '2' is not a Q symbol; expected {symbols}")),
    ("sweep", (), {"q": [2]}, (TypeError, f"q[0]: 2 (int) is not a str; expected {symbols}")),
    ("sweep", (), {"p": 0}, (ValueError, f"p: 0 is out of range; expected {sweep_p}")),
    ("sweep", (), {"p": (5, 3)}, (ValueError, "p: (5, 3) runs backwards; expected a pair (least, largest)")),
    ("sweep", (), {"p": (1, 2, 3)}, (ValueError, f"p: (1, 2, 3) is not a pair; expected {sweep_p}")),
    ("sweep", (), {"p": True}, (TypeError, f"p: True (bool) is not an int; expected {sweep_p}")),
    ("sweep", (), {"p": "3"}, (TypeError, f"p: '3' (str) is not an int; expected {sweep_p}")),
    ("sweep", (), {"p": (1, 2.0)}, (TypeError, f"p[1]: 2.0 (float) is not an int; expected {sweep_p}")),
]:
    call = f"{function}(*{args!r}, **{kwargs!r})"
    if isinstance(expected, tuple):
        error, message = expected
        try:
            getattr(pelorantis, function)(*args, **kwargs)
        except error as refused:
            assert str(refused) == message, f"{call}: {str(refused)!r}, expected {message!r}"
        else:
            raise AssertionError(f"{call} was not refused")
    else:
        same(getattr(pelorantis, function)(*args, **kwargs), expected, call)
# q_number is given by name only, so that a stray third value is no switch.
try:
    pelorantis.run("T2", one, True)
except TypeError:
    pass
else:
    raise AssertionError("run('T2', one, True) was not refused")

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
# The module's names are the stub's functions and its exception class.
public = {n for n in dir(pelorantis) if not n.startswith("_")}
assert {node.name for node in declared} | {"StopError"} == public, (declared, public)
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
    """sigmaPsi and sigmaRho as documented: for each coordinate of each point, the mean change of a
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
# image or V's quadrant; the sigmas are the documented spread.
cases = [(psi, rho, turn, mirror, quadrant) for psi, rho, turn, mirror, quadrant in [
    (0.0, 1.0, 0, False, (1, 1)), (12.5, 2.618, 33, False, (1, -1)), (55.573, 9.699, -121, True, (-1, 1)),
    (89.9, 4.0, 90, True, (-1, -1)), (90.0, 3.5, 200.25, False, (1, 1)), (43.7, 0.25, 7, True, (1, 1))]]
measured = []
for psi, rho, turn, mirror, quadrant in cases:
    points = place(psi, rho, turn, mirror, quadrant)
    m = pelorantis.measure_points(*points, pixel_error=0.75)
    where = f"measure_points at psi {psi}, rho {rho}, turn {turn}, mirror {mirror}, quadrant {quadrant}"
    assert list(m) == ["psi", "rho", "sigmaPsi", "sigmaRho", "layerSpacing", "length"], (where, list(m))
    assert abs(m["psi"] - psi) < 1e-9 and abs(m["rho"] - rho) < 1e-9, (where, m)
    assert abs(m["layerSpacing"] - 41.5) < 1e-9 and abs(m["length"] - rho * 41.5) < 1e-9, (where, m)
    sigma_psi, sigma_rho = spread(points, 0.75)
    assert abs(m["sigmaPsi"] - sigma_psi) < 1e-9 and abs(m["sigmaRho"] - sigma_rho) < 1e-12, (where, m)
    assert m["sigmaPsi"] > 0 and m["sigmaRho"] > 0, (where, m)
    none = pelorantis.measure_points(*points, pixel_error=0)
    assert none["sigmaPsi"] == none["sigmaRho"] == 0 and none["psi"] == m["psi"], (where, none)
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

point = "a pair (x, y) of finite numbers, pixels of the image"
spot = "the first spot of the ten-fold row, away from the origin"
pixels = "a number of pixels >= 0"
o, r, v = (100, 200), (100, 240), (1, 3)
for args, kwargs, error, message in [
    ((o, o, v), {}, ValueError, f"row_spot: (100, 200) lies on the origin (100, 200); expected {spot}"),
    ((o, r, (100.0, 200.0)), {}, ValueError,
     "v_spot: (100.0, 200.0) lies on the origin (100, 200); expected the reflection V, away from the origin"),
    ((o, r, (math.nan, 3)), {}, ValueError,
     f"v_spot: (nan, 3) holds a coordinate that is not finite; expected {point}"),
    (((100, -math.inf), r, v), {}, ValueError,
     f"origin: (100, -inf) holds a coordinate that is not finite; expected {point}"),
    ((o, (10**400, 240), v), {}, ValueError,
     f"row_spot: {repr((10**400, 240))[:77]}... holds a coordinate that is not finite; expected {point}"),
    (((1e308, 0), (-1e308, 0), v), {}, ValueError,
     "origin, row_spot, v_spot: (1e+308, 0), (-1e+308, 0), (1, 3) lie too far apart; expected distances that are "
     "finite numbers"),
    ((o, (100, 240, 0), v), {}, ValueError, f"row_spot: (100, 240, 0) is not a pair; expected {point}"),
    ((o, (100, "240"), v), {}, TypeError, f"row_spot: (100, '240') holds '240' (str), not a number; expected {point}"),
    ((o, r, (True, 3)), {}, TypeError, f"v_spot: (True, 3) holds True (bool), not a number; expected {point}"),
    ((o, r, (1j, 3)), {}, TypeError, f"v_spot: (1j, 3) holds 1j (complex), not a number; expected {point}"),
    ((None, r, v), {}, TypeError, f"origin: None (NoneType) is not a pair; expected {point}"),
    (("xy", r, v), {}, TypeError, f"origin: 'xy' (str) is not a pair; expected {point}"),
    ((o, [r], v), {}, TypeError,
     f"row_spot: [(100, 240)] is a sequence of points where origin is one point; expected {point}, as origin is"),
    (([o], [r], v), {}, TypeError,
     "v_spot: (1, 3) is one point where origin is a sequence of points; expected a sequence of pairs (x, y), "
     "as origin is"),
    (([o] * 2, [r] * 2, [v]), {}, ValueError,
     "v_spot: [(1, 3)] has length 1 where origin has length 2; expected as many points as origin"),
    (([o] * 2, [r, o], [v] * 2), {}, ValueError,
     f"row_spot[1]: (100, 200) lies on the origin (100, 200); expected {spot}"),
    (([o, (1, "y")], [r] * 2, [v] * 2), {}, TypeError,
     f"origin[1]: (1, 'y') holds 'y' (str), not a number; expected {point}"),
    ((o, r, v), {"pixel_error": -0.5}, ValueError, f"pixel_error: -0.5 is out of range; expected {pixels}"),
    ((o, r, v), {"pixel_error": math.nan}, ValueError, f"pixel_error: nan is out of range; expected {pixels}"),
    ((o, r, v), {"pixel_error": "1"}, TypeError, f"pixel_error: '1' (str) is not a number; expected {pixels}"),
    ((o, r, v), {"pixel_error": True}, TypeError, f"pixel_error: True (bool) is not a number; expected {pixels}"),
    ((o, r, v), {"pixel_error": 10**400}, ValueError,
     f"pixel_error: {repr(10**400)[:77]}... is out of range; expected {pixels}"),
]:
    call = f"measure_points(*{args!r}, **{kwargs!r})"
    try:
        pelorantis.measure_points(*args, **kwargs)
    except error as refused:
        assert str(refused) == message, f"{call}: {str(refused)!r}, expected {message!r}"
    else:
        raise AssertionError(f"{call} was not refused")

# From the image to the ranking: V of (T4, t, 8), placed where the ranking predicts it (its alpha and
# rho) on a turned, mirrored image and read off at whole pixels, ranks (t, 8) first when measure_points'
# psi and rho go to match with their sigmas.
truth = next(h for h in pelorantis.match("T4", psi=45, rho=5)["ranking"] if (h["q"], h["p"]) == ("t", 8))
origin, row, v = (tuple(round(c) for c in p) for p in place(truth["alphaDegrees"], truth["rho"], 23, True, (-1, 1)))
m = pelorantis.measure_points(origin, row, v)
ranking = pelorantis.match("T4", psi=m["psi"], rho=m["rho"], sigma=m["sigmaPsi"],
                           sigma_ratio=m["sigmaRho"] / m["rho"])["ranking"]
assert (ranking[0]["q"], ranking[0]["p"]) == ("t", 8), (m, ranking[:3])

assert pelorantis.format_fixed(0.55493146, 6, 3) == " 0.555"
for value, width, decimals, text in [(2.5, 0, 0, "3"), (-0.0004, 6, 3, "-0.000"),
                                     (1.0, 255, 18, " " * 235 + "1." + "0" * 18),
                                     (1e300, 0, 18, "100000000000000005" + "0" * 283 + "." + "0" * 18)]:
    got = pelorantis.format_fixed(value, width, decimals)
    assert got == text, f"format_fixed({value}, {width}, {decimals}): {got!r}"
for value, width, decimals, reason in [
    (float("nan"), 6, 3, "value nan is not a finite number"),
    (float("inf"), 6, 3, "value inf is not a finite number"),
    (float("-inf"), 6, 3, "value -inf is not a finite number"),
    (1.0, 256, 3, "width 256 is not in 0..255"),
    (1.0, 2**31 - 1, 3, "width 2147483647 is not in 0..255"),
    (1.0, -1, 3, "width -1 is not in 0..255"),
    (1.0, 6, -1, "decimals -1 is not in 0..18"),
    (1.0, 6, 19, "decimals 19 is not in 0..18"),
]:
    try:
        pelorantis.format_fixed(value, width, decimals)
    except ValueError as refused:
        assert str(refused) == reason, f"format_fixed({value}, {width}, {decimals}): {str(refused)!r}"
    else:
        raise AssertionError(f"format_fixed({value}, {width}, {decimals}) was not refused")

# A measurement ranked in Python is the batch tool's --measure JSON, and refusals raise ValueError.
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
try:
    pelorantis.measure_points((0, 0), (10, 0), (3, 4), pixel_error=1e308)
except ValueError as refused:
    assert str(refused).startswith("pixel_error: 1e+308 is too large for these points"), str(refused)
else:
    raise AssertionError("measure_points with pixel_error=1e308 was not refused")
for arguments, reason in [
    ({}, "nothing measured"),
    ({"psi": 91}, "psi must be a number of degrees in 0..90"),
    ({"rho": -1}, "rho must be a number above 0"),
    ({"psi": float("nan")}, "psi must be a number of degrees in 0..90"),
    ({"psi": 30, "tilts": [(0, 0), (0, 100)]}, "a tilt reading must be two numbers of degrees in -90..90"),
    ({"psi": 30, "sigma": 1e-300}, "the uncertainties are too small for chi-square to be a finite number"),
    ({"psi": 30, "g": (0, 95)}, "G's reading must be two numbers of degrees in -90..90"),
    ({"g": (0, 0)}, "nothing measured: give psi, rho or a tilt reading besides G"),
]:
    try:
        pelorantis.match("T4", **arguments)
    except ValueError as refused:
        assert reason in str(refused), f"match({arguments}): {str(refused)!r}"
    else:
        raise AssertionError(f"match({arguments}) was not refused")

# An error stop of the program's file operations arrives as StopError, an OSError with its code.
try:
    pelorantis._error_stop(2, "cannot open", "SYSTEM\\pelor.hlp", "No such file or directory")
except pelorantis.StopError as stop:
    assert isinstance(stop, OSError) and stop.errno == 2 and stop.filename == "SYSTEM\\pelor.hlp", stop
    assert stop.strerror == "cannot open: No such file or directory" and stop.operation == "cannot open", stop
else:
    raise AssertionError("_error_stop raised nothing")

# rows(): one flat record per candidate, its fields those of the run, the vector, the spot, the
# trace row and the candidate.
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

# A sweep is the runs it names, in order, each as run() gives it but for its source.
swept = pelorantis.sweep(["T2", "T6"], ["t", "1/tt"], (2, 3))
assert len(swept) == 8, len(swept)
for got, (phase, q, p) in zip(swept, [(f, s, n) for f in ("T2", "T6") for s in ("t", "1/tt") for n in (2, 3)]):
    expected = pelorantis.run(phase, [(q, p)])
    expected["source"] = "the sweep"
    same(got, expected, f"sweep {phase} {q} {p}")
assert len(pelorantis.sweep()) == 576
print(f"python module: {len(sets) + len(runs)} runs as the batch tool gives them, also on four threads; "
      "refusals whole and printable; measure_points to match")
