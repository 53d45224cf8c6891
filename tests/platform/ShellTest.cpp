/*
 * Tests the program launcher in two ways. First a scripted runner is swapped in to record what
 * ShellOpen asks for. Then the real SystemProcessRunner runs `sh`: Start returns at once and can
 * report the exit status through a callback, while Run waits and returns the status itself.
 */
#include "platform/Shell.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <vector>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

TEST(ShellTest, ShellOpenAsksXdgOpenForTheTarget) {
    // Built with false, the scripted runner makes ShellOpen report failure while still recording
    // the request.
    auto scripted = std::make_shared<platform::ScriptedProcessRunner>(false);
    auto previous = platform::SetProcessRunner(scripted);
    EXPECT_FALSE(platform::ShellOpen("/tmp/x y.txt"));
    // The previous runner is restored before any ASSERT, because a failed ASSERT returns early and
    // would leave the scripted runner installed for later tests.
    platform::SetProcessRunner(previous);
    ASSERT_EQ(scripted->started().size(), 1U);
    // The path with a space arrives as one unquoted argument.
    EXPECT_EQ(scripted->started()[0],
              (platform::ScriptedProcessRunner::Started{"xdg-open", {"/tmp/x y.txt"}}));
}

TEST(ShellTest, SystemRunnerStartsARealProcessWithItsArguments) {
    namespace fs = std::filesystem;
    // The process id plus steady-clock ticks keep the names of concurrent runs apart.
    const fs::path dir = fs::temp_directory_path() /
                         ("navelos-shell-" + std::to_string(::getpid()) + "-" +
                          std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    fs::create_directories(dir);
    const fs::path target = dir / "made by child";
    platform::SystemProcessRunner runner;
    // "sh" becomes $0, the text $1 and the path $2, so the space and quote in "a b'c" reach the
    // child as one argument.
    ASSERT_TRUE(runner.Start("sh", {"-c", "printf '%s' \"$1\" > \"$2\"", "sh", "a b'c", target.string()}));
    std::string text;
    // Start does not wait for the child, so this polls up to 200 times 10 ms, about 2 s, until the
    // file has text.
    for (int i = 0; i < 200 && text.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(target);
        std::getline(in, text);
    }
    EXPECT_EQ(text, "a b'c");
    fs::remove_all(dir);
}

TEST(ShellTest, SystemRunnerTellsTheExitStatusOnceTheProgramEnds) {
    struct Case {
        std::string script;
        int status;
    };
    // Through the callback, a program killed by a signal reports -1.
    for (const Case& c : std::vector<Case>{{"exit 0", 0}, {"exit 3", 3}, {"kill -9 $$", -1}}) {
        std::promise<int> ended;
        auto status = ended.get_future();
        platform::SystemProcessRunner runner;
        ASSERT_TRUE(runner.Start("sh", {"-c", c.script}, [&ended](int s) { ended.set_value(s); }));
        // The wait is bounded so that a callback that never fires fails the test instead of
        // hanging it.
        ASSERT_EQ(status.wait_for(std::chrono::seconds(10)), std::future_status::ready) << c.script;
        EXPECT_EQ(status.get(), c.status) << c.script;
    }
}

TEST(ShellTest, SystemRunnerReportsAProgramThatDoesNotExist) {
    platform::SystemProcessRunner runner;
    EXPECT_FALSE(runner.Start("navelos-no-such-program-xyz", {}));
    EXPECT_FALSE(runner.Start("", {}));
}

// Run waits for the program and gives its exit status; a signal counts as 128 + its number.
TEST(ShellTest, SystemRunnerRunWaitsAndGivesTheExitStatus) {
    platform::SystemProcessRunner runner;
    struct Case {
        std::vector<std::string> arguments;
        int status;
    };
    for (const Case& c : std::vector<Case>{{{"-c", "exit 0"}, 0},
                                           {{"-c", "exit 4"}, 4},
                                           {{"-c", "test \"$1\" = 'a b;c'", "sh", "a b;c"}, 0},
                                           {{"-c", "kill -TERM $$"}, 128 + 15}}) {
        EXPECT_EQ(runner.Run("sh", c.arguments), c.status) << c.arguments[1];
    }
    EXPECT_EQ(runner.Run("navelos-no-such-program", {}), -1);
    EXPECT_EQ(runner.Run("", {}), -1);
}

}  // namespace
