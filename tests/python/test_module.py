"""The Python module computes the same run as the batch tool: its result is what json.loads makes of
the batch tool's --json for the same values (the same types, values to the bit and keys in the same
order), also when runs go on several Python threads, and refused values raise ValueError with the
batch tool's reason.

Usage: test_module.py PELORANTIS_BATCH WORKDIR_TEMPLATE (the module on PYTHONPATH)."""
import json
import random
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor
from decimal import Decimal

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
        # Numbers for Q and the phase give the same run as the symbols.
        numbers = [(QS.index(q) + 1, p) for q, p in vectors]
        same(pelorantis.run(PHASES.index(phase) + 1, numbers), got, f"{phase} {numbers}")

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
        # Q by its symbol or its number, at random: the module takes either.
        given = [(draw.choice([q, QS[q - 1]]), p) for q, p in vectors]
        serial.append(pelorantis.run(PHASES[phase - 1], given))
        same(serial[-1], run, f"{PHASES[phase - 1]} {given}")

    # The computation lets other Python threads run: runs on four threads at once are the same runs.
    with ThreadPoolExecutor(4) as threads:
        parallel = list(threads.map(lambda s: pelorantis.run(*s), sets * 2))
    for i, run in enumerate(parallel):
        same(run, serial[i % len(sets)], f"run {i} on four threads")

    for phase, vectors, reason in [("T3", [("t", 1)], "phase is neither"), ("T2", [("x", 1)], "q \"x\""),
                                   ("T2", [("t", 0)], "p 0 is not in 1..255"), ("T2", [], "number of vectors 0")]:
        try:
            pelorantis.run(phase, vectors)
        except ValueError as refused:
            assert reason in str(refused), str(refused)
        else:
            raise AssertionError(f"{phase} {vectors} was not refused")

# The reasons whole: values shown as given, 64-bit numbers refused by their range, what no count
# is refused as such, and no byte of a value raw (what follows a NUL included).
one = [("t", 1)]
for phase, vectors, reason in [
    ("T2", [("t", 40000)], "p 40000 is not in 1..255"),
    ("T2", [("t", "40000")], "p 40000 is not in 1..255"),
    ("T2", [("t", -2**63)], "p -9223372036854775808 is not in 1..255"),
    ("T2", [("t", 2**63)], "p is not a whole number: 9223372036854775808"),
    ("T2", [("t", 10**30)], "p is not a whole number: 1000000000000000000000000000000"),
    ("T2", [("t", True)], "p is not a whole number: True"),
    ("T2", [("t", False)], "p is not a whole number: False"),
    ("T2", [("t", 2.0)], "p is not a whole number: 2.0"),
    ("T2", [("t", float("nan"))], "p is not a whole number: nan"),
    ("T2", [("t", Decimal("2.7"))], "p is not a whole number: 2.7"),
    ("T2", [("t", "1\x002")], 'p is not a whole number: "1\\x002"'),
    ("T2", [("t", "\ud800")], 'p is not a whole number: "\\xED\\xA0\\x80"'),
    (9, one, "phase 9 is not in 1..8"),
    (2**40, one, "phase 1099511627776 is not in 1..8"),
    (True, one, "phase is neither T2..T16 nor a whole number: True"),
    (4.0, one, "phase is neither T2..T16 nor a whole number: 4.0"),
    ("T2\x00\x1b[31m", one, 'phase is neither T2..T16 nor a whole number: "T2\\x00\\x1B[31m"'),
    ("T2\u00e9", one, 'phase is neither T2..T16 nor a whole number: "T2\\xC3\\xA9"'),
    ("T2", [(5, 1)], "q 5 is not in 1..4"),
    ("T2", [(0, 1)], "q 0 is not in 1..4"),
    ("T2", [(True, 1)], "q True is not one of t, 1, 1/t, 1/tt"),
    ("T2", [("t\x00\x07", 1)], 'q "t\\x00\\x07" is not one of t, 1, 1/t, 1/tt'),
    ("T2", one * 10, "number of vectors 10 is not in 1..9"),
]:
    try:
        pelorantis.run(phase, vectors)
    except ValueError as refused:
        assert str(refused) == reason, f"{phase!r} {vectors!r}: {str(refused)!r}, expected {reason!r}"
    else:
        raise AssertionError(f"{phase!r} {vectors!r} was not refused")

# What no value can be is a TypeError, as before.
for phase, vectors, reason in [("T2", [("t", [1])], "p of vector 1 must be a str or an int, not list"),
                               (None, one, "phase must be a str or an int, not NoneType"),
                               ("T2", [("t", 1), ({}, 1)], "q of vector 2 must be a str or an int, not dict")]:
    try:
        pelorantis.run(phase, vectors)
    except TypeError as refused:
        assert str(refused) == reason, f"{phase!r} {vectors!r}: {str(refused)!r}"
    else:
        raise AssertionError(f"{phase!r} {vectors!r} was not refused")

# The inputs taken before are taken still: names in any letter case, numbers as text, bytes, and an
# int of another type (anything with __index__).
class Index:
    def __init__(self, value):
        self.value = value

    def __index__(self):
        return self.value


base = pelorantis.run("T4", [("1/t", 7)])
for phase, vectors in [("t4", [("1/t", 7)]), ("2", [("1/t", "+7")]), (b"T4", [(b"1/t", b"7")]),
                       (Index(2), [(Index(3), Index(7))]), (2, ([3, 7],))]:
    same(pelorantis.run(phase, vectors), base, f"{phase!r} {vectors!r}")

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
for arguments, reason in [
    ({}, "nothing measured"),
    ({"psi": 91}, "psi must be a number of degrees in 0..90"),
    ({"rho": -1}, "rho must be a number above 0"),
    ({"psi": float("nan")}, "psi must be a number of degrees in 0..90"),
    ({"psi": 30, "tilts": [(0, 0), (0, 100)]}, "a tilt reading must be two numbers of degrees in -90..90"),
]:
    try:
        pelorantis.match("T4", **arguments)
    except ValueError as refused:
        assert reason in str(refused), f"match({arguments}): {str(refused)!r}"
    else:
        raise AssertionError(f"match({arguments}) was not refused")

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
for arguments, error, reason in [
    ({"phases": ["t4"]}, ValueError, 'phase "t4" is not one of T2..T16'),
    ({"q": ["2"]}, ValueError, 'q "2" is not one of t, 1, 1/t, 1/tt'),
    ({"p": 0}, ValueError, "p 0 is not in 1..255"),
    ({"p": (5, 3)}, ValueError, "p runs from its least to its largest value"),
    ({"p": True}, TypeError, "p must be None, an int or a pair of ints"),
    ({"p": "3"}, TypeError, "p must be None, an int or a pair of ints"),
]:
    try:
        pelorantis.sweep(**arguments)
    except error as refused:
        assert reason in str(refused), f"sweep({arguments}): {str(refused)!r}"
    else:
        raise AssertionError(f"sweep({arguments}) was not refused")

print(f"python module: {len(sets) + len(runs)} runs as the batch tool gives them, also on four threads; "
      "same refusals; reasons whole and printable")
