// The peak memory of reading a settings file whose keys are deep: each run is a fresh process
// that reads the machine settings file once (the file's check, as start-up makes it, one value of
// its deepest key and one of an ordinary key) and ends; its peak resident memory, less that of a
// process that reads an empty file, is the figure: the median of the runs, with the smallest and
// the largest. The files:
//   "long names"      one key of 512 levels, each name 2,000 characters (1 MB);
//   "many deep keys"  1,250 keys of 512 levels each, names of about 8 characters (5.3 MB).
// Arguments: [runs] (default 5).

#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench/BenchFigures.h"
#include "platform/NumberText.h"
#include "platform/Settings.h"

namespace {

using Name = std::function<std::string(int section, int level)>;

std::string DeepKey(int section, const Name& name) {
    std::string key = name(section, 1);
    for (int level = 2; level <= 512; ++level) key += "\\" + name(section, level);
    return key;
}

std::string FileOf(int sections, const Name& name) {
    std::string text = "[Software\\Quelvar\\navelos]\n\"DBACCESS\"=\"ADO\"\n";
    for (int s = 0; s < sections; ++s) text += "\n[" + DeepKey(s, name) + "]\n\"v\"=\"" + std::to_string(s) + "\"\n";
    return text;
}

// The peak resident memory of a child that reads the file, in bytes; what it read is "ok" when it
// found the values it should.
long PeakOfARead(const std::string& deepKey, std::string& outcome) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeEnds[0]);
        const auto problem = platform::HiveFileProblem(platform::Hive::LocalMachine);
        const auto access = platform::ReadString(platform::Hive::LocalMachine, "Software\\Quelvar\\navelos", "DBACCESS");
        const bool deep = deepKey.empty() || platform::ReadString(platform::Hive::LocalMachine, deepKey, "v").has_value();
        const char* answer = problem ? "damaged or not read" : (access == "ADO" && deep ? "ok" : "values missing");
        (void)!::write(pipeEnds[1], answer, std::char_traits<char>::length(answer));
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    char buffer[64] = {};
    const ssize_t n = ::read(pipeEnds[0], buffer, sizeof buffer - 1);
    ::close(pipeEnds[0]);
    outcome = n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : "no answer";
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid) return -1;
    return usage.ru_maxrss * 1024;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? static_cast<int>(platform::ParseInt(argv[1]).value_or(5)) : 5;
    char dirTemplate[] = "/tmp/navelos-bench-settingsmemory-XXXXXX";
    const char* dir = ::mkdtemp(dirTemplate);
    if (dir == nullptr) return 1;
    const std::string path = std::string(dir) + "/machine.reg";
    ::setenv("NAVELOS_MACHINE_SETTINGS", path.c_str(), 1);

    const Name longNames = [](int, int level) { return std::string(2000, static_cast<char>('a' + level % 26)); };
    const Name shortNames = [](int s, int level) {
        return (level == 1 ? "Rama" + std::to_string(s) : "Nivel") + std::to_string(level);
    };
    struct Case {
        const char* what;
        int sections;
        Name name;
    };
    const std::vector<Case> cases = {{"long names", 1, longNames}, {"many deep keys", 1250, shortNames}};

    std::ofstream(path, std::ios::binary) << "";
    std::vector<double> base;
    std::string outcome;
    for (int i = 0; i < runs; ++i) base.push_back(static_cast<double>(PeakOfARead("", outcome)));
    const bench::Figure baseline = bench::FigureOf(base);
    std::printf("empty file: peak %s\n", bench::Text(baseline, 1.0 / (1 << 20), "MB", 1).c_str());

    int status = 0;
    for (const Case& c : cases) {
        std::size_t size = 0;
        {
            // Written and dropped before the runs: a child starts with what this process holds.
            const std::string text = FileOf(c.sections, c.name);
            std::ofstream(path, std::ios::binary) << text;
            size = text.size();
        }
        const std::string deepKey = DeepKey(c.sections - 1, c.name);
        std::vector<double> above;
        std::string seen;
        for (int i = 0; i < runs; ++i) {
            above.push_back(static_cast<double>(PeakOfARead(deepKey, outcome)) -
                            baseline.median);
            if (outcome != "ok") seen = outcome;
        }
        if (seen.empty()) seen = "ok";
        else status = 1;
        const bench::Figure figure = bench::FigureOf(above);
        std::printf("%-15s %.1f MB file (%s): peak above the empty file's %s, %.1f times the file\n", c.what,
                    static_cast<double>(size) / (1 << 20), seen.c_str(),
                    bench::Text(figure, 1.0 / (1 << 20), "MB", 1).c_str(),
                    figure.median / static_cast<double>(size));
        std::fflush(stdout);
    }
    std::filesystem::remove_all(dir);
    return status;
}
