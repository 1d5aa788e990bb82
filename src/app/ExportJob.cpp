#include "app/ExportJob.h"

#include "app/WorkerJob.h"
#include "exchange/SheetExport.h"

#include <QLabel>
#include <QPointer>

ui::MessageKind exportMessageKind(const QString& text)
{
    const QString first = text.section(QLatin1Char('\n'), 0, 0);
    using namespace exchange::texts;
    if (first == kOpenFailed || first == kRowFailed || first == kQueryFailed)
        return ui::MessageKind::Error;
    return ui::MessageKind::Information;
}

WorkerJob* startExportForPage(QWidget* page, QLabel* label, WorkerJob::Body body)
{
    WorkerJob* job = WorkerJob::start(std::move(body));
    const QPointer<QWidget> pagePointer(page);
    if (label)
        QObject::connect(job, &WorkerJob::progressReported, label, &QLabel::setText, Qt::QueuedConnection);
    QObject::connect(
        job, &WorkerJob::messageReported, job,
        [pagePointer](const QString& text) { ui::showMessage(pagePointer.data(), text, exportMessageKind(text)); },
        Qt::QueuedConnection);
    return job;
}

WorkerJob* startSheetExport(QWidget* page, QLabel* label, SheetExportJob job)
{
    return startExportForPage(page, label, [job = std::move(job)](WorkerContext& ctx) {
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
