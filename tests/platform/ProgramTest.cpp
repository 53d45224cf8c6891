#include "platform/Program.h"

#include <gtest/gtest.h>

TEST(Program, NameIsTheExecutablesStemUnlessSet) {
    EXPECT_EQ(platform::ProgramName(), "platform_tests");
    platform::SetProgramName("navelos");
    EXPECT_EQ(platform::ProgramName(), "navelos");
    platform::SetProgramName({});
    EXPECT_EQ(platform::ProgramName(), "platform_tests");
    EXPECT_TRUE(platform::ProgramVersion().has_value());
}
