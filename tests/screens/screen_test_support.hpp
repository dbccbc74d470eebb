// The fixture of the auxiliary screens' tests: a copy of the working directory and the headless
// screen with the main screen's pointer state. Pixels and texts are looked at with support/screen.hpp.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "support/screen.hpp"
#include "support/work_dir.hpp"

namespace screentest {

class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<testsupport::WorkDir> dir;
};

}  // namespace screentest
