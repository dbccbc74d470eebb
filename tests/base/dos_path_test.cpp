#include "base/dos_path.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/text_file.hpp"
#include "support/work_dir.hpp"

namespace {

TEST(DosPath, ResolvesNamesCaseInsensitively) {
    testsupport::WorkDir work;
    work.Write("SYSTEM/Table1.DAT", "x");
    EXPECT_EQ(base::HostPath("system\\table1.dat"), "SYSTEM/Table1.DAT");
    EXPECT_EQ(base::HostPath("Input\\PELOR.INP"), "INPUT/pelor.inp");
    // A file that does not exist keeps its spelling; its directory is still found.
    EXPECT_EQ(base::HostPath("tmp\\hlp_1"), "TMP/hlp_1");
    EXPECT_EQ(base::HostPath("v_1"), "v_1");
    EXPECT_EQ(base::HostPath("nodir\\x"), "nodir/x");
}

TEST(DosPath, PrefersTheExactSpelling) {
    testsupport::WorkDir work;
    work.Write("OUTPUT/a.dat", "lower");
    work.Write("OUTPUT/A.DAT", "upper");
    EXPECT_EQ(base::HostPath("OUTPUT\\A.DAT"), "OUTPUT/A.DAT");
    EXPECT_EQ(base::HostPath("OUTPUT\\a.dat"), "OUTPUT/a.dat");
    EXPECT_EQ(base::HostPath("OUTPUT\\A.dat"), "OUTPUT/A.DAT");
}

TEST(DosPath, PlainFileNames) {
    for (const char* good : {"pelor.dat", "TEST", "a.b.c", ".hidden", "a b"})
        EXPECT_TRUE(base::IsPlainFileName(good)) << good;
    for (const char* bad : {"", ".", "..", "..\\x", "a/b", "c:x", "OUTPUT\\a"})
        EXPECT_FALSE(base::IsPlainFileName(bad)) << bad;
}

}  // namespace
