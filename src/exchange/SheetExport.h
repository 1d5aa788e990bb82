#pragma once
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <vector>

#include "exchange/ExternalDb.h"

// One export as every page runs it: the template in a new file beside the
// chosen path, one insert per row naming the export's titles, then the whole
// file put at the path. An export that fails or stops before that leaves the
// path as it was. A page names only its template, its titles and its rows.
namespace exchange {

// The fixed texts of spreadsheet exchange.
namespace texts {
// A spreadsheet to read that cannot be opened.
inline const QString kOpenFailed = QStringLiteral("数据库连接失败！");
inline const QString kQueryFailed = QStringLiteral("查询失败!");
inline const QString kRowFailed = QStringLiteral("导出数据失败！");
inline const QString kExportDone = QStringLiteral("恭喜您，导出成功！");
inline const QString kFileFilter = QStringLiteral("*.xls|*.xls");
inline const QString kDialogFilter = QStringLiteral("Excel 97-2003 工作簿 (*.xls)");
// "正在导入,请等待,已导出3条!": the label before row 3 is written.
QString exportProgress(int row);
// "导出成功，已导出30条!": the label after the last row.
QString exportFinished(int rows);
// "恭喜您，导出成功，已导出30条!！": the closing message of the exports that count.
QString exportDoneWithCount(int rows);
// "正在导出,请等待,已导出3条!": the running text of the member export.
QString exportRunning(int rows);
// Whether rows of data fit one sheet below its title row.
bool fitsOneSheet(qint64 dataRows);
// Why rows that do not fit one sheet are refused, with a narrower choice
// to make.
QString tooManyRows(qint64 dataRows);
// A fixed text with the reason below it, when there is one.
QString withDetail(const QString& fixedText, const QString& detail);
}  // namespace texts

// A number-column value from the text a list or grid shows: a number when
// the text is one ("3", "12.50"), else the text itself (an empty text stays
// empty).
QVariant numberOrText(const QString& text);

class SheetExport {
public:
    // With addMissingTitles, titles the template lacks are added to the title
    // row of this file (the results export past 成绩18); without it such a
    // title fails the first row.
    SheetExport(const QString& path, TemplateId templ, const QStringList& titles, bool addMissingTitles = false);

    // Starts the file from the template, beside the path (which is not
    // changed yet). False: texts::kRowFailed with errorText(), as for a row.
    bool open();
    // One row, its values in the order of the titles. Values of the
    // template's number columns given as text become numbers; all other
    // values are written as given. False: texts::kRowFailed.
    bool appendRow(const QVariantList& values);
    bool appendTexts(const QStringList& values);
    // Puts the file with the rows appended so far at the path. False (the
    // path as it was): texts::kRowFailed. An export destroyed unfinished
    // leaves the path as it was.
    bool finish();

    int rowsWritten() const { return rows_; }
    ExchangeError error() const { return error_; }
    QString errorText() const { return errorDetail(error_, errorSubject_); }
    QString statement() const { return statement_; }

private:
    QString path_;
    TemplateId template_;
    QStringList titles_;
    bool addMissingTitles_ = false;
    QString statement_;
    std::vector<bool> numberColumn_;
    ExternalDbPtr db_;
    int rows_ = 0;
    ExchangeError error_ = ExchangeError::None;
    QString errorSubject_;
};

enum class ExportOutcome { Done, OpenFailed, RowFailed, Cancelled };

// How an export reports while it runs (on a worker: queued to the
// user-interface thread by the caller's functions).
struct ExportFeedback {
    std::function<void(const QString&)> label;  // progress texts; may be empty
    // The closing message box: Done with the success text (information
    // icon), or the failure (error icon).
    std::function<void(const QString&, ExportOutcome)> message;
    std::function<bool()> cancelled;            // stop between rows when true
    bool rowProgress = false;                   // "正在导入..." before each row and the count after
    bool countInMessage = false;                // "恭喜您，导出成功，已导出N条!！"
};

// Writes rows (already copied from the page) into a new file from the
// template, with the standard texts, and puts it at the path once every row
// is in. A failed export says so and a cancelled one shows nothing; either
// leaves the path as it was.
ExportOutcome exportRows(const QString& path, TemplateId templ, const QStringList& titles,
                         const std::vector<QVariantList>& rows, const ExportFeedback& feedback,
                         bool addMissingTitles = false);

}  // namespace exchange
