// Message boxes, the speaker beep and the fixed pauses.
#pragma once

#include <string>

namespace ui {

void ShowNoticeAndWait(const std::string& message);
void ShowMessage(const std::string& message);
void HideMessage();
void FlashMessage(const std::string& message);
void ShowDone();
void ShortPause();
void Beep();
// Forgets the boxes still open (their saved rectangles go with the region slots), as at the start.
void ForgetOpenMessageBoxes();

}  // namespace ui
