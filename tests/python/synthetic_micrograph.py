"""Two-fold (G) micrographs of a decagonal phase made with numpy, with the truth beside them, for the
tests of find_spots and fit_two_fold (the C++ tests' generator is tests/support/synthetic_micrograph.cpp).

A reflection of phase Tn (c/a = 4.236 n) seen along the two-fold axis lies on layer line l (spacing
`spacing` pixels along the ten-fold axis) at (c/a) / 2.5 (i + j tau) layer spacings along the in-plane
row; its intensity falls with its perpendicular-space partner i - j / tau. The camera: a saturated
beam with its halo, a background, Poisson counts and read noise, clipped to 16 bits."""
import math

import numpy

TAU = (1 + math.sqrt(5)) / 2


def in_plane_of_q(phase, q):
    """The in-plane coordinate, in layer spacings, of V(q, p) in phase `phase` (1..8: T2..T16), q 1..4."""
    return 4.236 * phase / (2.5 * (1 / TAU, 1.0, TAU, TAU * TAU)[q - 1])


def position(origin, axis, spacing, layer, in_plane):
    """Where the reflection on `layer` at `in_plane` layer spacings lies on the image."""
    ux, uy = math.cos(math.radians(axis)), math.sin(math.radians(axis))
    return (origin[0] + spacing * (layer * ux - in_plane * uy), origin[1] + spacing * (layer * uy + in_plane * ux))


def micrograph(phase=2, size=(400, 448), spacing=24.0, axis=28.0, origin=(211.3, 197.6), dose=3000.0,
               spot_width=1.7, background=120.0, kind="two-fold", v=None, seed=1):
    """(samples as a uint16 array of `size` (height, width), the reflections drawn as (x, y, layer,
    in_plane)). kind "noise": the beam, its halo and the background alone. v=(q, p): V(q, p) kept
    bright whatever its partner."""
    height, width = size
    y, x = numpy.mgrid[0:height, 0:width].astype(numpy.float64)
    r2 = (x - origin[0]) ** 2 + (y - origin[1]) ** 2
    counts = background + 12000 * (1 + r2 / 14**2) ** -1.5 + 2e6 * numpy.exp(-r2 / (2 * 2.6**2))
    drawn = []
    if kind == "two-fold":
        unit = 4.236 * phase / 2.5
        reach = math.hypot(width, height)
        z_max = reach / (spacing * unit) + 1
        j_max = int((z_max + 3.2) / math.sqrt(5)) + 1
        l_max = int(reach / spacing) + 1
        for j in range(-j_max, j_max + 1):
            for i in range(math.floor(-z_max - j * TAU), int(z_max - j * TAU) + 1):
                partner = i - j / TAU
                if abs(partner) > 3.2:
                    continue
                in_plane = unit * (i + j * TAU)
                for layer in range(-l_max, l_max + 1):
                    if layer == 0 and i == 0 and j == 0:
                        continue
                    cx, cy = position(origin, axis, spacing, layer, in_plane)
                    if not (4 <= cx <= width - 5 and 4 <= cy <= height - 5):
                        continue
                    g2 = (cx - origin[0]) ** 2 + (cy - origin[1]) ** 2
                    strength = math.exp(-((partner / 2.5) ** 2) / 0.35) * math.exp(-g2 / (2 * (0.55 * max(size)) ** 2))
                    if v is not None and abs(layer) == v[1] and abs(abs(in_plane) - in_plane_of_q(phase, v[0])) < 1e-9:
                        strength = max(strength, 0.25)
                    peak = dose * strength
                    if peak < 2:
                        continue
                    x0, x1 = max(0, int(cx) - 8), min(width, int(cx) + 9)
                    y0, y1 = max(0, int(cy) - 8), min(height, int(cy) + 9)
                    counts[y0:y1, x0:x1] += peak * numpy.exp(
                        -((x[y0:y1, x0:x1] - cx) ** 2 + (y[y0:y1, x0:x1] - cy) ** 2) / (2 * spot_width**2))
                    drawn.append((cx, cy, layer, in_plane))
    random = numpy.random.default_rng(seed)
    gain = 2.0
    samples = random.poisson(counts / gain) * gain + random.normal(0, 4, counts.shape)
    return numpy.clip(numpy.rint(samples), 0, 65535).astype(numpy.uint16), drawn
