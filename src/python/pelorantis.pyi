"""Zone axes of decagonal quasicrystals: the computation of a run, as plain Python objects.

Angles are in degrees unless a name says radians (`alpha`); `plot` is the page's plot space (the
ten-fold axis at the origin, one unit a screen pixel, y upwards); `screen` is a pixel of the 640x480
screen; measure_points, find_spots and fit_two_fold take pixels of an image (x along a row, y down
the rows). See docs/results.md and docs/measure.md.

The package's stub (PEP 561: installed as pelorantis/__init__.pyi beside py.typed)."""
from typing import Any, Dict, Iterable, List, Literal, Mapping, Optional, Protocol, Sequence, Tuple, TypedDict, Union, overload

__version__: str  # the scripting interface's version, "2.0.0": its major number changes when a script may break
program_version: str  # the program's own version, "1.0", which its report and screens print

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
    version: str  # the scripting interface's version that made it

# A phase as the program writes it; a Q by its symbol (by its number 1..4, t to 1/tt, only with
# run(..., q_number=True)). P is an int 1..255, never a bool, a float or a str.
Phase = Literal["T2", "T4", "T6", "T8", "T10", "T12", "T14", "T16"]
QSymbol = Literal["t", "1", "1/t", "1/tt"]

# What measure_points reads off an image, as the keywords of match(): match(phase, **measured).
class PointsMeasurement(TypedDict):
    psi: float  # degrees, 0..90: V to the in-plane row (perpendicular to the ten-fold row)
    rho: float  # |V| over the layer-line spacing, a ratio
    sigma: float  # psi's uncertainty, degrees
    sigma_ratio: float  # rho's uncertainty, a share of rho

# An (x, y) pair in pixels of the image, and N of them (a list, or a numpy array of shape (N, 2)).
PixelPair = Sequence[float]
PixelPairs = Sequence[Sequence[float]]

def run(phase: Phase, vectors: Iterable[Tuple[Union[QSymbol, int], int]], *, q_number: bool = False) -> Run:
    """One run. vectors: one to nine pairs (q, p), q a Q symbol, or with q_number=True an int 1..4
    (t, 1, 1/t, 1/tt in that order); p an int 1..255. Angles of the result in degrees, alpha in
    radians, plot in the plot space (one unit a screen pixel), screen in pixels of the screen.
    TypeError for a value of the wrong type, ValueError for one out of its range."""
def sweep(phases: Optional[Iterable[Phase]] = None, q: Optional[Iterable[QSymbol]] = None,
          p: Union[None, int, Tuple[int, int]] = None) -> List[Run]:
    """Every single-vector run of the phases, Q symbols and P range; None is every value, an empty
    list is refused."""
def match(phase: Phase, psi: Optional[float] = None, rho: Optional[float] = None,
          tilts: Iterable[Tuple[float, float]] = (), sigma: float = 0.5, sigma_ratio: float = 0.02,
          holder: Tuple[float, float] = (35, 30), eta: Optional[float] = None,
          max_p: Optional[int] = None, g: Optional[Tuple[float, float]] = None) -> Dict[str, Any]:
    """Every (Q, P) of the phase ranked against V measured on the two-fold pattern. psi in degrees
    0..90, rho a ratio, tilts (tx, ty) in degrees, sigma in degrees, sigma_ratio a share of rho,
    holder (x, y) limits and eta in degrees, max_p an int 1..255, g the holder's reading (tx, ty)
    at the G pattern. match(phase, **measure_points(...)) ranks what was read off an image."""
@overload
def measure_points(origin: PixelPair, row_spot: PixelPair, v_spot: PixelPair,
                   pixel_error: float = 1.0) -> PointsMeasurement:
    """psi (degrees) and rho (a ratio) of V from three points of the image in pixels: the
    transmitted beam, the first spot of the ten-fold row and V; sigma (psi's, degrees) and
    sigma_ratio (rho's, a share of rho) from an error of pixel_error pixels in each coordinate: the
    keywords of match(). ValueError for a point on the origin or not finite, TypeError for a value
    that is no (x, y) pair of numbers."""
