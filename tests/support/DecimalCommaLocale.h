#pragma once
// Puts the process under a numeric locale with a decimal comma (as Qt does for a Spanish user)
// for the life of the object, and restores the previous numeric locale afterwards. The locale
// is compiled by localedef into a private folder, so no installed locale is needed.

#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace testsupport {

class DecimalCommaLocale {
public:
    DecimalCommaLocale() {
        const char* previous = std::setlocale(LC_NUMERIC, nullptr);
        previous_ = previous ? previous : "C";
        char pattern[] = "/tmp/navelos-locale-XXXXXX";
        if (!mkdtemp(pattern)) return;
        dir_ = pattern;
        {
            std::ofstream source(dir_ + "/comma.src");
            source << "LC_NUMERIC\ndecimal_point \",\"\nthousands_sep \".\"\ngrouping 3;3\n"
                      "END LC_NUMERIC\n";
        }
        const std::string command = "localedef -c -i '" + dir_ + "/comma.src' -f UTF-8 '" +
                                    dir_ + "/xx_XX.UTF-8' >/dev/null 2>&1";
        (void)std::system(command.c_str());  // -c: exits 1 for the categories left out
        setenv("LOCPATH", dir_.c_str(), 1);
        active_ = std::setlocale(LC_NUMERIC, "xx_XX.UTF-8") != nullptr &&
                  std::localeconv()->decimal_point[0] == ',';
    }
    ~DecimalCommaLocale() {
        std::setlocale(LC_NUMERIC, previous_.c_str());
        unsetenv("LOCPATH");
        if (!dir_.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(dir_, ec);
        }
    }
    DecimalCommaLocale(const DecimalCommaLocale&) = delete;
    DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;

    // True when the process now writes 1.5 as "1,5" through the C library.
    bool active() const { return active_; }

private:
    std::string previous_;
    std::string dir_;
    bool active_ = false;
};

}  // namespace testsupport
