// The report viewer over any OUTPUT\pelor.dat, with a user who scrolls by pages and lines, edits a
// line, saves and quits. Running out of script or an error stop ends an input; when the viewer
// returns, the screen below the title bar is as it was, nothing of it is left behind, and the saved
// report holds the lines it held, but for the one edited, each ended by CR LF.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include "base/error_stop.hpp"
#include "fuzz_support.hpp"
#include "platform/headless/headless.hpp"
#include "platform/platform.hpp"
#include "screens/data_viewer.hpp"

namespace {

// Screen points of the controls.
constexpr int BackwardX = 95, ForwardX = 255, UpperButtonY = 427;
constexpr int SaveX = 530, LowerButtonY = 450;
constexpr int QuitX = 545, QuitY = 425;
constexpr int ArrowX = 606, UpArrowY = 418, DownArrowY = 447;
constexpr int RowClickY(int row) {
    return 50 + 10 * row;
}

std::string DosText(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::Input run;
    const std::string report(reinterpret_cast<const char*>(data), size);
    fuzz::WriteFile("OUTPUT/pelor.dat", report);
    fuzz::OpenPatternedScreen();
    fuzz::KeepScreen();

    headless::Script()
        .Click(ForwardX, UpperButtonY)
        .Click(ArrowX, DownArrowY)
        .Click(ArrowX, DownArrowY)
        .Click(ArrowX, UpArrowY)
        .Click(BackwardX, UpperButtonY)
        .Click(ArrowX, DownArrowY)
        .Click(100, RowClickY(2))
        .Type("!x")
        .Backspace()
        .Enter()
        .Click(SaveX, LowerButtonY)
        .Wait(1000)
        .Click(QuitX, QuitY);
    try {
        screens::ViewDataFile("OUTPUT\\pelor.dat");
    } catch (const headless::ScriptExhausted&) {
        return 0;
    } catch (const base::Stop&) {
        return 0;
    }
    if (!fuzz::ScreenAsKept()) fuzz::Fault("the screen was not put back");
    for (const std::string& left : fuzz::FilesNotInWorkDir())
        if (left != "OUTPUT/pelor.dat") fuzz::Fault("left behind: " + left);

    const std::vector<std::string> original = fuzz::TextLines(report);
    const std::string savedText = fuzz::ReadFile("OUTPUT/pelor.dat");
    const std::vector<std::string> saved = fuzz::TextLines(savedText);
    if (savedText != DosText(saved)) fuzz::Fault("the saved report is not CR LF lines");
    if (saved.size() != original.size())
        fuzz::Fault("the save made " + std::to_string(original.size()) + " lines " +
                    std::to_string(saved.size()));
    const auto changed = std::inner_product(original.begin(), original.end(), saved.begin(), std::size_t{0},
                                            std::plus<>(), std::not_equal_to<>());
    if (changed > 1) fuzz::Fault("the save changed " + std::to_string(changed) + " lines");
    return 0;
}
