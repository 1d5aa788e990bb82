#pragma once
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <vector>

#include "app/WorkerJob.h"
#include "exchange/SheetExport.h"
#include "exchange/Templates.h"
#include "ui/Dialogs.h"

class QLabel;
class QWidget;

namespace app {

// An export of rows the page has copied, run as a worker job: the page names
// its template, titles and rows, and gets the standard texts on its label and
// in message boxes.
struct SheetExportJob {
    QString path;                    // chosen in the save dialog before the start
    exchange::TemplateId templ = exchange::TemplateId::EntriesExport;
    QStringList titles;              // the insert's columns, in order
    std::vector<QVariantList> rows;  // one value per title
    bool rowProgress = false;        // "正在导入,请等待,已导出i条!" before each row, the count after
    bool countInMessage = false;     // "恭喜您，导出成功，已导出N条!！"
};

WorkerJob* startSheetExport(QWidget* page, QLabel* label, SheetExportJob job);

// The feedback of an export that runs on a worker: progress texts to the
// page's label, the closing message with the error icon for a failure and
// the information icon for success, and the job's cancel flag.
exchange::ExportFeedback workerExportFeedback(WorkerContext& ctx);

}  // namespace app
