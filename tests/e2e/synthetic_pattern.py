#!/usr/bin/python3
"""A two-fold (G) diffraction pattern made to order, for the measure panel's tests.

Gaussian spots on a noisy background: a bright transmitted beam, the ten-fold row (the layer lines'
spots along the ten-fold axis), the reflection V of a chosen (Q, P) of a phase at its angle alpha
to the in-plane row and its length P / sin(alpha) layer-line spacings, with -V and the mirror
images of both. Written as an 8-bit greyscale PNG or a 16-bit greyscale TIFF with nothing but the
standard library. The true centres (pixel (i, j) has its centre at x = i, y = j) come back with
the pattern, so that a test knows where the spots are and what psi and rho are.

Usage as a script: synthetic_pattern.py OUT.png|OUT.tif [PHASE Q P]
"""
import math
import random
import struct
import sys
import zlib

TAU = (1 + math.sqrt(5)) / 2
Q_FACTORS = {"t": 1 / TAU, "1": 1.0, "1/t": TAU, "1/tt": TAU * TAU}


def alpha_degrees(phase, q, p):
    """alpha of V(Q, P) with the phase's standard c/a (4.236 times the phase number)."""
    number = int(phase[1:]) // 2
    axial_ratio = 4.236 * number
    return math.degrees(math.atan(2.5 * Q_FACTORS[q] * p / axial_ratio))


class Pattern:
    def __init__(self, phase="T4", q="t", p=8, size=512, spacing=21.7, turn=17.0, seed=7, noise=3.0):
        self.width = self.height = size
        self.alpha = alpha_degrees(phase, q, p)
        self.psi = self.alpha
        self.rho = p / math.sin(math.radians(self.alpha))
        self.origin = (size / 2 - 3.3, size / 2 + 4.6)
        ux, uy = math.cos(math.radians(turn)), math.sin(math.radians(turn))  # the ten-fold row
        wx, wy = -uy, ux                                                     # the in-plane row
        ox, oy = self.origin
        self.row_spot = (ox + spacing * ux, oy + spacing * uy)
        along = self.rho * spacing * math.sin(math.radians(self.alpha))
        across = self.rho * spacing * math.cos(math.radians(self.alpha))
        self.v_spot = (ox + along * ux + across * wx, oy + along * uy + across * wy)
        # (centre x, centre y, peak over the background, width sigma in pixels)
        spots = [(ox, oy, 60.0, 3.2)]
        for k in range(-9, 10):
            if k:
                spots.append((ox + k * spacing * ux, oy + k * spacing * uy, 1.0 if abs(k) == 1 else 0.6, 1.9))
        for sa, sw in ((1, 1), (-1, -1), (1, -1), (-1, 1)):  # V, -V and the mirror images
            strength = 0.8 if (sa, sw) == (1, 1) else 0.5
            spots.append((ox + sa * along * ux + sw * across * wx, oy + sa * along * uy + sw * across * wy,
                          strength, 2.1))
        self.spots = spots
        rng = random.Random(seed)
        # Intensities in units of the first row spot's peak; the background and its noise.
        self.values = []
        for j in range(size):
            line = []
            for i in range(size):
                value = 0.12 + noise / 255 * rng.gauss(0, 1)
                for cx, cy, peak, sigma in spots:
                    dx, dy = i - cx, j - cy
                    d2 = dx * dx + dy * dy
                    if d2 < 36 * sigma * sigma:
                        value += peak * math.exp(-d2 / (2 * sigma * sigma))
                line.append(value)
            self.values.append(line)

    def png(self, path):
        """8 bits: the first row spot's peak at 160, the transmitted beam saturated."""
        raw = bytearray()
        for line in self.values:
            raw.append(0)
            raw.extend(max(0, min(255, int(round(v * 140 + 20)))) for v in line)

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 0, 0, 0, 0)
        with open(path, "wb") as out:
            out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) +
                      chunk(b"IEND", b""))

    def tiff(self, path):
        """16 bits, little-endian, one strip, uncompressed: the beam unsaturated at about 50,000."""
        pixels = bytearray()
        for line in self.values:
            for v in line:
                pixels += struct.pack("<H", max(0, min(65535, int(round(v * 800 + 500)))))
        entries = [  # tag, type (3 short, 4 long), value
            (256, 4, self.width), (257, 4, self.height), (258, 3, 16), (259, 3, 1), (262, 3, 1),
            (273, 4, 8), (277, 3, 1), (278, 4, self.height), (279, 4, len(pixels)), (284, 3, 1)]
        ifd_offset = 8 + len(pixels)
        out = bytearray(b"II*\x00" + struct.pack("<I", ifd_offset)) + pixels
        out += struct.pack("<H", len(entries))
        for tag, kind, value in entries:
            if kind == 3:
                out += struct.pack("<HHIHH", tag, kind, 1, value, 0)
            else:
                out += struct.pack("<HHII", tag, kind, 1, value)
        out += struct.pack("<I", 0)
        with open(path, "wb") as f:
            f.write(out)


def main():
    path = sys.argv[1]
    phase, q, p = (sys.argv[2], sys.argv[3], int(sys.argv[4])) if len(sys.argv) > 4 else ("T4", "t", 8)
    pattern = Pattern(phase, q, p)
    (pattern.tiff if path.lower().endswith((".tif", ".tiff")) else pattern.png)(path)
    print("psi %.4f rho %.4f origin %.3f,%.3f row %.3f,%.3f V %.3f,%.3f" %
          ((pattern.psi, pattern.rho) + pattern.origin + pattern.row_spot + pattern.v_spot))


if __name__ == "__main__":
    main()
