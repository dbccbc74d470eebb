// The one input model: the buttons, the host pointer and the pointer drawn over it, the keys typed and
// the host's requests, kept the same way whatever the backend. The backends feed it (input.hpp); the
// door's functions on them are here, once.
#include "platform/input/input.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>

#include "platform/input/button_state.hpp"
#include "platform/platform.hpp"
#include "platform/screen_compose.hpp"

namespace {

using platform::ScreenHeight;
using platform::ScreenWidth;

// The one state behind both halves of this file: the backends write events into it and the door's
// functions take them out, so neither side keeps a copy that could go stale.
struct Model {
    int hostX = ScreenWidth / 2;
    int hostY = ScreenHeight / 2;
    platform::ButtonState buttons;
    std::deque<int> keys;
    std::deque<int> arrows;
    std::deque<platform::HostRequest> requests;
    // Events and moments so far, and their number when the last poll began; see PollMayWait.
    std::uint64_t news = 0;
    std::uint64_t newsAtPollStart = 0;

    platform::PointerImage pointerImage;
    platform::PointerOverlay pointer;
    platform::PointerBox confinement;
    bool pointerChanged = true;  // never shown yet
};

Model model;

// Changes of the drawn pointer's place or visibility go through here, so that pointerChanged is
// raised with them. It is only raised, never lowered: a second call that changes nothing must not
// hide an earlier change from the backend.
void SetOverlay(const platform::PointerOverlay& overlay) {
    const platform::PointerOverlay& now = model.pointer;
    const bool same = now.visible == overlay.visible && now.x == overlay.x && now.y == overlay.y;
    // A pointer that stays hidden changes nothing on the screen.
    if (!same && (now.visible || overlay.visible)) model.pointerChanged = true;
    // Last, because `now` refers to this same object and would otherwise be compared with its own
    // new value.
    model.pointer = overlay;
}

}  // namespace

// ---- the backends' side ---------------------------------------------------------------------------

namespace platform::input {

void Reset() {
    model = Model{};
}

void MovePointer(int x, int y) {
    model.hostX = std::clamp(x, 0, ScreenWidth - 1);
    model.hostY = std::clamp(y, 0, ScreenHeight - 1);
    // Only the drawn pointer is confined. With xmin 100 and the host at x 50 it is drawn at 100,
    // while presses and samples still carry 50.
    SetOverlay({model.pointer.visible, ConfineX(model.confinement, model.hostX),
                ConfineY(model.confinement, model.hostY)});
}

// The press is recorded at the last position given to MovePointer, so a move belonging to it must
// be fed first. `button` must be 0..2, as it indexes arrays of three.
void Press(int button, std::uint32_t time, int systemClicks) {
    model.buttons.Press(button, model.hostX, model.hostY, time, systemClicks);
}

void Release(int button) {
    model.buttons.Release(button);
}

void Key(int code) {
    model.keys.push_back(code);
}

// Arrows pressed while no screen reads them pile up; a few are enough for one that does.
constexpr std::size_t MaxArrowsKept = 16;

void Arrow(int arrow) {
    if (arrow < ArrowUp || arrow > ArrowRight) return;
    // The oldest goes first: after 17 arrows untaken, the 2nd to the 17th remain.
    if (model.arrows.size() >= MaxArrowsKept) model.arrows.pop_front();
    model.arrows.push_back(arrow);
}

void Request(const HostRequest& request) {
    model.requests.push_back(request);
}

void Noted() {
    ++model.news;
}

// Call it once per poll, since each call uses up the news. Noted takes news from 4 to 5: this poll
// sees 5 against 4 and must not wait, the next sees 5 against 5 and may.
bool PollMayWait() {
    const bool answerWaiting = model.buttons.Busy();
    const bool fresh = answerWaiting || model.news != model.newsAtPollStart;
    model.newsAtPollStart = model.news;
    // After the mark is taken, so the increment counts for the following poll: that one does not
    // wait even if the press has been settled meanwhile.
    if (answerWaiting) ++model.news;
    return !fresh;
}

int HostX() {
    return model.hostX;
}

int HostY() {
    return model.hostY;
}

MouseSample Sample(bool takeLatch) {
    return model.buttons.Sample(model.hostX, model.hostY, takeLatch);
}

bool PressUnreported() {
    // Both are asked because they part: TakePresses empties the queue of a button but leaves its
    // latch, and Settle clears the latch but leaves the queue.
    return model.buttons.latched != 0 || !model.buttons.pending.empty();
}

bool KeyQueued() {
    return !model.keys.empty();
}

int TakeKey() {
    const int key = model.keys.front();
    model.keys.pop_front();
    return key;
}

void DropKeys() {
    model.keys.clear();
}

const PointerImage& PointerShape() {
    return model.pointerImage;
}

const PointerOverlay& DrawnPointer() {
    return model.pointer;
}

bool PointerChanged() {
    return model.pointerChanged;
}

void PointerShown() {
    model.pointerChanged = false;
}

void HidePointer() {
    SetOverlay({false, model.pointer.x, model.pointer.y});
}

}  // namespace platform::input

