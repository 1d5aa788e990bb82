/*
 * Exports a grid of raw scores to a sheet in a worker job. Each row combines the first six grid
 * cells, the item's category code, item code and name read from the database, and one cell per
 * score; the titles follow the same layout. When the score count is outside 1..kMaxRawScores and
 * there are rows, only the fixed titles are written and the first row is reported as failed.
 */
#include "scoring/RawScoreExport.h"

#include "app/ExportJob.h"
#include "app/WorkerJob.h"
#include "exchange/SheetExport.h"
#include "scoring/ScoreItemRules.h"
#include "ui/Dialogs.h"


namespace scoring {

QStringList rawScoreExportTitles(int scoreCount)
{
    QStringList titles = {QStringLiteral("序号"), QStringLiteral("参赛编号"), QStringLiteral("姓名"),
                          QStringLiteral("性别"), QStringLiteral("学校"),     QStringLiteral("组别"),
                          QStringLiteral("模型类别"), QStringLiteral("项目"), QStringLiteral("项目名称")};
    // Nine fixed titles come first, then one per score numbered from 1; a count of 0 or less gives
    // only the fixed titles.
    for (int k = 1; k <= scoreCount; ++k)
        titles << QStringLiteral("成绩%1").arg(k);
    return titles;
}

QStringList readExportedItem(db::Connection* connection, const QString& categoryCode, const QString& itemCode)
{
    db::ResultSet r = db::runQuery(connection, QStringLiteral("select lbdm, mxxm, xmmc from zvk_mxxm where lbdm=? and mxxm=?"),
                                   {categoryCode, itemCode});
    // A missing item still gives three empty strings, so every row keeps the same number of cells.
    if (!r.isValid() || r.rowCount() == 0)
        return {QString(), QString(), QString()};
    return {r.readText(QStringLiteral("lbdm")), r.readText(QStringLiteral("mxxm")), r.readText(QStringLiteral("xmmc"))};
}

namespace {
void runExport(app::WorkerContext& ctx, const RawScoreExportJob& job)
{
    const QStringList item = readExportedItem(ctx.database(), job.categoryCode, job.itemCode);
    // The database is released once the item has been read; the rest of the export does not use
    // it.
    ctx.releaseDatabase();

    const bool validCount = job.scoreCount >= 1 && job.scoreCount <= kMaxRawScores;
    std::vector<QVariantList> rows;
    rows.reserve(job.rows.size());
    for (const QStringList& cells : job.rows) {
        QVariantList values;
        for (int c = 0; c < 6; ++c)
            values << cells.value(c);
        values << item.value(0) << item.value(1) << item.value(2);
        // With scoreCount 2, grid cells 6 and 7 become columns 10 and 11; value() gives an empty
        // cell for any cell the grid row lacks.
        for (int k = 0; k < job.scoreCount; ++k)
            values << cells.value(6 + k);
        rows.push_back(values);
    }
    exchange::ExportFeedback feedback = app::workerExportFeedback(ctx);
    feedback.rowProgress = true;
    if (validCount || rows.empty()) {
        exchange::exportRows(job.path, exchange::TemplateId::RawScoresExport, rawScoreExportTitles(job.scoreCount),
                             rows, feedback);
        return;
    }
    // A grid without a score layout has no statement for its rows: the
    // first row fails, and the export with it (the path as it was).
    exchange::SheetExport out(job.path, exchange::TemplateId::RawScoresExport, rawScoreExportTitles(0));
    if (!out.open()) {
        ctx.message(exchange::texts::withDetail(exchange::texts::kRowFailed, out.errorText()), ui::MessageKind::Error);
        return;
    }
    ctx.progress(exchange::texts::exportProgress(1));
    ctx.message(exchange::texts::kRowFailed, ui::MessageKind::Error);
}

}  // namespace

app::WorkerJob* startRawScoreExport(QWidget* page, QLabel* label, RawScoreExportJob job)
{
    return app::WorkerJob::startForPage(page, label,
                                        [job = std::move(job)](app::WorkerContext& ctx) { runExport(ctx, job); });
}

}  // namespace scoring
