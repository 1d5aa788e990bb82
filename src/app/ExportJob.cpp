/*
 * Runs a page's sheet export on a worker thread: startSheetExport moves the job, with the rows the
 * page copied, into the worker body, which builds its feedback from the job's context and hands
 * everything to exchange::exportRows.
 */
#include "app/ExportJob.h"

#include "app/WorkerJob.h"
#include "exchange/SheetExport.h"

namespace app {

exchange::ExportFeedback workerExportFeedback(WorkerContext& ctx)
{
    exchange::ExportFeedback feedback;
    // These lambdas hold ctx by reference, so the feedback can only be used while the job body
    // that owns ctx is running.
    feedback.label = [&ctx](const QString& text) { ctx.progress(text); };
    feedback.message = [&ctx](const QString& text, exchange::ExportOutcome outcome) {
        ctx.message(text, outcome == exchange::ExportOutcome::Done ? ui::MessageKind::Information
                                                                   : ui::MessageKind::Error);
    };
    feedback.cancelled = [&ctx] { return ctx.isCancelled(); };
    return feedback;
}

WorkerJob* startSheetExport(QWidget* page, QLabel* label, SheetExportJob job)
{
    return WorkerJob::startForPage(page, label, [job = std::move(job)](WorkerContext& ctx) {
        exchange::ExportFeedback feedback = workerExportFeedback(ctx);
        feedback.rowProgress = job.rowProgress;
        feedback.countInMessage = job.countInMessage;
        exchange::exportRows(job.path, job.templ, job.titles, job.rows, feedback);
    });
}

}  // namespace app
