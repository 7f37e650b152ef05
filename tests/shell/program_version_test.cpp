/*
 * VersionText writes the first of four numbers, a dot, then the other three back to back.
 */
#include "shell/program_version.h"

#include <gtest/gtest.h>

namespace quillav {
namespace {

TEST(ProgramVersion, TextJoinsReleaseAndBuildWithoutSeparator) {
    struct Case {
        ProgramVersion version;
        const char* text;
    };
    // For example, {2, 1, 12, 0} gives "2", ".", then "1", "12" and "0", which makes "2.1120"; no
    // number is padded.
    const Case cases[] = {
        {{3, 0, 0, 1}, "3.001"},
        {{2, 1, 12, 0}, "2.1120"},
        {{10, 20, 3, 45}, "10.20345"},
        {{0, 0, 0, 0}, "0.000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VersionText(c.version), c.text);
    }
}

TEST(ProgramVersion, IsTheBuildsProjectVersion) {
    // The crash log test expects this same text in its entries.
    EXPECT_EQ(VersionText(GetProgramVersion()), "3.001");
}

}  // namespace
}  // namespace quillav
