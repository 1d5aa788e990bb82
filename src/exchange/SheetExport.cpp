/*
 * Runs spreadsheet exports through an external database: SheetExport opens a file from a template,
 * inserts one row per call with a statement built from the titles, and finishes it, while
 * exportRows drives that sequence and reports through optional callbacks. Calls must go open, then
 * appendRow or appendTexts, then finish; before open, each of them fails with NotOpen. Text values
 * of the template's number columns become numbers on the way in.
 */
#include "exchange/SheetExport.h"

#include <cmath>

namespace exchange {

namespace texts {
QString exportProgress(int row) { return QStringLiteral("正在导入,请等待,已导出%1条!").arg(row); }
QString exportFinished(int rows) { return QStringLiteral("导出成功，已导出%1条!").arg(rows); }
QString exportDoneWithCount(int rows) { return QStringLiteral("恭喜您，导出成功，已导出%1条!！").arg(rows); }
QString exportRunning(int rows) { return QStringLiteral("正在导出,请等待,已导出%1条!").arg(rows); }
// The title row takes one of kMaxRows, so kMaxRows - 1 data rows is the most that fits.
bool fitsOneSheet(qint64 dataRows) { return dataRows + 1 <= kMaxRows; }
QString tooManyRows(qint64 dataRows)
{
    return QStringLiteral("要导出%1条记录，连同标题行超过了一个工作表最多%2行的上限。请缩小统计范围（选择一个模型类别、组别、"
                          "项目或学校）后分批导出。")
        .arg(dataRows)
        .arg(kMaxRows);
}
QString withDetail(const QString& fixedText, const QString& detail)
{
    return detail.isEmpty() ? fixedText : fixedText + QLatin1Char('\n') + detail;
}
}  // namespace texts

QVariant numberOrText(const QString& text)
{
    bool ok = false;
    // Parsing uses the trimmed text but failure returns the original, so " 12.50 " becomes 12.5
    // while "abc " keeps its space; non-finite results stay text.
    const QString t = text.trimmed();
    const double v = t.toDouble(&ok);
    if (ok && std::isfinite(v))
        return v;
    return text;
}

SheetExport::SheetExport(const QString& path, TemplateId templ, const QStringList& titles, bool addMissingTitles)
    : path_(path), template_(templ), titles_(titles), addMissingTitles_(addMissingTitles),
      statement_(insertStatement(titles))
{
    const QStringList numbers = templateNumberColumns(templ);
    // One flag per title position, true where the title is one of the template's number columns.
    for (const QString& t : titles)
        numberColumn_.push_back(numbers.contains(t));
}

bool SheetExport::open()
{
    // The titles are passed only with addMissingTitles, for the template to gain the ones it
    // lacks.
    db_ = openExternalDb(path_, template_, addMissingTitles_ ? titles_ : QStringList(), &error_);
    return db_ != nullptr;
}

bool SheetExport::appendRow(const QVariantList& values)
{
    if (!db_) {
        error_ = ExchangeError::NotOpen;
        return false;
    }
    QVariantList row = values;
    // Only QString values are converted, and only up to the shorter of the row and the titles.
    for (int i = 0; i < row.size() && i < static_cast<int>(numberColumn_.size()); ++i)
        if (numberColumn_[i] && row[i].typeId() == QMetaType::QString)
            row[i] = numberOrText(row[i].toString());
    if (!executeExternalSql(db_.get(), statement_, row)) {
        error_ = db_->lastError();
        errorSubject_ = db_->lastErrorSubject();
        return false;
    }
    // Counts successful inserts only.
    ++rows_;
    return true;
}

bool SheetExport::appendTexts(const QStringList& values)
{
    QVariantList row;
    row.reserve(values.size());
    for (const QString& v : values)
        row << v;
    return appendRow(row);
}

bool SheetExport::finish()
{
    if (!db_) {
        error_ = ExchangeError::NotOpen;
        return false;
    }
    if (!closeExternalDb(db_)) {
        error_ = ExchangeError::WriteFailed;
        return false;
    }
    return true;
}

ExportOutcome exportRows(const QString& path, TemplateId templ, const QStringList& titles,
                         const std::vector<QVariantList>& rows, const ExportFeedback& feedback,
                         bool addMissingTitles)
{
    // Both wrappers skip callbacks left empty in feedback.
    auto label = [&](const QString& t) {
        if (feedback.label)
            feedback.label(t);
    };
    auto message = [&](const QString& t, ExportOutcome outcome) {
        if (feedback.message)
            feedback.message(t, outcome);
    };
    SheetExport out(path, templ, titles, addMissingTitles);
    if (!out.open()) {
        // A file that cannot be written is an export failure, not a database one.
        message(texts::withDetail(texts::kRowFailed, out.errorText()), ExportOutcome::OpenFailed);
        return ExportOutcome::OpenFailed;
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        // Checked before each row; a cancel returns without finish and without a message.
        if (feedback.cancelled && feedback.cancelled())
            return ExportOutcome::Cancelled;  // the path keeps what it held
        if (feedback.rowProgress)
            label(texts::exportProgress(static_cast<int>(i) + 1));
        if (!out.appendRow(rows[i])) {
            // Not finished: the path keeps what it held.
            message(texts::withDetail(texts::kRowFailed, out.errorText()), ExportOutcome::RowFailed);
            return ExportOutcome::RowFailed;
        }
    }
    if (!out.finish()) {
        // A failed finish is reported as a row failure.
        message(texts::withDetail(texts::kRowFailed, out.errorText()), ExportOutcome::RowFailed);
        return ExportOutcome::RowFailed;
    }
    if (feedback.rowProgress)
        label(texts::exportFinished(static_cast<int>(rows.size())));
    message(feedback.countInMessage ? texts::exportDoneWithCount(static_cast<int>(rows.size())) : texts::kExportDone,
            ExportOutcome::Done);
    return ExportOutcome::Done;
}

}  // namespace exchange
