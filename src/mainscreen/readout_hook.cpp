#include "mainscreen/readout_hook.hpp"

#include "mainscreen/readout.hpp"
#include "screens/calendar_clock.hpp"
#include "screens/data_viewer.hpp"
#include "screens/help_viewer.hpp"

namespace mainscreen {

void RunReadout(const core::RunSession& session, ScreenState& screen) {
    RunPointerReadout(session, screen);
}

void RunAuxiliaryScreen(const core::RunSession& session, CommandId code) {
    switch (code) {
        case CmdHelp:
            screens::ShowHelp("pelor.hlp");
            break;
        case CmdClock:
            screens::ShowCalendarClock();
            break;
        case CmdViewReport:
            screens::ViewDataFile("OUTPUT\\" + session.reportFileName);
            break;
        default:
            break;
    }
}

}  // namespace mainscreen
