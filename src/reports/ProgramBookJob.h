#pragma once
#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "db/Database.h"
#include "reports/ProgramBookText.h"

// What the program book reads: notices, and the athlete list of a category's
// forms at the host unit, built on the worker's connection.
namespace reports {

// Notices by xh; all when number is empty. Nothing when they cannot be read.
std::optional<QList<Notice>> readNotices(db::Connection* connection, const QString& number = {});

struct ProgramBookRequest {
    QString categoryCode;  // the chosen category row
    QString account;       // the chosen school row's account; empty for 全部
    QString hostUnitName;
};

// Hands the athlete list to piece in order: the heading, then the form blocks
// a few at a time, then the closing line break.
void buildProgramBookAthletes(db::Connection* connection, const ProgramBookRequest& request,
                              const std::function<void(const QString&)>& piece);

}  // namespace reports
