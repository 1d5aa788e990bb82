#pragma once
#include <QDateTime>
#include <QString>
#include <QVariantList>
#include <array>
#include <functional>
#include <vector>

#include "db/Database.h"

namespace exchange {
class AccessDatabase;
}

// The copy of the main tables into a local Access file: the accounts (not
// "admin"), the enabled categories with their items, forms and entries, read
// as of one moment and written into a new file with the database password
// of the installation. Runs on a worker with the worker's own connection.
namespace admin::localexport {

QString doneText(int rows);                // "导出57记录成功！"
inline const QString kFailedText = QStringLiteral("导出记录失败！");
QString adjustedText(int values);          // the line about cut texts and emptied numbers
QString unreadableDatesText(int dates);    // the line about dates left empty
inline const QString kPasswordTooLongText = QStringLiteral("本地数据库密码不能超过20个字符！");
inline const QString kDialogCaption = QStringLiteral("导出到本地数据库");
inline const QString kDialogFilter = QStringLiteral("Access 2000-2003 数据库 (*.mdb)");

// The path as chosen, with ".mdb" added to a name without a suffix.
QString withMdbSuffix(const QString& path);
// The message for a password setting the file cannot keep; empty when it fits.
QString passwordProblem(const QString& password);

// How the copy reports while it runs (on the worker's thread).
struct Feedback {
    std::function<void(int copied)> progress;  // rows taken so far, now and then
    std::function<bool()> cancelled;           // stop at the next table or row when true
    // After source table i (0 accounts ... 4 entries) has been read; tests
    // change the database there.
    std::function<void(int table)> tableRead;
};

struct Outcome {
    enum class End { Written, Failed, Cancelled };
    End end = End::Failed;
    // Rows copied: accounts, categories, items, forms, entries.
    std::array<int, 5> copied{};
    // Texts cut to their column and numbers left empty because out of range.
    int adjusted = 0;
    // Dates left empty because they hold no date a calendar has.
    int unreadableDates = 0;
    QString reason;  // why it failed

    int total() const;
    bool everyTableFilled() const;
    // The closing message: "导出N记录成功！", or "导出记录失败！" when a table got
    // no row or with the reason below it when nothing was written, with a
    // line for values adjusted and for dates left empty; empty after a cancel.
    QString message() const;
};

// The rows of the five tables as the file takes them, in the order of
// exchange::localExportTables(), read as of one moment.
struct SourceRows {
    std::array<std::vector<QVariantList>, 5> tables;
    int adjusted = 0;    // texts cut, numbers left empty
    int unreadableDates = 0;  // dates left empty that held no readable date
    QDateTime readAt;    // the server's clock at the reading
};

enum class ReadEnd { Done, Failed, Cancelled };
// Reads the five tables in one read-only snapshot on connection. Failed:
// reason holds the line for the user.
ReadEnd readSourceRows(db::Connection* connection, const Feedback& feedback, SourceRows* rows, QString* reason);
// Appends the rows to an open file (closing it is the caller's): Written
// with the counts, Failed when the file refused a row, or Cancelled.
Outcome writeSourceRows(exchange::AccessDatabase* file, const SourceRows& rows, const Feedback& feedback = {});

// The whole export onto path (a temporary file beside it, renamed over it
// when complete): nothing reaches path unless every read succeeded and the
// file was written.
Outcome exportToLocalDatabase(db::Connection* connection, const QString& path, const QString& password,
                              const Feedback& feedback = {});

}  // namespace admin::localexport
