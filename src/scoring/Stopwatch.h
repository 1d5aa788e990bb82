#pragma once
#include <QString>
#include <QtGlobal>
#include <functional>

// The stopwatch of the timing screen. Readings come from a millisecond
// uptime counter that is a signed 32-bit value and wraps; differences are
// taken modulo 2^32, so a wrap between start and stop does not disturb them.
// The time is computed from the counter at each reading, never by counting
// timer events.
namespace scoring {

using UptimeSource = std::function<qint32()>;
// Milliseconds since the system started, as a wrapping 32-bit value.
qint32 systemUptimeMillis();

// "HH:MM:SS" of whole seconds; hours neither limited to two digits nor wrapped.
QString formatElapsedClock(qint64 seconds);

class Stopwatch {
public:
    // Running from the elapsed time of the last reading (0 after a stop).
    void start(qint32 uptime);
    // A reading while running.
    void tick(qint32 uptime);
    // Stops; the last reading stays shown and the elapsed time is 0 again.
    // Returns the reading: whole seconds "." two-digit hundredths (75.23).
    QString stop();

    bool isRunning() const { return running_; }
    qint32 elapsedMs() const { return elapsedMs_; }
    QString clockText() const { return clockText_; }   // "00:01:15"
    QString centiText() const { return centiText_; }   // "23"
    // Back to the idle display; a running clock runs on.
    void clearDisplay();

private:
    bool running_ = false;
    qint32 startTick_ = 0;
    qint32 elapsedMs_ = 0;
    qint64 seconds_ = 0;
    QString clockText_ = QStringLiteral("00:00:00");
    QString centiText_ = QStringLiteral("00");
};

}  // namespace scoring
