/*
 * Tests mapping Windows-style paths onto a local folder tree. DriveRoot comes from
 * NAVELOS_DRIVE_ROOT, or else from XDG_DATA_HOME with navelos/c appended, and is created if
 * missing. MapDrivePath puts any drive letter under that root, turns backslashes into slashes and
 * resolves . and .. without climbing above the root. Relative and POSIX paths are left as they
 * are.
 */
#include "platform/DrivePath.h"

#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "support/TempDir.h"

namespace fs = std::filesystem;
using platform::DriveRoot;
using platform::MapDrivePath;

namespace {

class DrivePathTest : public ::testing::Test {
protected:
    // Each test gets its own temporary folder and override, and TearDown removes the override so
    // that later tests see the default.
    void SetUp() override {
        dir_ = tmp_.path();
        setenv("NAVELOS_DRIVE_ROOT", (dir_ + "/root").c_str(), 1);
    }
    void TearDown() override {
        unsetenv("NAVELOS_DRIVE_ROOT");
    }
    testsupport::TempDir tmp_;
    std::string dir_;
};

}  // namespace

TEST_F(DrivePathTest, RootComesFromTheOverrideAndIsCreated) {
    EXPECT_EQ(DriveRoot(), dir_ + "/root");
    EXPECT_TRUE(fs::is_directory(dir_ + "/root"));
}

TEST_F(DrivePathTest, DefaultRootFollowsXdgDataHome) {
    unsetenv("NAVELOS_DRIVE_ROOT");
    setenv("XDG_DATA_HOME", (dir_ + "/data").c_str(), 1);
    EXPECT_EQ(DriveRoot(), dir_ + "/data/navelos/c");
    EXPECT_TRUE(fs::is_directory(dir_ + "/data/navelos/c"));
    unsetenv("XDG_DATA_HOME");
}

TEST_F(DrivePathTest, WindowsPathsMapUnderTheRoot) {
    const std::string root = dir_ + "/root";
    struct Case { const char* windows; std::string mapped; };
    const Case cases[] = {
        {"c:\\temp\\edi.txt", root + "/temp/edi.txt"},
        {"C:\\TEMP\\ws.dat", root + "/TEMP/ws.dat"},
        {"d:\\exes\\print.exe", root + "/exes/print.exe"},
        {"c:\\", root},
        {"c:", root},
        {"c:\\temp\\", root + "/temp/"},
        {"\\windows\\proxy.ini", root + "/windows/proxy.ini"},
        {"c:\\a\\.\\b\\..\\c.txt", root + "/a/c.txt"},
        {"c:\\..\\..\\etc\\passwd", root + "/etc/passwd"},
        {"relative\\file.txt", "relative/file.txt"},
        {"/already/posix", "/already/posix"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(MapDrivePath(c.windows), c.mapped) << c.windows;
}
