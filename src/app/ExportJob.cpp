#include "app/ExportJob.h"

#include "app/WorkerJob.h"
#include "exchange/SheetExport.h"

WorkerJob* startSheetExport(QWidget* page, QLabel* label, SheetExportJob job)
{
    return WorkerJob::startForPage(page, label, [job = std::move(job)](WorkerContext& ctx) {
        exchange::ExportFeedback feedback;
        feedback.label = [&ctx](const QString& text) { ctx.progress(text); };
        // Failures carry the error icon, the closing success text the
        // information icon.
        feedback.message = [&ctx](const QString& text, exchange::ExportOutcome outcome) {
            ctx.message(text, outcome == exchange::ExportOutcome::Done ? ui::MessageKind::Information
                                                                       : ui::MessageKind::Error);
        };
        feedback.cancelled = [&ctx] { return ctx.isCancelled(); };
        feedback.rowProgress = job.rowProgress;
        feedback.countInMessage = job.countInMessage;
        exchange::exportRows(job.path, job.templ, job.titles, job.rows, feedback);
    });
}
