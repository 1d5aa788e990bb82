#pragma once
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

#include "db/Database.h"

// Steps measured in turns on several links to one server (loopback, and the
// test proxy with a delay each way): the time of each run and what the
// server counted for its session.
namespace bench {

// One run of a step: the connection it runs on and the call measured.
struct TurnRun {
    db::Connection* on = nullptr;
    std::function<void()> run;
};

struct TurnStep {
    QString name;
    // What the run needs read beforehand is read here, not measured; n
    // counts the runs of all steps.
    std::function<TurnRun(size_t link, int n)> prepare;
};

// Each round runs each step once on each link, the first round a warm-up.
// Prints per step the round trips and temporary tables the server counted
// on the first link, the median time on each link, and the last link's
// median against the first's.
void compareInTurns(const QStringList& links, const std::vector<TurnStep>& steps, int rounds);

}  // namespace bench
