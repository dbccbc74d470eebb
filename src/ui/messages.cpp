#include "ui/messages.hpp"

#include "platform/platform.hpp"
#include "ui/graphics.hpp"
#include "ui/mouse.hpp"
#include "ui/primitives.hpp"
#include "ui/region_save.hpp"

namespace ui {
namespace {

constexpr int MessageSlot = 3;
constexpr int NoticeSlot = 4;
constexpr int BoxLeft = 115;
constexpr int BoxTop = 295;

void DrawMessageBox(const std::string& message, int slot) {
    SaveRegion(BoxLeft, BoxTop, 525, 345, slot);
    DrawButton(120, 300, 400, 40, DarkGray, LightGray, DarkGray, Black, "");
    DrawCentredShadowText(120, 520, 315, LightCyan, message);
}

}  // namespace

void ShowNoticeAndWait(const std::string& message) {
    platform::DiscardKeys();  // a key typed before the notice must not close it unread
    DrawMessageBox(message, NoticeSlot);
    ShortPause();
    // The key that ends the wait is left waiting for the next keyboard read.
    for (;;) {
        int status = 0;
        int count = 0;
        int x = 0;
        int y = 0;
        ReadButtonPress(status, count, x, y);
        if (status != 0 || platform::KeyWaiting()) break;
    }
    RestoreRegion(BoxLeft, BoxTop, NoticeSlot);
    ShortPause();
}

void ShowMessage(const std::string& message) {
    DrawMessageBox(message, MessageSlot);
}

void HideMessage() {
    RestoreRegion(BoxLeft, BoxTop, MessageSlot);
}

void FlashMessage(const std::string& message) {
    ShowMessage(message);
    platform::Delay(500);
    HideMessage();
}

void ShowDone() {
    ShowMessage("Done !");
    platform::Delay(1000);
    RestoreRegion(BoxLeft, BoxTop, MessageSlot);
}

void ShortPause() {
    platform::Delay(400);
}

void Beep() {
    platform::SoundOn(5000);
    platform::Delay(10);
    platform::SoundOff();
}

}  // namespace ui
