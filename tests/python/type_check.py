"""mypy reads the package's stub where Python finds the package: typed_use.py, a use of every
function, passes mypy --strict, and each error planted in a copy of it is found on its line (so the
pass is no stub that mypy skipped or read as Any). The stub itself passes mypy --strict.

Usage: type_check.py [--python-executable PYTHON] (the package where that Python, by default this
one, finds it: on PYTHONPATH, in the user's site or in a virtual environment). Exits 77 without mypy."""
import importlib.util
import os
import re
import subprocess
import sys
import tempfile

if importlib.util.find_spec("mypy") is None:
    print("mypy is not installed (scripts/install-deps installs it)")
    sys.exit(77)

here = os.path.dirname(os.path.abspath(__file__))
use = open(os.path.join(here, "typed_use.py")).read()
stub = os.path.join(here, "../../src/python/pelorantis.pyi")

# Each a line a script might hold, and what mypy says of it.
PLANTED = [
    ('wrong_p = pelorantis.run("T4", [("t", "2")])', 'List item 0 has incompatible type "Tuple[Literal[\'t\'], str]"'),
    ('wrong_phase = pelorantis.run("T5", [("t", 2)])', 'Argument 1 to "run" has incompatible type'),
    ('wrong_result: str = pelorantis.run("T4", [("t", 1)])', "Incompatible types in assignment"),
    ('pelorantis.match("T4", psi="55.4")', 'Argument "psi" to "match" has incompatible type'),
    ('old_key = measured["sigmaRho"]', 'TypedDict "PointsMeasurement" has no key "sigmaRho"'),
    ('pelorantis.sweep(phases=["T4"], p="1")', 'Argument "p" to "sweep" has incompatible type'),
    ('pelorantis.run("T4", [("t", 1)], True)', 'Too many positional arguments for "run"'),
    ("version: int = pelorantis.__version__", "Incompatible types in assignment"),
    ('pelorantis.find_spots(bytes(4), shape=(2, 2), dtype=16)', 'Argument "dtype" to "find_spots" has incompatible type'),
    ('spacing: str = frame["layerSpacing"]', "Incompatible types in assignment"),
    ('unchecked = frame["spots"][0]["match"]["psi"]', 'Value of type "Optional[PointsMeasurement]" is not indexable'),
    ('old_origin = frame["origin"]["x"]', 'No overload variant of "__getitem__" of "list" matches argument type "str"'),
    ('pelorantis.simulate("T4", (1, 0, 0, 0, 0, 0), kv="200")', 'Argument "kv" to "simulate" has incompatible type'),
]


def mypy(path, cache):
    arguments = [sys.executable, "-m", "mypy", "--strict", "--no-error-summary", "--show-error-codes",
                 "--cache-dir", cache, *sys.argv[1:], path]
    return subprocess.run(arguments, capture_output=True, text=True, cwd=os.path.dirname(path))


with tempfile.TemporaryDirectory() as scratch:
    # Run where neither the sources nor the build tree are: only the installed or PYTHONPATH package counts.
    clean = os.path.join(scratch, "use.py")
    with open(clean, "w") as f:
        f.write(use)
    done = mypy(clean, os.path.join(scratch, "cache"))
    assert done.returncode == 0 and done.stdout == "", f"mypy refuses the plain use:\n{done.stdout}{done.stderr}"

    planted = os.path.join(scratch, "planted.py")
    first = use.count("\n") + 1
    with open(planted, "w") as f:
        f.write(use + "".join(line + "\n" for line, _ in PLANTED))
    done = mypy(planted, os.path.join(scratch, "cache"))
    found = {}
    for line in done.stdout.splitlines():
        at = re.match(r"[^:]+:(\d+): error: (.*)", line)
        if at:
            found.setdefault(int(at.group(1)), []).append(at.group(2))
    expected = {first + i: message for i, (_, message) in enumerate(PLANTED)}
    assert set(found) == set(expected), f"errors on lines {sorted(found)}, planted {sorted(expected)}:\n{done.stdout}"
    for number, message in expected.items():
        assert any(message in error for error in found[number]), \
            f"line {number} {PLANTED[number - first][0]!r}: {found[number]}, expected {message!r}"

    # The stub alone, away from the sources (where src/python/__init__.py would make it a module of "python").
    alone = os.path.join(scratch, "stub", "pelorantis.pyi")
    os.mkdir(os.path.dirname(alone))
    with open(stub) as f, open(alone, "w") as copy:
        copy.write(f.read())
    done = mypy(alone, os.path.join(scratch, "cache"))
    assert done.returncode == 0, f"mypy refuses the stub:\n{done.stdout}{done.stderr}"
print(f"typing: the stub found and read; {len(PLANTED)} planted errors found on their lines")
