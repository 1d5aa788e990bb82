/*
 * Runs every step on every link in interleaved rounds, timing each run and reading the server's
 * counters for the session it ran on. It then prints, per step, the counters from the first link,
 * the median time on each link and the last link's median against the first's.
 */
#include "support/LinkTurns.h"

#include "support/Failure.h"
#include "support/SessionCounters.h"
#include "support/Timing.h"

#include <QElapsedTimer>

#include <cstdio>
#include <map>

namespace bench {

void compareInTurns(const QStringList& links, const std::vector<TurnStep>& steps, int rounds)
{
    std::map<std::pair<size_t, size_t>, std::vector<double>> millis;  // (step, link)
    std::map<std::pair<size_t, size_t>, testdb::SessionCost> costs;
    int n = 0;
    // There are rounds + 1 passes, with round 0 as the warm-up: its times are dropped but its
    // counters are still stored, so rounds = 3 leaves three times per step and link.
    for (int round = 0; round <= rounds; ++round) {
        for (size_t s = 0; s < steps.size(); ++s) {
            for (size_t l = 0; l < static_cast<size_t>(links.size()); ++l) {
                // n is incremented before the call, so the very first run of any step gets 1.
                const TurnRun run = steps[s].prepare(l, ++n);
                double ms = 0;
                const std::optional<testdb::SessionCost> cost = testdb::sessionCostOf(run.on, [&] {
                    QElapsedTimer t;
                    t.start();
                    run.run();
                    ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
                });
                require(cost.has_value(), QStringLiteral("read the session's counters"));
                // Counters are overwritten every round, so the printed ones come from the last
                // round.
                costs[{s, l}] = *cost;
                if (round > 0)
                    millis[{s, l}].push_back(ms);
            }
        }
    }
    // Assumes at least one link, because the last index and the ratio use the first and last
    // entries.
    const size_t last = static_cast<size_t>(links.size()) - 1;
    for (size_t s = 0; s < steps.size(); ++s) {
        const testdb::SessionCost& cost = costs[{s, 0}];
        std::printf("%s: %s\n", qPrintable(steps[s].name), qPrintable(cost.describe()));
        std::vector<double> medians;
        for (size_t l = 0; l <= last; ++l)
            medians.push_back(report(QStringLiteral("  ") + links.at(static_cast<qsizetype>(l)), millis[{s, l}]));
        reportRatio(QStringLiteral("  %1 / %2").arg(links.last(), links.first()), medians[last], medians[0]);
    }
}

}  // namespace bench
