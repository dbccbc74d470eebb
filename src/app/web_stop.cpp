// An error stop in the page. The page is built without C++ exception catching: Asyncify cannot
// resume a wait through the calls that catching needs (a function that catches calls through the
// page's script), so main's catch is not there. A stop thrown in the page leaves main as the
// script's exception, the thrown object's address; the host script hands it here with the type
// the runtime recorded for it, and a Stop ends the program as in the window: its report on
// standard error and its code as the exit status. Built into the page only.
#include <emscripten/emscripten.h>

#include <typeinfo>

#include "base/error_stop.hpp"
#include "platform/platform.hpp"

extern "C" {

// False when `thrown` is not a Stop: the host script then reports it as it is.
EMSCRIPTEN_KEEPALIVE int pelorantis_stop(const void* thrown, const void* type) {
    if (thrown == nullptr || type != &typeid(base::Stop)) return 0;
    const auto& stop = *static_cast<const base::Stop*>(thrown);
    platform::Terminate(stop.code, stop.what());
}

}  // extern "C"
