// The help viewer over any SYSTEM\pelor.hlp, with a user who turns a page forward, asks for page 4,
// turns a page back and quits. Running out of script or an error stop ends an input; when the
// viewer returns, the screen below the title bar is as it was and its screen strips are gone.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/error_stop.hpp"
#include "fuzz_support.hpp"
#include "platform/headless/headless.hpp"
#include "platform/platform.hpp"
#include "screens/help_viewer.hpp"

namespace {

// Screen points of the buttons.
constexpr int ButtonY = 420;
constexpr int BackwardX = 95;
constexpr int ForwardX = 255;
constexpr int GotoX = 415;
constexpr int QuitX = 545;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::Input run;
    fuzz::WriteFile("SYSTEM/pelor.hlp", std::string(reinterpret_cast<const char*>(data), size));
    fuzz::OpenPatternedScreen();
    fuzz::KeepScreen();

    headless::Script()
        .Click(ForwardX, ButtonY)
        .Click(GotoX, ButtonY)
        .Type("4\r")
        .Click(BackwardX, ButtonY)
        .Click(QuitX, ButtonY);
    try {
        screens::ShowHelp("pelor.hlp");
    } catch (const headless::ScriptExhausted&) {
        return 0;
    } catch (const base::Stop&) {
        return 0;
    }
    if (!fuzz::ScreenAsKept()) fuzz::Fault("the screen was not put back");
    for (const std::string& left : fuzz::FilesNotInWorkDir()) fuzz::Fault("left behind: " + left);
    return 0;
}
