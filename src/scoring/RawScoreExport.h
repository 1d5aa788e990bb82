#pragma once
#include <QString>
#include <QStringList>
#include <vector>

#include "db/Database.h"

class QLabel;
class QWidget;
namespace app {
class WorkerJob;
}

// The raw-score export: the rows the score grid shows, uploaded or only
// typed, written into a new file from the raw-score template on a worker
// thread.
namespace scoring {

struct RawScoreExportJob {
    QString path;          // chosen in the save dialog before the start
    QString categoryCode;  // of the lists' selections; empty when none
    QString itemCode;
    int scoreCount = 0;    // the grid's N (its column count less 7)
    // Per data row: 序号, 参赛编号, 姓名, 性别, 单位, 组别, then the N scores.
    std::vector<QStringList> rows;
};

// The sheet's titles for N scores: 序号 ... 项目名称, 成绩1 .. 成绩N.
QStringList rawScoreExportTitles(int scoreCount);

// The item's code, code and name as the export writes them (模型类别, 项目,
// 项目名称); empty texts when the item cannot be read.
QStringList readExportedItem(db::Connection* connection, const QString& categoryCode, const QString& itemCode);

// Starts the export. Progress texts go to label, messages to boxes over page
// (the failures with the error icon, the success with the information icon).
app::WorkerJob* startRawScoreExport(QWidget* page, QLabel* label, RawScoreExportJob job);

}  // namespace scoring
