/*
 * Keeps stopwatch time from a wrapping 32-bit millisecond uptime reading: start stores the tick
 * that stands for elapsed zero, each tick recomputes the elapsed time from the current reading,
 * and the clock, hundredths and result texts are derived from it.
 */
#include "scoring/Stopwatch.h"

#include <ctime>

namespace scoring {

namespace {
// Subtracts as unsigned so a wrap is absorbed: later -2147483600 and earlier 2147483600 give 96.
qint32 wrappedDifference(qint32 later, qint32 earlier)
{
    return static_cast<qint32>(static_cast<quint32>(later) - static_cast<quint32>(earlier));
}

QString twoDigits(qint64 n) { return n < 10 ? QStringLiteral("0%1").arg(n) : QString::number(n); }
}  // namespace

qint32 systemUptimeMillis()
{
    timespec ts{};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    // Only the low 32 bits are kept, so the value wraps.
    const quint64 ms = static_cast<quint64>(ts.tv_sec) * 1000u + static_cast<quint64>(ts.tv_nsec) / 1000000u;
    return static_cast<qint32>(static_cast<quint32>(ms));
}

QString formatElapsedClock(qint64 seconds)
{
    const qint64 h = seconds / 3600;
    // 4523 seconds give h 1, m 15, s 23: "01:15:23".
    const qint64 m = (seconds - 3600 * h) / 60;
    const qint64 s = seconds - 3600 * h - 60 * m;
    return twoDigits(h) + QLatin1Char(':') + twoDigits(m) + QLatin1Char(':') + twoDigits(s);
}

void Stopwatch::start(qint32 uptime)
{
    seconds_ = 0;
    // Subtracting the elapsed time lets a start while running carry on with the same reading;
    // after stop it is 0, so timing begins at zero.
    startTick_ = wrappedDifference(uptime, elapsedMs_);
    running_ = true;
}

void Stopwatch::tick(qint32 uptime)
{
    if (!running_)
        return;
    elapsedMs_ = wrappedDifference(uptime, startTick_);
    seconds_ = elapsedMs_ / 1000;
    clockText_ = formatElapsedClock(seconds_);
    const qint64 cs = (elapsedMs_ - 1000 * seconds_) / 10;
    centiText_ = twoDigits(cs);
}

QString Stopwatch::stop()
{
    running_ = false;
    elapsedMs_ = 0;
    return QString::number(seconds_) + QLatin1Char('.') + centiText_;
}

void Stopwatch::clearDisplay()
{
    clockText_ = QStringLiteral("00:00:00");
    centiText_ = QStringLiteral("00");
}

}  // namespace scoring
