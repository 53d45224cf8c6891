#pragma once
// The figures of the benchmarks. Every figure is the median of several runs, printed with its
// spread (the fastest and the slowest run), so that one noisy run decides nothing; a ratio of two
// figures is the median of the ratios of every run of the one to every run of the other, with
// the smallest and the largest of those ratios as its spread.

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace bench {

struct Figure {
    std::vector<double> runs;  // as measured
    double median = 0.0;
    double min = 0.0;
    double max = 0.0;
};

inline Figure FigureOf(std::vector<double> runs) {
    if (runs.empty()) throw std::logic_error("a figure needs at least one run");
    Figure figure;
    figure.runs = runs;
    std::sort(runs.begin(), runs.end());
    const std::size_t n = runs.size();
    figure.median = n % 2 == 1 ? runs[n / 2] : (runs[n / 2 - 1] + runs[n / 2]) / 2.0;
    figure.min = runs.front();
    figure.max = runs.back();
    return figure;
}

// Seconds of `runs` runs of `run`; `prepare` (not timed) comes before each.
inline Figure Time(int runs, const std::function<void()>& run, const std::function<void()>& prepare = {}) {
    std::vector<double> seconds;
    for (int i = 0; i < runs; ++i) {
        if (prepare) prepare();
        const auto start = std::chrono::steady_clock::now();
        run();
        seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return FigureOf(std::move(seconds));
}

// The ratio a / b over every pair of runs.
inline Figure Ratio(const Figure& a, const Figure& b) {
    std::vector<double> ratios;
    for (double x : a.runs) {
        for (double y : b.runs) ratios.push_back(x / y);
    }
    return FigureOf(std::move(ratios));
}

// "0.123 s (0.120-0.131, 5 runs)": the figure times `scale`, in `unit`, with `decimals` decimals.
inline std::string Text(const Figure& f, double scale = 1.0, const char* unit = "s", int decimals = 3) {
    char text[128];
    std::snprintf(text, sizeof text, "%.*f %s (%.*f-%.*f, %zu runs)", decimals, f.median * scale, unit,
                  decimals, f.min * scale, decimals, f.max * scale, f.runs.size());
    return text;
}

// "1.52x (1.31-1.80)" for a ratio.
inline std::string RatioText(const Figure& ratio, int decimals = 2) {
    char text[96];
    std::snprintf(text, sizeof text, "%.*fx (%.*f-%.*f)", decimals, ratio.median, decimals, ratio.min,
                  decimals, ratio.max);
    return text;
}

}  // namespace bench
