"""Zone axes of decagonal quasicrystals: the computation of a run, as plain Python objects.

Angles are in degrees unless a name says radians (`alpha`); `plot` is the page's plot space (the
ten-fold axis at the origin, one unit a screen pixel, y upwards); `screen` is a pixel of the 640x480
screen; measure_points takes pixels of an image. See docs/results.md and docs/measure.md."""
from typing import Any, Dict, List, Literal, Optional, Sequence, Tuple, TypedDict, Union, overload

__version__: str

class StopError(OSError):
    """A file operation of the program failed: errno (the code), strerror (what was done and why),
    filename (as the program names it)."""
    operation: str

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

# A phase as the program writes it; a Q by its symbol (by its number 1..4, t to 1/tt, only with
# run(..., q_number=True)). P is an int 1..255, never a bool, a float or a str.
Phase = Literal["T2", "T4", "T6", "T8", "T10", "T12", "T14", "T16"]
QSymbol = Literal["t", "1", "1/t", "1/tt"]

class PointsMeasurement(TypedDict):
    psi: float  # degrees, 0..90: V to the in-plane row (perpendicular to the ten-fold row)
    rho: float  # |V| over the layer-line spacing, a ratio
    sigmaPsi: float  # degrees
    sigmaRho: float  # as rho
    layerSpacing: float  # pixels: the row spot from the origin
    length: float  # pixels: V from the origin

# An (x, y) pair in pixels of the image, and N of them (a list, or a numpy array of shape (N, 2)).
PixelPair = Sequence[float]
PixelPairs = Sequence[Sequence[float]]

def run(phase: Phase, vectors: Sequence[Tuple[Union[QSymbol, int], int]], *, q_number: bool = False) -> Run:
    """One run. vectors: one to nine pairs (q, p), q a Q symbol, or with q_number=True an int 1..4
    (t, 1, 1/t, 1/tt in that order); p an int 1..255. Angles of the result in degrees, alpha in
    radians, plot in the plot space (one unit a screen pixel), screen in pixels of the screen.
    TypeError for a value of the wrong type, ValueError for one out of its range."""
def sweep(phases: Optional[Sequence[Phase]] = None, q: Optional[Sequence[QSymbol]] = None,
          p: Union[None, int, Tuple[int, int]] = None) -> List[Run]: ...
def match(phase: Phase, psi: Optional[float] = None, rho: Optional[float] = None,
          tilts: Sequence[Tuple[float, float]] = (), sigma: float = 0.5, sigma_ratio: float = 0.02,
          holder: Tuple[float, float] = (35, 30), eta: Optional[float] = None,
          max_p: Optional[int] = None, g: Optional[Tuple[float, float]] = None) -> Dict[str, Any]:
    """Every (Q, P) of the phase ranked against V measured on the two-fold pattern. psi in degrees
    0..90, rho a ratio, tilts (tx, ty) in degrees, sigma in degrees, sigma_ratio a share of rho,
    holder (x, y) limits and eta in degrees, max_p an int 1..255, g the holder's reading (tx, ty)
    at the G pattern."""
@overload
def measure_points(origin: PixelPair, row_spot: PixelPair, v_spot: PixelPair,
                   pixel_error: float = 1.0) -> PointsMeasurement:
    """psi (degrees) and rho (a ratio) of V from three points of the image in pixels: the
    transmitted beam, the first spot of the ten-fold row and V; sigmaPsi (degrees) and sigmaRho
    from an error of pixel_error pixels in each coordinate. ValueError for a point on the origin or
    not finite, TypeError for a value that is no (x, y) pair of numbers."""
@overload
def measure_points(origin: PixelPairs, row_spot: PixelPairs, v_spot: PixelPairs,
                   pixel_error: float = 1.0) -> List[PointsMeasurement]:
    """The same for N points each (N the same for all three): a list of N results."""
def rows(runs: Union[Run, Sequence[Run]]) -> List[Dict[str, Any]]: ...
def format_fixed(value: float, width: int, decimals: int) -> str: ...
