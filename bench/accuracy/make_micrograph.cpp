// Writes a synthetic two-fold micrograph as a 16-bit PNG, for trying --image and the page's "find
// spots" on a pattern whose truth is known: make_micrograph OUT.png [SEED]. Without a seed, the
// worked pattern of docs/measure.md (T8, V = (1/t, 6), 28.4 px layer lines, the ten-fold axis at
// 63 degrees); with one, the pattern bench/accuracy/find_fit_accuracy draws from it. The truth goes
// to standard output.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "support/image_files.hpp"
#include "support/synthetic_micrograph.hpp"

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fputs("usage: make_micrograph OUT.png [SEED]\n", stderr);
        return 2;
    }
    testsupport::MicrographSpec spec;
    if (argc == 3) {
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
    std::ofstream(argv[1], std::ios::binary)
        << testsupport::PngBytes(m.width, m.height, 16, 1, std::vector<double>(m.samples.begin(), m.samples.end()));
    double vx = 0, vy = 0;
    testsupport::PositionOf(m, spec.vp, testsupport::InPlaneOfQ(spec.phase, spec.vq), vx, vy);
    std::printf("T%d, V = (q %d, P %d) at %.2f,%.2f; beam %.2f,%.2f; ten-fold axis %.4f degrees; layer spacing %.4f px\n",
                2 * spec.phase, spec.vq, spec.vp, vx, vy, m.originX, m.originY, m.axisDegrees, m.layerSpacing);
    return 0;
}
