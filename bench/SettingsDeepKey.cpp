// Reading a machine settings file that holds one very deep key, "[k0\k1\...\kN-1]", next to an
// ordinary one: the milliseconds a fresh read takes (the file's check, as start-up makes it, then
// one value of the ordinary key), and the process's peak memory. Each time figure is the median
// of several runs, with the fastest and slowest. The peak memory is the whole process's, so for a
// figure per depth run one depth per process; --once reads each file once (no cached copy of the
// previous read is kept meanwhile). Arguments: [--once] [levels...] (default 512 10000 30000).

#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/BenchFigures.h"
#include "platform/NumberText.h"
#include "platform/Settings.h"

namespace {

void WriteDeepFile(const std::string& path, int levels) {
    std::string section = "[k0";
    for (int i = 1; i < levels; ++i) section += "\\k" + std::to_string(i);
    section += "]\n";
    std::ofstream(path, std::ios::binary) << "[Software\\Quelvar\\navelos]\n\"DBACCESS\"=\"ADO\"\n\n"
                                          << section << "\"v\"=\"1\"\n";
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes;
    int runs = 5;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--once") {
            runs = 1;
            continue;
        }
        sizes.push_back(static_cast<int>(platform::ParseInt(argv[i]).value_or(0)));
    }
    if (sizes.empty()) sizes = {512, 10000, 30000};

    char dirTemplate[] = "/tmp/navelos-bench-deepkey-XXXXXX";
    const char* dir = ::mkdtemp(dirTemplate);
    if (dir == nullptr) return 1;
    const std::string path = std::string(dir) + "/machine.reg";
    ::setenv("NAVELOS_MACHINE_SETTINGS", path.c_str(), 1);

    for (int levels : sizes) {
        WriteDeepFile(path, levels);
        std::string outcome;
        const bench::Figure figure = bench::Time(
            runs,
            [&] {
                try {
                    const auto problem = platform::HiveFileProblem(platform::Hive::LocalMachine);
                    const auto access =
                        platform::ReadString(platform::Hive::LocalMachine, "Software\\Quelvar\\navelos", "DBACCESS");
                    outcome = (problem ? "damaged" : "sound") + std::string(", DBACCESS ") +
                              (access ? *access : std::string("not read"));
                } catch (const std::exception& error) {
                    outcome = std::string("threw ") + error.what();
                }
            },
            [&] {
                // Every run reads the file afresh, as a new start of the program would.
                std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now());
            });
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        std::printf("%6d levels (%ju bytes; %s): median %.3f ms, fastest %.3f ms, slowest %.3f ms (%d runs); "
                    "peak memory so far %ld MB\n",
                    levels, static_cast<std::uintmax_t>(std::filesystem::file_size(path)), outcome.c_str(),
                    figure.median * 1e3, figure.min * 1e3, figure.max * 1e3, runs, usage.ru_maxrss / 1024);
        std::fflush(stdout);
    }
    std::filesystem::remove_all(dir);
    return 0;
}
