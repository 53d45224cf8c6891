// Start-up's reading of the registered aliases (Tt::CargarAliases: the subkeys of "aliases",
// then "empresa" of each) from a user settings file holding N aliases. Each figure is the median
// of several runs, with the fastest and slowest. Arguments: [aliases...] (default 1000 3000 10000).

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/tablas.h"
#include "foundation/AppSettings.h"
#include "platform/NumberText.h"

namespace {

double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void WriteAliases(const std::string& path, int count) {
    std::ofstream out(path);
    const std::string key = foundation::SettingsKey() + "\\aliases\\";
    for (int i = 0; i < count; ++i) {
        out << "[" << key << "ALIAS" << i << "]\n\"empresa\"=\"Empresa " << i << " S.A.\"\n\n";
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(static_cast<int>(platform::ParseInt(argv[i]).value_or(0)));
    if (sizes.empty()) sizes = {1000, 3000, 10000};

    char dirTemplate[] = "/tmp/navelos-bench-settings-XXXXXX";
    const char* dir = ::mkdtemp(dirTemplate);
    if (dir == nullptr) return 1;
    const std::string path = std::string(dir) + "/user.reg";
    ::setenv("NAVELOS_USER_SETTINGS", path.c_str(), 1);

    constexpr int kRuns = 5;
    for (int size : sizes) {
        WriteAliases(path, size);
        std::vector<double> runs;
        std::size_t found = 0;
        for (int run = 0; run < kRuns; ++run) {
            // Touch the file: every run reads it afresh, as a new start of the program would.
            std::ofstream(path, std::ios::app) << "";
            std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now());
            app::Tt startup;
            const auto start = std::chrono::steady_clock::now();
            startup.CargarAliases("ALIAS" + std::to_string(size / 2));
            runs.push_back(Seconds(start));
            found = startup.aliases->Count();
        }
        std::sort(runs.begin(), runs.end());
        std::printf("%6d aliases (%zu listed): median %.4f s, fastest %.4f s, slowest %.4f s (%d runs)\n", size,
                    found, runs[kRuns / 2], runs.front(), runs.back(), kRuns);
    }
    std::filesystem::remove_all(dir);
    return 0;
}