@overload
def measure_points(origin: PixelPairs, row_spot: PixelPairs, v_spot: PixelPairs,
                   pixel_error: float = 1.0) -> List[PointsMeasurement]:
    """The same for N points each (N the same for all three): a list of N results."""
# find_spots: the spots of a micrograph, in pixels of the image and counts of its samples.
class FoundSpot(TypedDict):
    x: float
    y: float
    sigma: float  # the position's standard uncertainty, pixels (each coordinate)
    width: float  # the spot's Gaussian sigma, pixels
    peak: float  # above the background, counts
    intensity: float  # integrated above the background
    background: float
    snr: float  # the peak over the noise of one sample there
    saturated: bool

class Beam(TypedDict):
    x: float
    y: float
    saturated: bool
    radius: float  # of its saturated plateau, pixels (0 unsaturated)
    peak: float  # its largest sample
    exclusion: float  # pixels: no spot is looked for closer to it

class Spots(TypedDict):
    spots: List[FoundSpot]  # brightest (integrated) first
    beam: Optional[Beam]  # None: no beam found
    noise: float  # the median noise of one sample, counts
    gain: float  # the noise's variance per count of background (0: no shot noise seen)

# The sample types find_spots reads: a name, or numpy's dtype (numpy.dtype("uint16")) or scalar type
# (numpy.uint16), in this machine's byte order.
class DtypeLike(Protocol):
    @property
    def name(self) -> str: ...
    @property
    def isnative(self) -> bool: ...

SampleType = Union[Literal["uint8", "uint16", "float32", "float64"], DtypeLike, type]

# fit_two_fold: the two-fold frame, in pixels of the image; angles in degrees.
class FrameColumn(TypedDict):
    inPlane: float  # layer spacings from the ten-fold row, >= 0
    sigma: float
    spots: int
    intensity: float

class FrameSpot(TypedDict):
    layer: int  # along the ten-fold axis, in its direction
    inPlane: float  # layer spacings along the in-plane row (the axis turned by +90 degrees)
    inPlaneSigma: float
    column: Optional[int]  # index into columns; None: off the frame
    residual: float  # pixels from where the frame puts it
    fitted: List[float]  # [x, y]: where the frame puts it
    psi: Optional[float]  # degrees 0..90; None off the frame or at the origin
    rho: Optional[float]
    sigmaPsi: Optional[float]  # degrees
    sigmaRho: Optional[float]  # as rho, not a share
    match: Optional[PointsMeasurement]  # match(phase, **spot["match"]) ranks the spot

class PhaseScore(TypedDict):
    phase: Phase
    phaseNumber: int
    logLikelihood: float
    weight: float  # a hint, not the probability of the phase
    matched: float  # the share of columns at an in-plane position of the phase

class PhaseCheck(TypedDict):
    bestPhase: Phase
    bestPhaseNumber: int
    axialRatio: float  # c/a measured
    axialRatioSigma: float
    phases: List[PhaseScore]  # T2..T16

class Frame(TypedDict):
    origin: List[float]  # [x, y]: the centre of the Friedel pairs
    originSigma: float
    tenFoldAxis: float  # degrees from +x towards +y, 0 <= angle < 180
    axisSigma: float
    layerSpacing: float  # pixels
    spacingSigma: float
    rowSpot: List[float]  # [x, y]: the first point of the ten-fold row
    residual: float  # pixels: RMS of the frame's spots from where it puts them
    mirrorScore: float  # 0..1
    layers: int
    columns: List[FrameColumn]
    spots: List[FrameSpot]  # one per spot given, in order
    phaseCheck: Optional[PhaseCheck]  # None: no column off the ten-fold row

