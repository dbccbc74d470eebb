/*
 * Checks how names written with backslashes and in any letter case become host paths, and which
 * names are accepted as plain file names. The path tests run inside a real directory tree, because
 * the expected spelling comes from what is on disk. The name tests need no files: they pair each
 * refused name with its reason and hold the yes-or-no check to the same table.
 */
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
    // Neither file matches exactly and both match once case is ignored, so this fixes which one
    // wins.
    EXPECT_EQ(base::HostPath("OUTPUT\\A.dat"), "OUTPUT/A.DAT");
}

TEST(DosPath, PlainFileNamesAndWhyOthersAreNot) {
    using namespace std::string_literals;
    // The last name has exactly 33 characters, the longest length accepted; 34 is refused below.
    for (const char* good : {"pelor.dat", "TEST", "a.b.c", "a b", "x.", "123456789012345678901234567890.ab"})
        EXPECT_EQ(base::FileNameProblem(good), "") << good;
    // The name with an embedded zero needs the s suffix, since a plain literal would end at the
    // zero.
    const std::pair<std::string, std::string> bad[] = {
        {"", "is not a plain file name"},
        {".", "is not a plain file name"},
        {"..", "is not a plain file name"},
        {"..\\x", "is not a plain file name"},
        {"a/b", "is not a plain file name"},
        {"c:x", "is not a plain file name"},
        {"OUTPUT\\a", "is not a plain file name"},
        {"a\0b.dat"s, "holds a control character"},
        {"a\tb", "holds a control character"},
        {"a\x7f", "holds a control character"},
        {"caf\xc3\xa9.dat", "holds a character that is not plain ASCII"},
        {".hidden", "starts with a dot (a hidden file)"},
        {std::string(34, 'x'), "is longer than 33 characters"},
        {std::string(400, 'x'), "is longer than 33 characters"},
    };
    for (const auto& [name, why] : bad) {
        EXPECT_EQ(base::FileNameProblem(name), why) << base::PrintableName(name);
        EXPECT_FALSE(base::IsPlainFileName(name));
    }
    EXPECT_EQ(base::PrintableName("a\0b\xc3.dat"s), "a\\x00b\\xC3.dat");
}

}  // namespace
