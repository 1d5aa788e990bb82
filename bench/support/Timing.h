#pragma once
#include <QString>

#include <functional>
#include <vector>

// Runs of a measured step and the printed line of its median.
namespace bench {

// Runs step `runs` times (after one warm-up run unless warmUp is false) and
// returns the wall times in milliseconds.
std::vector<double> timeRuns(int runs, const std::function<void()>& step, bool warmUp = true);
double median(std::vector<double> values);
// Prints "name: median X ms (n runs)" and, when limitMs > 0, whether it is
// within the limit; returns the median.
double report(const QString& name, const std::vector<double>& millis, double limitMs = 0);
// Prints "name: slow / fast = R x".
void reportRatio(const QString& name, double slowMs, double fastMs);

}  // namespace bench
