"""Zone axes of decagonal quasicrystals: the computation of a run, as plain Python objects.

Angles are in degrees unless a name says radians (`alpha`); `plot` is the page's plot space (the
ten-fold axis at the origin, one unit a screen pixel, y upwards); `screen` is a pixel of the 640x480
screen. See docs/results.md and docs/measure.md."""
from typing import Any, Dict, List, Optional, Sequence, Tuple, TypedDict, Union

__version__: str

class Point(TypedDict):
    x: float
    y: float

class Pixel(TypedDict):
    x: int
    y: int

class Candidate(TypedDict):
    slot: int
    referenceRow: int
    traceRow: int
    indices: List[int]
    theta: float  # degrees from the ten-fold axis
    delta: float  # theta minus the trace row's angle, degrees
    x: float
    y: float
    z: float
    accepted: bool
    tiltFromG: float  # degrees from the two-fold pattern G along the trace

class Spot(TypedDict):
    number: int
    kind: int
    plot: Point
    screen: Pixel
    candidates: List[Candidate]
    angleToAxis: float  # degrees; 90 at the corners G and H
    azimuth: float  # degrees: 18 on edge A-G, 0 on edge A-H

class TraceRow(TypedDict):
    row: int
    angleToAxis: float  # degrees
    angleBetweenVectors: float  # degrees
    tiltFromG: float  # degrees

class Vector(TypedDict):
    vector: int
    q: str
    qNumber: int
    p: int
    qFactor: float  # 1/tau, 1, tau, tau^2 for t, 1, 1/t, 1/tt
    alpha: float  # radians, as stored
    alphaDegrees: float
    traceTable: List[TraceRow]
    spots: List[Spot]
    qReport: float  # Q as the report prints it: 1 / qFactor

class GivenVector(TypedDict):
    q: str
    qNumber: int
    p: int

class Input(TypedDict):
    phase: str
    phaseNumber: int
    axialRatio: float
    vectors: List[GivenVector]

class Run(TypedDict):
    source: str
    input: Input
    vectors: List[Vector]
    files: List[str]  # DOS names, as the program names them
    paths: List[str]  # this system's paths

Phase = Union[str, int]
QValue = Union[str, int]

def run(phase: Phase, vectors: Sequence[Tuple[QValue, Any]]) -> Run: ...
def sweep(phases: Optional[Sequence[str]] = None, q: Optional[Sequence[str]] = None,
          p: Union[None, int, Tuple[int, int]] = None) -> List[Run]: ...
def match(phase: Phase, psi: Optional[float] = None, rho: Optional[float] = None,
          tilts: Sequence[Tuple[float, float]] = (), sigma: float = 0.5, sigma_ratio: float = 0.02,
          holder: Tuple[float, float] = (35, 30), eta: Optional[float] = None,
          max_p: Optional[int] = None) -> Dict[str, Any]: ...
def rows(runs: Union[Run, Sequence[Run]]) -> List[Dict[str, Any]]: ...
def format_fixed(value: float, width: int, decimals: int) -> str: ...
