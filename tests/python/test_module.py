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

assert pelorantis.format_fixed(0.55493146, 6, 3) == " 0.555"
print(f"python module: {len(sets) + len(runs)} runs as the batch tool gives them, also on four threads; "
      "same refusals")
