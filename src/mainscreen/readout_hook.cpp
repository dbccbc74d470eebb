#include "mainscreen/readout_hook.hpp"

#include "core/indexing_state.hpp"
#include "mainscreen/readout.hpp"
#include "screens/calendar_clock.hpp"
#include "screens/data_viewer.hpp"
#include "screens/help_viewer.hpp"

namespace mainscreen {

void RunReadout() {
    RunPointerReadout();
}

void RunAuxiliaryScreen(CommandId code) {
    switch (code) {
        case CmdHelp:
            screens::ShowHelp("pelor.hlp");
            break;
        case CmdClock:
            screens::ShowCalendarClock();
            break;
        case CmdViewReport:
            screens::ViewDataFile("OUTPUT\\" + core::state.reportFileName);
            break;
        default:
            break;
    }
}

}  // namespace mainscreen
