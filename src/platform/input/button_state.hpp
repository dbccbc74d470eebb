// The buttons as the input model keeps them: held now, pressed since the last poll that took the press
// latch, settled (acted on, so reported as up until let go), counted presses with the position of the
// last one, per button, and the presses in the order they came, each taken once by the click reads.
//
// A press that continues a double click (the system's double-click time where the backend can tell,
// DoubleClickMs otherwise, and within DoubleClickReach pixels of the press before it) belongs to the
// gesture of that press: when the press before it was acted on by anything but a control that steps
// while held, the continuation is dropped, so a double click on a button that opens a screen does not
// act again in that screen. A stepper gives up the gesture (RepeatHeld), so a double click steps twice.
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <optional>

#include "platform/platform.hpp"

namespace platform {

struct ButtonState {
    static constexpr std::uint32_t DoubleClickMs = 400;
    static constexpr int DoubleClickReach = 4;
    static constexpr std::size_t MaxPending = 64;

    struct Pending {
        int button = 0;
        int x = 0;
        int y = 0;
        std::uint32_t time = 0;
        bool continuation = false;
        unsigned heldBefore = 0;  // the buttons already down when it was pressed
    };

    unsigned held = 0;       // buttons down now
    unsigned latched = 0;    // pressed since the last poll that took the latch
    unsigned settled = 0;    // held, but its press has been acted on already
    unsigned repeating = 0;  // held, reported and read as down again for a stepper's repeat
    std::array<unsigned, 3> pressCount{};
    std::array<int, 3> pressX{};
    std::array<int, 3> pressY{};
    std::deque<Pending> pending;  // presses not reported yet, oldest first
    bool gestureOwned = false;    // the last reported press keeps its double click to itself
    std::optional<Pending> lastPress;

    // systemClicks: the click count the system gave this press (2 and more: a double click), 0 when
    // the backend cannot tell; `time` in the backend's milliseconds.
    void Press(int button, int x, int y, std::uint32_t time, int systemClicks = 0) {
        const unsigned bit = 1u << button;
        if (held & bit) return;  // already down: a second press without a release changes nothing
        const unsigned heldBefore = held;
        held |= bit;
        latched |= bit;
        repeating &= ~bit;
        ++pressCount[button];
        pressX[button] = x;
        pressY[button] = y;
        Pending press{button, x, y, time, false, heldBefore};
        if (lastPress && lastPress->button == button && std::abs(lastPress->x - x) <= DoubleClickReach &&
            std::abs(lastPress->y - y) <= DoubleClickReach) {
            press.continuation =
                systemClicks > 0 ? systemClicks >= 2 : time - lastPress->time <= DoubleClickMs;
        }
        lastPress = press;
        if (pending.size() == MaxPending) pending.pop_front();
        pending.push_back(press);
    }

    void Release(int button) {
        held &= ~(1u << button);
        settled &= ~(1u << button);
        repeating &= ~(1u << button);
    }

    bool PressWaiting() const { return !pending.empty(); }

    // Anything to report: a press not reported yet, or a button held and not settled.
    bool Busy() const { return ((held | latched) & ~settled) != 0 || !pending.empty(); }

    // The buttons as they are now; a settled button shows as up.
    MouseSample Peek(int x, int y) const { return {x, y, held & ~settled}; }

    // A press since the last latch-taking poll shows as down to that poll, however short it was;
    // a settled button shows as up. A poll that takes the latch reports every press so far.
    MouseSample Sample(int x, int y, bool takeLatch) {
        if (!takeLatch) return Peek(x, y);
        // Whether a press continues a gesture is settled when the program comes for presses, after
        // it acted on the one before.
        DropOwnedContinuations();
        const MouseSample sample{x, y, (held | latched) & ~settled};
        if (latched != 0) gestureOwned = true;
        latched = 0;
        pending.clear();
        return sample;
    }

    void Settle(unsigned mask) {
        settled |= mask & held;
        latched &= ~mask;
        repeating &= ~mask;
    }

    // A stepper acted: its held button reads as down again, and a press that continues its
    // gesture acts as a press of its own.
    void RepeatHeld() {
        repeating |= settled & held;
        settled = 0;
        gestureOwned = false;
    }

    // The pointer left the stepper: its held button reads as up until it is let go.
    void EndRepeat() {
        settled |= repeating & held;
        repeating = 0;
    }

    unsigned TakePresses(int button, int& x, int& y) {
        if (button < 0 || button > 2) return 0;
        const unsigned count = pressCount[button];
        pressCount[button] = 0;
        if (count > 0) {
            x = pressX[button];
            y = pressY[button];
        }
        for (auto it = pending.begin(); it != pending.end();) {
            it = it->button == button ? pending.erase(it) : std::next(it);
        }
        return count;
    }

    // The oldest press not reported yet, with the presses of other buttons made while it was held
    // (`buttons`, the mask of them all); x, y where it was made. The buttons whose last press this is
    // and that are still held are settled. False when there is none.
    bool TakeClick(MouseSample& click) {
        DropOwnedContinuations();
        if (pending.empty()) return false;
        const Pending first = pending.front();
        pending.pop_front();
        unsigned mask = Take(first);
        for (auto it = pending.begin(); it != pending.end();) {
            if (it->button == first.button) break;  // the same button again: a click of its own
            if ((it->heldBefore & (1u << first.button)) && !(mask & (1u << it->button))) {
                mask |= Take(*it);
                it = pending.erase(it);
            } else {
                ++it;
            }
        }
        click = {first.x, first.y, mask};
        gestureOwned = true;
        return true;
    }

private:
    bool PendingOf(int button) const {
        for (const Pending& press : pending)
            if (press.button == button) return true;
        return false;
    }

    // A press taken off the queue: counted as reported; its button settles unless it was pressed
    // again since.
    unsigned Take(const Pending& press) {
        const unsigned bit = 1u << press.button;
        if (pressCount[press.button] > 0) --pressCount[press.button];
        if (!PendingOf(press.button)) {
            latched &= ~bit;
            settled |= bit & held;
        }
        return bit;
    }

    void DropOwnedContinuations() {
        while (gestureOwned && !pending.empty() && pending.front().continuation) {
            const Pending press = pending.front();
            pending.pop_front();
            Take(press);
        }
    }
};

}  // namespace platform
