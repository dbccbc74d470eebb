// The reader of the screen strips TMP\hlp_1.._3 on any content. The input holds the three files:
// three little-endian 32-bit lengths, then the bytes of the files one after the other (a length
// past the end takes what is left). A length of FFFFFFFF stands for a missing file, FFFFFFFE for a
// directory in its place. Either the strips are put back pixel for pixel, or the program stops.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/error_stop.hpp"
#include "fuzz_support.hpp"
#include "platform/platform.hpp"
#include "support/screen.hpp"
#include "ui/graphics.hpp"
#include "ui/region_save.hpp"

namespace {

constexpr std::uint32_t Missing = 0xFFFFFFFF;
constexpr std::uint32_t Directory = 0xFFFFFFFE;
constexpr int StripTop[3] = {0, 161, 321};
constexpr int HeaderBytes = 4;
constexpr int Stride = platform::ScreenWidth / 2;
constexpr int ViewportTop = 20;  // as the screens that save the screen set it

std::uint32_t TakeLength(std::string_view& input) {
    if (input.size() < 4) {
        input = {};
        return 0;
    }
    const auto byte = [&](int i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(input[i])); };
    const std::uint32_t length = byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24;
    input.remove_prefix(4);
    return length;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::Input run;
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::uint32_t lengths[3];
    for (std::uint32_t& length : lengths) length = TakeLength(input);
    std::string strips[3];
    for (int i = 0; i < 3; ++i) {
        const std::string name = "TMP/hlp_" + std::to_string(i + 1);
        if (lengths[i] == Missing) continue;
        if (lengths[i] == Directory) {
            std::filesystem::create_directory(name);
            continue;
        }
        strips[i] = std::string(input.substr(0, lengths[i]));
        input.remove_prefix(strips[i].size());
        fuzz::WriteFile(name, strips[i]);
    }

    fuzz::OpenPatternedScreen();
    ui::SetViewPort(0, ViewportTop, 639, 479, true);
    try {
        ui::RestoreScreenFromFiles("TMP\\hlp");
    } catch (const base::Stop&) {
        return 0;
    }

    for (int i = 0; i < 3; ++i) {
        const std::string& strip = strips[i];
        const int rows = (i == 2 ? 480 : StripTop[i + 1]) - StripTop[i];
        if (strip.size() != static_cast<std::size_t>(HeaderBytes + Stride * rows))
            fuzz::Fault("strip " + std::to_string(i + 1) + " of " + std::to_string(strip.size()) +
                        " bytes was put back");
        for (int row = 0; row < rows && ViewportTop + StripTop[i] + row < platform::ScreenHeight; ++row)
            for (int x = 0; x < platform::ScreenWidth; ++x) {
                const auto packed = static_cast<unsigned char>(strip[HeaderBytes + row * Stride + x / 2]);
                const int pixel = x % 2 == 0 ? packed >> 4 : packed & 15;
                if (testsupport::ScreenPixel(x, ViewportTop + StripTop[i] + row) != pixel)
                    fuzz::Fault("strip " + std::to_string(i + 1) + " row " + std::to_string(row) +
                                " differs");
            }
    }
    return 0;
}