def find_spots(image: Any, *, shape: Optional[Tuple[int, int]] = None, dtype: Optional[SampleType] = None,
               threshold: float = 5.0, saturation: Optional[float] = None, max_spots: int = 3000) -> Spots:
    """The spots of a diffraction pattern's image: image a 2-D buffer (a numpy array, a memoryview)
    of uint8, uint16, float32 or float64 samples, or bytes with shape=(height, width) and dtype.
    threshold in standard deviations of the noise; saturation in counts (None: the largest sample,
    when three reach it). TypeError for a value of the wrong type, ValueError for an image that
    cannot be read, naming the argument."""
def fit_two_fold(spots: Iterable[Union[FoundSpot, Mapping[str, float], Sequence[float]]],
                 beam: Union[None, Beam, Point, Mapping[str, Any], Sequence[float]] = None, *,
                 min_spacing: float = 6.0, max_spacing: float = 400.0) -> Frame:
    """The frame of a two-fold pattern fitted to its spots (find_spots(...)["spots"], dicts with "x"
    and "y", or pairs); beam a start for the origin. ValueError with the reason when the spots have
    no frame (too few, no periodic direction)."""
class PatternFrame(TypedDict):
    beam: List[float]  # the zone axis's unit vector: x along e_0, y at 90 degrees, z the ten-fold axis
    x: List[float]  # the pattern's x: the ten-fold axis projected on its plane
    y: List[float]

class SimulationSettings(TypedDict):
    gmax: float  # 1/A
    kv: float
    shapeWidth: float  # 1/A
    oddLayersAbsent: bool
    cT2: float  # A
    debyeWaller: float  # A^2
    minIntensity: float

class SimulatedReflection(TypedDict):
    indices: List[int]  # k1..k5 and l
    x: float  # 1/A on the pattern's plane
    y: float
    excitationError: float  # 1/A
    intensity: float  # a share of the transmitted beam's

class SimulatedPattern(TypedDict):
    phase: str
    zoneAxis: Optional[List[int]]
    frame: PatternFrame
    settings: SimulationSettings
    wavelength: float  # A; 0 for a flat sphere
    a: float  # A
    c: float  # A
    reflections: List[SimulatedReflection]  # strongest first
    version: str

def simulate(phase: Phase, zone_axis: Sequence[int], gmax: float = 1.25, kv: float = 200.0, *,
             shape_width: float = 0.01, odd_layers_absent: bool = False, c_t2: float = 4.1) -> SimulatedPattern:
    """The simulated diffraction pattern of a zone axis (six indices) of a phase, as
    `pelorantis-batch --simulate` gives it; kv=0 for a flat sphere. A generic model for orientation
    and symmetry, not an alloy's structure (docs/simulate.md). ValueError for a value out of range."""

# A flat row of rows(), the columns of `pelorantis-batch --csv` in its order: one per candidate, and
# one for a vector without any, whose spot, trace row and candidate fields are None.
class Row(TypedDict):
    source: str
    phase: Phase
    vector: int
    q: QSymbol
    p: int
    spot: Optional[int]
    kind: Optional[int]
    plotX: Optional[float]  # the plot space
    plotY: Optional[float]
    screenX: Optional[int]  # a pixel of the screen
    screenY: Optional[int]
    slot: Optional[int]
    referenceRow: Optional[int]
    traceRow: Optional[int]
    h1: Optional[int]
    h2: Optional[int]
    h3: Optional[int]
    h4: Optional[int]
    h5: Optional[int]
    h6: Optional[int]
    theta: Optional[float]  # degrees
    delta: Optional[float]  # degrees
    x: Optional[float]
    y: Optional[float]
    z: Optional[float]
    accepted: Optional[bool]
    tiltFromG: Optional[float]  # degrees
    phaseNumber: int
    axialRatio: float
    qNumber: int
    qFactor: float
    qReport: float
    alpha: float  # radians
    alphaDegrees: float
    spotAngleToAxis: Optional[float]  # degrees
    azimuth: Optional[float]  # degrees
    traceAngleToAxis: Optional[float]  # degrees
    version: str

def rows(runs: Union[Run, Iterable[Run]]) -> List[Row]: ...
def format_fixed(value: float, width: int, decimals: int) -> str: ...
