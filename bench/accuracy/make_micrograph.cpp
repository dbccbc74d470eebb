// Writes a synthetic two-fold micrograph as a 16-bit PNG, for trying --image and the page's "find
// spots" on a pattern whose truth is known: make_micrograph OUT.png [SEED [RAW]]. Without a seed,
// the worked pattern of docs/measure.md (T8, V = (1/t, 6), 28.4 px layer lines, the ten-fold axis
// at 63 degrees); with one, the pattern bench/accuracy/find_fit_accuracy draws from it, and with RAW
// its samples as bare 16-bit little-endian values too (for scripts without an image decoder). The
// truth goes to standard output as one line of JSON.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "support/image_files.hpp"
#include "support/synthetic_micrograph.hpp"

int main(int argc, char** argv) {
    if (argc < 2 || argc > 4) {
        std::fputs("usage: make_micrograph OUT.png [SEED [RAW]]\n", stderr);
        return 2;
    }
    testsupport::MicrographSpec spec;
    if (argc >= 3) {
        spec = testsupport::RandomSpec(std::strtoull(argv[2], nullptr, 10));
    } else {
        spec.phase = 4;
        spec.layerSpacing = 28.4;
        spec.turn = 63;
        spec.vq = 3;
        spec.vp = 6;
        spec.width = spec.height = 512;
        spec.originX = 251.7;
        spec.originY = 262.2;
    }
    const testsupport::Micrograph m = testsupport::MakeMicrograph(spec);
    std::ofstream(argv[1], std::ios::binary) << testsupport::PngBytes(
        m.width, m.height, 16, 1, std::vector<double>(m.samples.begin(), m.samples.end()));
    if (argc == 4) {
        std::ofstream raw(argv[3], std::ios::binary);
        for (const std::uint16_t v : m.samples)
            raw.put(static_cast<char>(v & 0xFF)).put(static_cast<char>(v >> 8));
    }
    double vx = 0, vy = 0, rx = 0, ry = 0;
    testsupport::PositionOf(m, spec.vp, testsupport::InPlaneOfQ(spec.phase, spec.vq), vx, vy);
    // The first spot of the ten-fold row a user sees: 002 when the odd 00l are absent.
    testsupport::PositionOf(m, spec.oddAxialAbsent ? 2 : 1, 0, rx, ry);
    std::printf(
        "{\"phase\": \"T%d\", \"q\": %d, \"p\": %d, \"width\": %d, \"height\": %d, \"v\": [%.4f, %.4f], "
        "\"r\": [%.4f, %.4f], \"origin\": [%.4f, %.4f], \"tenFoldAxis\": %.6f, \"layerSpacing\": %.6f, "
        "\"oddAbsent\": %s}\n",
        2 * spec.phase, spec.vq, spec.vp, m.width, m.height, vx, vy, rx, ry, m.originX, m.originY,
        m.axisDegrees, m.layerSpacing, spec.oddAxialAbsent ? "true" : "false");
    return 0;
}
