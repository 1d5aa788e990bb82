/*
 * Reads raw scores back from a spreadsheet for the score-entry page, checking each record's
 * category and item against the page's selection and turning each score cell into the text the
 * grid shows. readRawScoreImport opens the file, asks for the three identity columns plus one 成绩k
 * column per score, and walks the records in sheet order. importedScoreText does the per-cell
 * conversion. The external database is closed on every path once it has opened. The result carries
 * the records read before any stop, together with the messages to show in order; the page applies
 * those records whether or not the import stopped.
 */
#include "scoring/RawScoreImport.h"

#include "exchange/ExternalDb.h"
#include "exchange/SheetExport.h"
#include "scoring/ScoreItemRules.h"
#include "scoring/ScoreText.h"

#include <cfloat>
#include <cmath>

namespace scoring {

namespace {
// Column titles the sheet must carry, matching the raw-score export's layout.
const QString kEntryNumber = QStringLiteral("参赛编号");
const QString kCategory = QStringLiteral("模型类别");
const QString kItem = QStringLiteral("项目");
QString scoreTitle(int k) { return QStringLiteral("成绩%1").arg(k); }
}  // namespace

// The row number comes from the record's sheet row, so the message points at the line the user
// sees in the spreadsheet.
QString importNotNumberText(int sheetRow, int score)
{
    return QStringLiteral("第%1行成绩%2不是数字！").arg(sheetRow).arg(score);
}

bool importedScoreText(const exchange::CellValue& cell, QString* text)
{
    using Kind = exchange::CellValue::Kind;
    // Every kind either yields a text or reports false; the trailing return covers a kind value
    // outside the enum.
    switch (cell.kind) {
    case Kind::Empty:
        *text = QString();
        return true;
    case Kind::Number:
        // Rejects NaN, infinities and magnitudes a 4-byte float cannot hold before the value is
        // formatted.
        if (!std::isfinite(cell.number) || std::fabs(cell.number) > FLT_MAX)
            return false;
        *text = typedScoreText(cell.number);
        return true;
    case Kind::Text: {
        // A text cell of only spaces counts as empty rather than as a failed number.
        if (cell.text.trimmed().isEmpty()) {
            *text = QString();
            return true;
        }
        const std::optional<double> value = parseScore(cell.text);
        if (!value)
            return false;
        *text = typedScoreText(*value);
        return true;
    }
    case Kind::Invalid:
        return false;
    }
    return false;
}

RawScoreImportResult readRawScoreImport(const QString& path, const QString& categoryCode, const QString& itemCode,
                                        int scoreCount)
{
    RawScoreImportResult result;
    // A count outside 1..kMaxRawScores becomes 0, so only the three identity columns are required
    // and each record yields an empty score list.
    const int n = scoreCount >= 1 && scoreCount <= kMaxRawScores ? scoreCount : 0;
    exchange::ExchangeError openError = exchange::ExchangeError::None;
    exchange::ExternalDbPtr db = exchange::openExternalDb(path, &openError);
    if (!db) {
        result.messages << ImportMessage{
            exchange::texts::withDetail(exchange::texts::kOpenFailed, exchange::errorDetail(openError)), true};
        return result;
    }
    // For n = 3 the list is 参赛编号, 模型类别, 项目, 成绩1, 成绩2, 成绩3.
    QStringList required = {kEntryNumber, kCategory, kItem};
    for (int k = 1; k <= n; ++k)
        required << scoreTitle(k);
    exchange::ExternalRecordsPtr records = exchange::queryExternal(db.get(), exchange::selectStatement(), required);
    if (!records) {
        result.messages << ImportMessage{
            exchange::texts::withDetail(exchange::texts::kQueryFailed, db->lastErrorText()), true};
        exchange::closeExternalDb(db);
        return result;
    }
    bool stopped = false;
    // The first record of another category or item ends the walk, and the records already read
    // stay in the result.
    for (exchange::firstRecord(records.get()); !exchange::isEndOfRecords(records.get());
         exchange::nextRecord(records.get())) {
        if (exchange::readExternalField(records.get(), kCategory) != categoryCode ||
            exchange::readExternalField(records.get(), kItem) != itemCode) {
            result.messages << ImportMessage{kImportMismatch, false};
            stopped = true;
            break;
        }
        ImportedScores scores;
        scores.entryNumber = exchange::readExternalField(records.get(), kEntryNumber);
        // On a bad score the loop ends after that score; the partly filled record is then dropped
        // by the break below.
        for (int k = 1; k <= n && !stopped; ++k) {
            QString text;
            if (!importedScoreText(exchange::readExternalValue(records.get(), scoreTitle(k)), &text)) {
                result.messages << ImportMessage{importNotNumberText(records->sheetRow(), k), false};
                stopped = true;
            }
            scores.texts << text;
        }
        if (stopped)
            break;
        result.records.push_back(std::move(scores));
    }
    exchange::closeExternalDb(db);
    // A stop is reported twice: once by its own message, then by 导入失败 in place of 导入成功.
    result.succeeded = !stopped;
    result.messages << ImportMessage{stopped ? kImportFailed : kImportDone, false};
    return result;
}

}  // namespace scoring
