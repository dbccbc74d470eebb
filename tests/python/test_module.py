"""The Python module computes the same run as the batch tool: its result equals the batch tool's
--json for the same values, and refused values raise ValueError with the batch tool's reason.

Usage: test_module.py PELORANTIS_BATCH WORKDIR_TEMPLATE (the module on PYTHONPATH)."""
import json
import shutil
import subprocess
import sys
import tempfile

import pelorantis

batch, template = sys.argv[1], sys.argv[2]
runs = [
    ("T2", [("t", 1)]),
    ("T4", [("t", 1), ("1", 2), ("1/t", 3), ("1/tt", 4), ("t", 5), ("1", 6), ("1/t", 7), ("1/tt", 8), ("t", 2)]),
    ("T16", [("1/tt", 32)]),
]
with tempfile.TemporaryDirectory() as work:
    shutil.copytree(template, work, dirs_exist_ok=True)
    for phase, vectors in runs:
        arguments = [batch, "--json", "-", "--phase", phase]
        for q, p in vectors:
            arguments += ["--vector", f"{q},{p}"]
        done = subprocess.run(arguments, cwd=work, capture_output=True, text=True, check=True)
        expected = json.loads(done.stdout)[0]
        got = pelorantis.run(phase, vectors)
        # The module writes no files; everything else is the same, number for number.
        assert got["files"] == [], got["files"]
        expected["files"] = []
        assert got == expected, f"{phase} {vectors}: the module and the batch tool differ"
        # Numbers for Q and the phase give the same run as the symbols.
        numbers = [(["t", "1", "1/t", "1/tt"].index(q) + 1, p) for q, p in vectors]
        assert pelorantis.run(["T2", "T4", "T6", "T8", "T10", "T12", "T14", "T16"].index(phase) + 1, numbers) == got

    for phase, vectors, reason in [("T3", [("t", 1)], "phase is neither"), ("T2", [("x", 1)], "q \"x\""),
                                   ("T2", [("t", 0)], "p 0 is not in 1..255"), ("T2", [], "number of vectors 0")]:
        try:
            pelorantis.run(phase, vectors)
        except ValueError as refused:
            assert reason in str(refused), str(refused)
        else:
            raise AssertionError(f"{phase} {vectors} was not refused")

assert pelorantis.format_fixed(0.55493146, 6, 3) == " 0.555"
print("python module: same runs as the batch tool, same refusals")
