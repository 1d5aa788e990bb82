/*
 * Times a callable with QElapsedTimer and prints the median of the runs, either alone, against a
 * limit, or as a ratio of two medians.
 */
#include "Timing.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>

namespace bench {

// The warm-up run is not recorded. Each recorded time is nanoseconds divided by 1e6, giving
// fractional milliseconds.
std::vector<double> timeRuns(int runs, const std::function<void()>& step, bool warmUp)
{
    if (warmUp)
        step();
    std::vector<double> out;
    out.reserve(static_cast<size_t>(runs));
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        step();
        out.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    return out;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    // With an even count, the two middle values are averaged: {1, 3, 5, 9} gives (3 + 5) / 2 = 4.
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double report(const QString& name, const std::vector<double>& millis, double limitMs)
{
    const double m = median(millis);
    if (limitMs > 0)
        std::printf("%-60s median %9.2f ms (%zu runs)  limit %.0f ms  %s\n", qPrintable(name), m,
                    millis.size(), limitMs, m <= limitMs ? "ok" : "OVER");
    else
        std::printf("%-60s median %9.2f ms (%zu runs)\n", qPrintable(name), m, millis.size());
    std::fflush(stdout);
    return m;
}

void reportRatio(const QString& name, double slowMs, double fastMs)
{
    // A zero fast time prints a ratio of 0 instead of dividing by zero.
    std::printf("%-60s %.1f x (%.2f ms / %.2f ms)\n", qPrintable(name), fastMs > 0 ? slowMs / fastMs : 0.0,
                slowMs, fastMs);
    std::fflush(stdout);
}

}  // namespace bench
