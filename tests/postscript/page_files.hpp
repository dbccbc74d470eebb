// The fixture of tests that draw and write pages: a copy of workdir/ as the current directory with
// the start values set, and a black screen in the classic drawing state.
#pragma once

#include <gtest/gtest.h>

#include "postscript/ps_writer.hpp"
#include "support/screen.hpp"
#include "support/work_dir.hpp"
#include "ui/graphics.hpp"

namespace pagetest {

struct WorkDir : testsupport::WorkDir {
    WorkDir() { ui::InitGraph(); }
    ~WorkDir() { postscript::PsClose(); }
};

}  // namespace pagetest
