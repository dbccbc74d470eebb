// The fixture of the toolkit's tests: the program's start (a fresh program, the mouse driver found,
// graphics open, the pointer shown once as the main screen does), optionally in a scratch
// directory. Pixels and texts are looked at with support/screen.hpp.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>

#include "support/screen.hpp"
#include "support/work_dir.hpp"

namespace uitest {

class UiTest : public ::testing::Test {
protected:
    void SetUp() override;
    // Saved regions held now that the test's start did not hold.
    std::size_t RegionsHeld() const;
    std::size_t RegionBytesHeld() const;
};

// A UiTest that runs in a scratch directory.
class UiFileTest : public UiTest {
protected:
    testsupport::ScratchDirectory scratch;
};

}  // namespace uitest
