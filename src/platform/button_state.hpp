// The buttons as the backends keep them: held now, pressed since the last poll that took the press
// latch, settled (acted on, so reported as up until let go), and counted presses with the position
// of the last one, per button.
#pragma once

#include <array>

#include "platform/platform.hpp"

namespace platform {

struct ButtonState {
    unsigned held = 0;     // buttons down now
    unsigned latched = 0;  // pressed since the last poll that took the latch
    unsigned settled = 0;  // held, but its press has been acted on already
    std::array<unsigned, 3> pressCount{};
    std::array<int, 3> pressX{};
    std::array<int, 3> pressY{};

    void Press(int button, int x, int y) {
        const unsigned bit = 1u << button;
        if (held & bit) return;  // already down: a second press without a release changes nothing
        held |= bit;
        latched |= bit;
        ++pressCount[button];
        pressX[button] = x;
        pressY[button] = y;
    }

    void Release(int button) {
        held &= ~(1u << button);
        settled &= ~(1u << button);
    }

    // The buttons as they are now; a settled button shows as up.
    MouseSample Peek(int x, int y) const { return {x, y, held & ~settled}; }

    // A press since the last latch-taking poll shows as down to that poll, however short it was;
    // a settled button shows as up.
    MouseSample Sample(int x, int y, bool takeLatch) {
        if (!takeLatch) return Peek(x, y);
        const MouseSample sample{x, y, (held | latched) & ~settled};
        latched = 0;
        return sample;
    }

    void Settle(unsigned mask) {
        settled |= mask & held;
        latched &= ~mask;
    }

    void Unsettle() { settled = 0; }

    unsigned TakePresses(int button, int& x, int& y) {
        if (button < 0 || button > 2) return 0;
        const unsigned count = pressCount[button];
        pressCount[button] = 0;
        if (count > 0) {
            x = pressX[button];
            y = pressY[button];
        }
        return count;
    }
};

}  // namespace platform
