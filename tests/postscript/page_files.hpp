// The fixture of tests that draw and write pages: a copy of workdir/ as the current directory, a
// black screen in the classic drawing state, and a page writer that is closed when the test ends.
#pragma once

#include <gtest/gtest.h>

#include "postscript/ps_writer.hpp"
#include "support/screen.hpp"
#include "support/work_dir.hpp"
#include "ui/graphics.hpp"

namespace pagetest {

struct WorkDir : testsupport::WorkDir {
    postscript::Writer ps;

    WorkDir() { ui::InitGraph(); }
    // Before the directory goes: a page a failing test left open is finished, not leaked.
    ~WorkDir() { postscript::Close(ps); }
};

}  // namespace pagetest
