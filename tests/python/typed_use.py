"""A script as a scientist writes one, which mypy --strict checks against the package's stub: every
function, the result's fields and the measurement of an image passed on to match(). Without a stub
that mypy finds (PEP 561), `import pelorantis` itself is an error."""
from typing import Iterator, List

import pelorantis

run: pelorantis.Run = pelorantis.run("T4", [("t", 1), ("1/t", 2)])
first = run["vectors"][0]
alpha: float = first["alphaDegrees"]
indices: List[int] = first["spots"][0]["candidates"][0]["indices"]
by_number = pelorantis.run("T16", [(4, 32)], q_number=True)


def runs() -> Iterator[pelorantis.Run]:
    for p in range(1, 4):
        yield pelorantis.run("T4", [("t", p)])


records = pelorantis.rows(runs())
records += pelorantis.rows(run)
swept: List[pelorantis.Run] = pelorantis.sweep(phases=["T4", "T6"], q=["t"], p=(1, 8))
measured: pelorantis.PointsMeasurement = pelorantis.measure_points((512, 384), (521, 346), (792, 129))
psi: float = measured["psi"]
ranking = pelorantis.match("T4", **measured)["ranking"]
plan = pelorantis.match("T4", psi=55.4, rho=9.75, tilts=[(2.1, -4.0), (22.6, -10.5)], g=(0.0, 0.0), max_p=8)
many: List[pelorantis.PointsMeasurement] = pelorantis.measure_points([(0, 0)], [(0, 10)], [(3, 4)])
delta: str = pelorantis.format_fixed(0.55493146, 6, 3)
versions: str = pelorantis.__version__ + " " + pelorantis.program_version
try:
    pelorantis.run("T4", [("t", 256)])
except pelorantis.StopError as stop:
    operation: str = stop.operation
except ValueError:
    pass
found: pelorantis.Spots = pelorantis.find_spots(bytes(32 * 32), shape=(32, 32), dtype="uint8", threshold=6.0)
beam = found["beam"]
frame: pelorantis.Frame = pelorantis.fit_two_fold(found["spots"], beam=beam, max_spacing=500.0)
axis: float = frame["tenFoldAxis"] + frame["origin"][0]
again = pelorantis.measure_points(frame["origin"], frame["rowSpot"], frame["spots"][0]["fitted"])
keywords = frame["spots"][0]["match"]
if keywords is not None:
    ranked = pelorantis.match("T4", **keywords)
checked = frame["phaseCheck"]
best: str = checked["bestPhase"] if checked is not None else "none"
clicked = pelorantis.fit_two_fold([(1.0, 2.0), (3.0, 4.0)], beam=(2.0, 3.0))
pattern: pelorantis.SimulatedPattern = pelorantis.simulate("T4", (1, 0, 0, 0, 0, 0), kv=0.0)
strongest: float = pattern["reflections"][0]["intensity"] + pattern["frame"]["x"][0]
