#include "app/ExportJob.h"

#include "app/WorkerJob.h"
#include "exchange/SheetExport.h"

WorkerJob* startSheetExport(QWidget* page, QLabel* label, SheetExportJob job)
{
    return WorkerJob::startForPage(page, label, [job = std::move(job)](WorkerContext& ctx) {
        exchange::ExportFeedback feedback;
        feedback.label = [&ctx](const QString& text) { ctx.progress(text); };
        feedback.message = [&ctx](const QString& text) { ctx.message(text); };
        feedback.cancelled = [&ctx] { return ctx.isCancelled(); };
        feedback.rowProgress = job.rowProgress;
        feedback.countInMessage = job.countInMessage;
        exchange::exportRows(job.path, job.templ, job.titles, job.rows, feedback);
    });
}
