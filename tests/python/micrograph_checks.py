"""find_spots and fit_two_fold on synthetic micrographs (synthetic_micrograph.py): the frame and V as
drawn, one result whatever buffer holds the same values, refusals that name the argument. Run by
test_module.py, which passes its `same` (type for type, floats to the bit, keys in order)."""
import json
import math
import os
import struct
import subprocess
import threading
import zlib

import numpy

import pelorantis
from synthetic_micrograph import in_plane_of_q, micrograph, position

IMAGE_TAKEN = "a 2-D array of uint8, uint16, float32 or float64, or bytes with shape and dtype"


def axis_error(a, b):
    d = abs(a - b) % 180
    return min(d, 180 - d)


def nearest(spots, x, y, reach=2.0):
    """The index of the spot nearest (x, y) within `reach` pixels, or None."""
    best = None
    for i, s in enumerate(spots):
        d = math.hypot(s["x"] - x, s["y"] - y)
        if d < reach:
            reach, best = d, i
    return best


def refused(call, error, message):
    try:
        call()
    except error as e:
        got = str(e)
        assert len(got) < 200, got
        # "..." in the message stands for whatever the value shows there.
        pieces, at = message.split("..."), 0
        for i, piece in enumerate(pieces):
            found = got.find(piece, at) if i else (0 if got.startswith(piece) else -1)
            assert found >= 0, f"{got!r}, expected {message!r}"
            at = found + len(piece)
        assert at == len(got) or message.endswith("..."), f"{got!r}, expected {message!r}"
    else:
        raise AssertionError(f"not refused: {message}")


