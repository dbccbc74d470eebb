#include "support/fresh_program.hpp"

#include <cstdio>

#include "base/text_file.hpp"
#include "core/indexing_state.hpp"
#include "platform/headless/headless.hpp"
#include "postscript/ps_writer.hpp"
#include "ui/graphics.hpp"
#include "ui/messages.hpp"
#include "ui/mouse.hpp"
#include "ui/region_save.hpp"

namespace testsupport {

void FreshProgram() {
    // A page left open by a test is dropped, not finished: its directory may be gone.
    if (postscript::psWriter.file.handle) std::fclose(postscript::psWriter.file.handle);
    postscript::psWriter = {};
    base::RemoveTemporaryFiles();
    ui::DiscardSavedRegions();
    ui::ForgetOpenMessageBoxes();
    core::ClearState();
    headless::Reset();
    ui::InitGraph();  // the drawing state as before start-up
    ui::CloseGraph();
    ui::MousePresent = false;
}

}  // namespace testsupport
