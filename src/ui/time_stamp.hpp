// The time stamp of a run's files, read off the machine's clock: the layers below take it as a value.
#pragma once

#include <string>

namespace ui {

// "(hh:mm/d.m.yyyy)" now.
std::string TimeStampNow();

}  // namespace ui