def check(same):
    # The frame as drawn and V ranked first by match, for a few phases, turns and spacings (the turn
    # across 0/180 too); the beam given or not.
    cases = [(2, 28.0, 20.0, (1, 4), True), (1, 171.5, 31.0, (3, 3), True), (3, 95.0, 14.5, (2, 5), False)]
    for phase, axis, spacing, v, with_beam in cases:
        where = f"T{2 * phase}, axis {axis}, spacing {spacing}, V {v}"
        image, drawn = micrograph(phase=phase, axis=axis, spacing=spacing, v=v, seed=phase)
        found = pelorantis.find_spots(image)
        assert list(found) == ["spots", "beam", "noise", "gain"], list(found)
        assert list(found["spots"][0]) == ["x", "y", "sigma", "width", "peak", "intensity", "background", "snr",
                                           "saturated"], list(found["spots"][0])
        beam = found["beam"]
        assert beam["saturated"] and math.hypot(beam["x"] - 211.3, beam["y"] - 197.6) < 0.5, (where, beam)
        frame = pelorantis.fit_two_fold(found["spots"], beam=beam if with_beam else None)
        assert axis_error(frame["tenFoldAxis"], axis) < 0.05, (where, frame["tenFoldAxis"])
        assert 0 <= frame["tenFoldAxis"] < 180
        assert abs(frame["layerSpacing"] / spacing - 1) < 1e-3, (where, frame["layerSpacing"])
        assert math.dist(frame["origin"], (211.3, 197.6)) < 0.1, (where, frame["origin"])
        assert frame["mirrorScore"] > 0.7, (where, frame["mirrorScore"])
        assert frame["phaseCheck"]["bestPhase"] == f"T{2 * phase}", (where, frame["phaseCheck"]["bestPhase"])
        assert len(frame["spots"]) == len(found["spots"])
        t = math.radians(frame["tenFoldAxis"])
        assert frame["rowSpot"] == [frame["origin"][0] + frame["layerSpacing"] * math.cos(t),
                                    frame["origin"][1] + frame["layerSpacing"] * math.sin(t)]
        # The origin and the row spot are measure_points' own: V's psi and rho are those of three points.
        three = pelorantis.measure_points(frame["origin"], frame["rowSpot"], frame["spots"][0]["fitted"], pixel_error=0)
        assert (three["psi"], three["rho"]) == (frame["spots"][0]["psi"], frame["spots"][0]["rho"]), (where, three)
        vx, vy = position((211.3, 197.6), axis, spacing, v[1], in_plane_of_q(phase, v[0]))
        at = nearest(found["spots"], vx, vy)
        assert at is not None, (where, vx, vy)
        spot = frame["spots"][at]
        assert abs(spot["layer"]) == v[1], (where, spot)
        assert abs(spot["psi"] - math.degrees(math.atan2(v[1], in_plane_of_q(phase, v[0])))) < 0.05, (where, spot)
        # The keywords rank it as RankSpot does: psi within 0..90, sigma and sigma_ratio at least
        # 0.01 degrees and 2e-4.
        keywords = spot["match"]
        assert keywords == {"psi": min(max(spot["psi"], 0.0), 90.0), "rho": spot["rho"],
                            "sigma": max(spot["sigmaPsi"], 0.01),
                            "sigma_ratio": max(spot["sigmaRho"] / spot["rho"], 2e-4)}, (where, keywords)
        first = pelorantis.match(f"T{2 * phase}", **keywords)["ranking"][0]
        assert (first["qNumber"], first["p"]) == v, (where, first)
        # A spot off the frame has neither psi nor keywords; one on it both.
        for s in frame["spots"]:
            assert (s["column"] is None) <= (s["match"] is None) and (s["psi"] is None) == (s["match"] is None), s

    # One image whatever holds its values: every sample type, strided rows, columns first, rows
    # backwards, the other byte order, a memoryview, bytes with a shape: the same result to the bit.
    image, _ = micrograph(size=(160, 176), spacing=19.0, axis=63.0, origin=(88.4, 79.1), seed=7)
    sixteen = pelorantis.find_spots(image)
    assert len(sixteen["spots"]) > 40, len(sixteen["spots"])
    wide = numpy.zeros((160, 181), numpy.float64)
    wide[:, :176] = image
    backwards = numpy.ascontiguousarray(image[::-1])[::-1]
    assert backwards.strides[0] < 0
    holders = {
        "float64": image.astype(numpy.float64), "float32": image.astype(numpy.float32),
        "float64 rows of 181": wide[:, :176], "uint16 columns first": numpy.asfortranarray(image),
        "uint16 rows backwards": backwards, "big-endian uint16": image.astype(">u2"),
        "big-endian float64": image.astype(">f8"), "memoryview": memoryview(image),
    }
    for name, held in holders.items():
        same(pelorantis.find_spots(held), sixteen, f"find_spots of {name}")
    for data in (image.tobytes(), bytearray(image.tobytes()), memoryview(image.tobytes())):
        for dtype in ("uint16", numpy.uint16, numpy.dtype("uint16")):
            same(pelorantis.find_spots(data, shape=image.shape, dtype=dtype), sixteen, f"bytes as {dtype!r}")
    doubles = image.astype(numpy.float64).tobytes()
    same(pelorantis.find_spots(doubles, shape=(160, 176), dtype="float64"), sixteen, "bytes of float64")
    eight = numpy.minimum(image, 255).astype(numpy.uint8)
    same(pelorantis.find_spots(eight.astype(numpy.float64)), pelorantis.find_spots(eight), "uint8")
    # Options reach core: a higher threshold keeps fewer spots, max_spots the brightest.
    few = pelorantis.find_spots(image, threshold=12.0, max_spots=10)
    assert len(few["spots"]) == 10 and few["spots"] == sixteen["spots"][:10], len(few["spots"])
    assert pelorantis.find_spots(image, saturation=1e9)["beam"]["saturated"] is False
    # Spots as pairs, with every spot weighing alike, give the frame too.
    pairs = [(s["x"], s["y"]) for s in sixteen["spots"]]
    assert axis_error(pelorantis.fit_two_fold(pairs)["tenFoldAxis"], 63.0) < 0.1
    # The work goes on without the lock: threads give what one gives.
    results = [None] * 4

    def work(i):
        results[i] = pelorantis.fit_two_fold(pelorantis.find_spots(image)["spots"], beam=sixteen["beam"])

    threads = [threading.Thread(target=work, args=(i,)) for i in range(4)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    alone = pelorantis.fit_two_fold(sixteen["spots"], beam=sixteen["beam"])
    for i, got in enumerate(results):
        same(got, alone, f"fit_two_fold on thread {i}")

    # What has no frame is refused with the reason.
    noise, _ = micrograph(kind="noise", seed=3)
    quiet = pelorantis.find_spots(noise)
    refused(lambda: pelorantis.fit_two_fold(quiet["spots"], beam=quiet["beam"]), ValueError, "spots: too few spots: ...")
    scattered = numpy.random.default_rng(5).uniform(0, 400, (300, 2))
    refused(lambda: pelorantis.fit_two_fold(scattered, beam=(200, 200)), ValueError,
            "spots: no periodic direction: a ten-fold pattern or noise")

    # Each refusal names the argument and shows the value.
    small = numpy.zeros((8, 20), numpy.uint16)
    spots = sixteen["spots"]
    for call, error, message in [
        (lambda: pelorantis.find_spots(image.astype(numpy.int32)), TypeError,
         f"image: <numpy.ndarray (160, 176) int32> holds samples of another type; expected {IMAGE_TAKEN}"),
        (lambda: pelorantis.find_spots(numpy.zeros((20, 30), numpy.float16)), TypeError,
         "image: <numpy.ndarray (20, 30) float16> holds samples of another type; ..."),
        (lambda: pelorantis.find_spots(numpy.zeros((20, 20, 3), numpy.uint8)), ValueError,
         f"image: <numpy.ndarray (20, 20, 3) uint8> has 3 dimensions; expected {IMAGE_TAKEN}"),
        (lambda: pelorantis.find_spots(image.tobytes()), ValueError,
         f"image: <bytes (56320,) uint8> has 1 dimension; expected {IMAGE_TAKEN}"),
        (lambda: pelorantis.find_spots([[1, 2], [3, 4]]), TypeError,
         f"image: [[1, 2], [3, 4]] (list) is not a buffer; expected {IMAGE_TAKEN}"),
        (lambda: pelorantis.find_spots(small), ValueError,
         f"image: <numpy.ndarray (8, 20) uint16> has 8 x 20 pixels, fewer than 16 x 16; expected {IMAGE_TAKEN}"),
        (lambda: pelorantis.find_spots(numpy.full((20, 20), numpy.nan)), ValueError,
         "image: <numpy.ndarray (20, 20) float64> holds no finite sample; ..."),
        (lambda: pelorantis.find_spots(image.tobytes(), shape=(160, 170), dtype="uint16"), ValueError,
         "image: <bytes (56320,) 56320 bytes> is not 54400 bytes, 160 x 170 uint16 samples; ..."),
        (lambda: pelorantis.find_spots(image.tobytes(), shape=(160, 176)), ValueError,
         "dtype: None is not given with shape; expected one of 'uint8', 'uint16', 'float32', 'float64' (numpy's dtypes too)"),
        (lambda: pelorantis.find_spots(image.tobytes(), shape=(160, 176), dtype="int16"), ValueError,
         "dtype: 'int16' is not a sample type read; ..."),
        (lambda: pelorantis.find_spots(image.tobytes(), shape=(160, 176), dtype=numpy.dtype(">u2")), ValueError,
         "dtype: dtype('>u2') is not in this machine's byte order; ..."),
        (lambda: pelorantis.find_spots(image.tobytes(), shape=(160, 176), dtype=2), TypeError,
         "dtype: 2 (int) is not a str; ..."),
        (lambda: pelorantis.find_spots(image, dtype="uint16"), ValueError, "shape: None is not given with dtype; ..."),
        (lambda: pelorantis.find_spots(image.tobytes(), shape=(160, 176.0), dtype="uint16"), TypeError,
         "shape[1]: 176.0 (float) is not an int; ..."),
        (lambda: pelorantis.find_spots(image, threshold=0), ValueError,
         "threshold: 0 is out of range; expected a number of standard deviations above 0"),
        (lambda: pelorantis.find_spots(image, saturation=-1), ValueError, "saturation: -1 is out of range; ..."),
        (lambda: pelorantis.find_spots(image, max_spots=True), TypeError, "max_spots: True (bool) is not an int; ..."),
        (lambda: pelorantis.find_spots(image, 5.0), TypeError, "find_spots() takes 1 positional argument but 2 were given"),
        (lambda: pelorantis.fit_two_fold(sixteen), TypeError,
         "spots: {'spots': [{'x': ... is find_spots' result, not its spots; ..."),
        (lambda: pelorantis.fit_two_fold([{"y": 3.0}] * 9), ValueError, "spots[0]: {'y': 3.0} has no 'x' and 'y'; ..."),
        (lambda: pelorantis.fit_two_fold(spots[:5] + [{**spots[5], "x": "1"}]), TypeError,
         "spots[5]['x']: '1' (str) is not a number; ..."),
        (lambda: pelorantis.fit_two_fold(spots[:3] + [{**spots[3], "y": math.inf}]), ValueError,
         "spots[3]: {'x': ... holds a coordinate that is not finite; ..."),
        (lambda: pelorantis.fit_two_fold(spots[:3] + [{**spots[3], "sigma": 0}]), ValueError,
         "spots[3]['sigma']: 0 is out of range; expected a number of pixels above 0"),
        (lambda: pelorantis.fit_two_fold(spots, beam="middle"), TypeError, "beam: 'middle' (str) is not a dict or a pair; ..."),
        (lambda: pelorantis.fit_two_fold(spots, beam=(1, 2, 3)), ValueError, "beam: (1, 2, 3) is not a pair; ..."),
        (lambda: pelorantis.fit_two_fold(spots, max_spacing=5), ValueError, "max_spacing: 5 is out of range; ..."),
        (lambda: pelorantis.fit_two_fold(spots[:7]), ValueError, "spots: too few spots: 7, a frame needs 8"),
    ]:
        refused(call, error, message)
    return len(cases)


def png16_samples(path):
    """The samples of a 16-bit grey PNG whose rows are unfiltered, as the tests' writer makes them."""
    data = open(path, "rb").read()
    at, chunks, width, height = 8, b"", 0, 0
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, bits, colour = struct.unpack(">IIBB", body[:10])
            assert bits == 16 and colour == 0, (bits, colour)
        elif kind == b"IDAT":
            chunks += body
        at += 12 + length
    raw = zlib.decompress(chunks)
    rows = []
    for y in range(height):
        row = raw[y * (2 * width + 1):(y + 1) * (2 * width + 1)]
        assert row[0] == 0, "a filtered row"
        rows.append(numpy.frombuffer(row[1:], dtype=">u2"))
    return numpy.array(rows, dtype=numpy.uint16)


def same_as_batch(batch):
    """The worked micrograph through find_spots and fit_two_fold and through --image: the same
    numbers to the bit, field for field."""
    path = os.path.join(os.path.dirname(__file__), "..", "data", "g_pattern_t8.png")
    tool = json.loads(subprocess.run([batch, "--image", path, "--json", "-"], capture_output=True, check=True,
                                     text=True).stdout)
    found = pelorantis.find_spots(png16_samples(path))
    frame = pelorantis.fit_two_fold(found["spots"], beam=found["beam"])
    assert found["beam"] == tool["beam"] and found["noise"] == tool["noise"] and found["gain"] == tool["gain"]
    assert len(found["spots"]) == len(tool["spots"]) == len(frame["spots"])
    for own, onFrame, given in zip(found["spots"], frame["spots"], tool["spots"]):
        assert {**own, **onFrame, "best": None} == given, (own, onFrame, given)
    for key in ("origin", "originSigma", "tenFoldAxis", "axisSigma", "layerSpacing", "spacingSigma", "rowSpot",
                "residual", "mirrorScore", "layers", "columns"):
        assert frame[key] == tool["fit"][key], (key, frame[key], tool["fit"][key])
    assert frame["phaseCheck"] == tool["phaseCheck"], (frame["phaseCheck"], tool["phaseCheck"])

