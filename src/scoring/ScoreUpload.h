#pragma once
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "db/Database.h"
#include "scoring/EntryScope.h"

// Storing the scores typed into the score grid: one score record per row,
// all rows in one transaction. A row is inserted from its entry, so it is
// stored only while the entry exists within the account's scope; it never
// changes a record that exists.
namespace scoring {

struct UploadRow {
    QString account;      // the hidden 用户名 cell
    QString entryNumber;  // 参赛编号
    QStringList scores;   // the N typed texts, score 1 first
};

struct UploadJob {
    QString categoryCode;
    QString itemCode;
    QString userName;  // scyh
    EntryScope scope;
    std::vector<UploadRow> rows;
};

struct UploadOutcome {
    bool committed = false;
    int stored = 0;
    // Rows not stored (indexes into the job's rows): a score that is no
    // number, a record that exists, an entry gone or out of scope.
    std::vector<int> refused;
    db::DbError error;  // why nothing was stored, when not committed
};

// Runs the upload on connection (the worker's own). afterRow, when given, is
// called with each row's index once the statement that wrote it has run
// (tests break the connection there). A failure other than a refused row rolls everything
// back.
UploadOutcome uploadScores(db::Connection* connection, const UploadJob& job,
                           const std::function<void(int)>& afterRow = {});

// "上传成功（3)" and the other texts of the upload.
QString uploadDoneText(int stored);
QString uploadRefusedText(int refused);
inline const QString kUploadFailed = QStringLiteral("上传失败！");

}  // namespace scoring