// ---- the platform door ----------------------------------------------------------------------------

namespace platform {

void SetPointerImage(const std::uint16_t screenMask[16], const std::uint16_t cursorMask[16], int hotX,
                     int hotY) {
    std::copy(screenMask, screenMask + 16, model.pointerImage.screenMask.begin());
    std::copy(cursorMask, cursorMask + 16, model.pointerImage.cursorMask.begin());
    model.pointerImage.hotX = hotX;
    model.pointerImage.hotY = hotY;
    model.pointerChanged = true;
}

// Kept on the screen but not in the confinement box, and the host position stays as it was, so the
// next MovePointer puts the pointer back under the host's.
void SetPointerOverlay(bool visible, int x, int y) {
    SetOverlay({visible, std::clamp(x, 0, ScreenWidth - 1), std::clamp(y, 0, ScreenHeight - 1)});
}

void SetPointerConfinement(int xmin, int xmax, int ymin, int ymax) {
    // Ordered here because std::clamp needs its low bound not above the high one: 400, 100 becomes
    // 100..400. The drawn pointer moves into a new box only at the next MovePointer.
    model.confinement = {std::min(xmin, xmax), std::max(xmin, xmax), std::min(ymin, ymax),
                         std::max(ymin, ymax)};
}

MouseSample PeekMouse() {
    return model.buttons.Peek(model.hostX, model.hostY);
}

// The button's queued presses go with the count, so TakeClick will not give them again.
unsigned TakeButtonPresses(int button, int& x, int& y) {
    return model.buttons.TakePresses(button, x, y);
}

void SettleButtons(unsigned mask) {
    model.buttons.Settle(mask);
}

void RepeatHeldButtons() {
    model.buttons.RepeatHeld();
}

void EndRepeat() {
    model.buttons.EndRepeat();
}

// Left pressed, then right while left is held, comes out as one click with buttons 3 at the left
// press's position.
bool TakeClick(MouseSample& click) {
    return model.buttons.TakeClick(click);
}

bool PressWaiting() {
    return model.buttons.PressWaiting();
}

bool TakeHostRequest(HostRequest& request) {
    if (model.requests.empty()) return false;
    request = model.requests.front();
    model.requests.pop_front();
    return true;
}

int TakeArrowKey() {
    if (model.arrows.empty()) return 0;
    const int arrow = model.arrows.front();
    model.arrows.pop_front();
    return arrow;
}

bool ArrowKeyWaiting() {
    return !model.arrows.empty();
}

void DiscardArrowKeys() {
    model.arrows.clear();
}

bool HostRequestWaiting() {
    return !model.requests.empty();
}

}  // namespace platform
