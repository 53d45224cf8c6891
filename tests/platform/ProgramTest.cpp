/*
 * Tests how the program reports its own name and path: the name is the executable's stem unless
 * SetProgramName sets one, and an empty name restores the stem. The second test runs a copy of
 * this test binary in a child process that deletes its own file and writes the name and path it
 * then sees.
 */
#include "platform/Program.h"
#include "platform/Files.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

TEST(Program, NameIsTheExecutablesStemUnlessSet) {
    EXPECT_EQ(platform::ProgramName(), "platform_tests");
    platform::SetProgramName("navelos");
    EXPECT_EQ(platform::ProgramName(), "navelos");
    platform::SetProgramName({});
    EXPECT_EQ(platform::ProgramName(), "platform_tests");
    EXPECT_TRUE(platform::ProgramVersion().has_value());
}

// An executable replaced on disk while it runs keeps its name and path (its settings key). The
// test runs a copy of this test program that deletes its own file and writes what it then sees.
TEST(Program, NameAndPathSurviveTheExecutableBeingReplaced) {
    namespace fs = std::filesystem;
    // Only the child copy has this variable set: it deletes its own executable and writes what it
    // sees.
    if (const char* out = std::getenv("NAVELOS_PROGRAM_TEST_OUT")) {
        fs::remove(platform::ProgramPath());
        std::ofstream(out) << platform::ProgramName() << "\n" << platform::ProgramPath();
        // _Exit leaves at once with status 0, without running the rest of the test program; the
        // temporary ofstream was already destroyed, so the file is written.
        std::_Exit(0);
    }
    char pattern[] = "/tmp/navelos-program-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path dir = pattern;
    const fs::path copy = dir / "navelos";
    const fs::path out = dir / "out.txt";
    fs::copy_file(platform::ProgramPath(), copy);
    // The copy is given owner read, write and execute so that execl can run it.
    fs::permissions(copy, fs::perms::owner_all);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setenv("NAVELOS_PROGRAM_TEST_OUT", out.c_str(), 1);
        // The filter makes the child run only this test, which takes the branch above.
        execl(copy.c_str(), copy.c_str(), "--gtest_filter=Program.NameAndPathSurviveTheExecutableBeingReplaced",
              static_cast<char*>(nullptr));
        // Reached only when execl fails; 127 makes the exit check below fail.
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    std::string seen;
    ASSERT_TRUE(platform::ReadWholeFile(out.string(), seen));
    EXPECT_FALSE(fs::exists(copy));
    // The child reports its own stem, navelos, and the copy's path even though that file was gone
    // when it asked.
    EXPECT_EQ(seen, "navelos\n" + copy.string());
    fs::remove_all(dir);
}
