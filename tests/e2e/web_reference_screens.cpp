// The screens the web page must show, from the window program in the headless backend: at the
// start, after "execute" with the start parameters, and after a quick click on V1's Q box. Each is
// written as raw RGB (640x480, 3 bytes a pixel, the pointer drawn) into <dir>/<name>.rgb. Run it in
// a fresh copy of workdir/.
// Usage: web_reference_screens <dir>
#include <cstdio>
#include <fstream>
#include <string>

#include "app/program.hpp"
#include "base/error_stop.hpp"
#include "platform/headless/headless.hpp"
#include "platform/platform.hpp"

namespace {

std::string directory;
int written = 0;

void Shoot(const std::string& name) {
    std::ofstream out(directory + "/" + name + ".rgb", std::ios::binary);
    for (int y = 0; y < platform::ScreenHeight; ++y) {
        for (int x = 0; x < platform::ScreenWidth; ++x) {
            const auto rgb = headless::ShownRgb(x, y);
            out.write(reinterpret_cast<const char*>(rgb.data()), 3);
        }
    }
    if (out.flush()) ++written;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: web_reference_screens <dir>\n", stderr);
        return 2;
    }
    directory = argv[1];
    headless::Reset();
    // Each picture is taken well after the step before it, when the program waits for a click.
    headless::Script()
        .Wait(1000)
        .Do([] { Shoot("start"); })
        .Click(60, 460)
        .Wait(2000)
        .Do([] { Shoot("run"); })
        .Click(37, 272)
        .Wait(2000)
        .Do([] { Shoot("cycled"); });
    try {
        app::RunProgram();
    } catch (const headless::ScriptExhausted&) {
        // The script ends while the program waits for the next click.
    } catch (const base::Stop& stop) {
        std::fprintf(stderr, "%s\n", std::string(stop.what()).c_str());
        return 1;
    }
    return written == 3 ? 0 : 1;
}
