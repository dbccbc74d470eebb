#include "ui/time_stamp.hpp"

#include "base/text_conversions.hpp"
#include "platform/platform.hpp"

namespace ui {

std::string TimeStampNow() {
    const platform::DateTime now = platform::Now();
    return base::TimeStampText(now.year, now.month, now.day, now.hour, now.minute);
}

}  // namespace ui
