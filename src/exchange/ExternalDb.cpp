/*
 * Implements spreadsheet import and export behind statement-shaped calls. An import opens an
 * XlsFile; queryExternal parses a select, reads the named sheet and hands back ExternalRecords,
 * which firstRecord, isEndOfRecords, readExternalValue and nextRecord walk as a cursor. An export
 * builds a Workbook from a template and opens a QSaveFile at the path; each executeExternalSql
 * parses an insert, checks the whole row and appends it at that sheet's next row; closeExternalDb
 * serializes the workbook and commits the save file. Each ExternalDb is either an import or an
 * export by exporting_, and keeps its last error and subject through setError for errorDetail to
 * word.
 */
#include "exchange/ExternalDb.h"

#include "exchange/BiffWriter.h"
#include "exchange/WholeFile.h"

#include <QRegularExpression>
#include <QSaveFile>
#include <cmath>

namespace exchange {

namespace {

// Maps each ReadError onto the ExchangeError of the same name; a value no case lists falls out of
// the switch and becomes Damaged.
ExchangeError fromRead(ReadError e)
{
    switch (e) {
    case ReadError::None: return ExchangeError::None;
    case ReadError::FileMissing: return ExchangeError::FileMissing;
    case ReadError::FileTooLarge: return ExchangeError::FileTooLarge;
    case ReadError::NotWorkbook: return ExchangeError::NotWorkbook;
    case ReadError::Damaged: return ExchangeError::Damaged;
    case ReadError::OldFormat: return ExchangeError::OldFormat;
    case ReadError::Encrypted: return ExchangeError::Encrypted;
    case ReadError::TooManyCells: return ExchangeError::TooManyCells;
    case ReadError::UnreadableCell: return ExchangeError::UnreadableCell;
    case ReadError::NoSuchSheet: return ExchangeError::NoSuchSheet;
    }
    return ExchangeError::Damaged;
}

// Writes bytes to path in one step: a temporary file beside it, renamed over
// the path once complete.
bool writeWhole(const QString& path, const QByteArray& bytes)
{
    return writeWholeFile(path, bytes, std::nullopt, nullptr);
}

// A parsed insert: the sheet name found between '[' and "$]", the titles in statement order with
// brackets stripped, and the count of '?' marks, which executeExternalSql requires to equal the
// title count.
struct Insert {
    QString sheet;
    QStringList titles;
    int placeholders = 0;
};

std::optional<Insert> parseInsert(const QString& statement)
{
    // Anchored, so the whole statement must match; letter case, spacing and a trailing semicolon
    // are free, the sheet name cannot hold ']' and neither list can hold ')'. Example: "insert
    // into [Sheet1$] ([Name],[Age]) values (?,?)" gives sheet Sheet1, titles Name and Age, and 2
    // placeholders.
    static const QRegularExpression re(
        QRegularExpression::anchoredPattern(QStringLiteral(
            R"(\s*insert\s+into\s+\[([^\]]+)\$\]\s*\(([^)]*)\)\s*values\s*\(([^)]*)\)\s*;?\s*)")),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(statement);
    if (!m.hasMatch())
        return std::nullopt;
    Insert ins;
    ins.sheet = m.captured(1);
    // Titles are split at every comma, bracketed or not, so a title cannot itself contain a comma.
    for (const QString& part : m.captured(2).split(QLatin1Char(','))) {
        QString t = part.trimmed();
        if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')))
            t = t.mid(1, t.size() - 2);
        // An empty list "()" splits into one empty part, and a doubled comma gives one too; either
        // rejects the statement.
        if (t.isEmpty())
            return std::nullopt;
        ins.titles << t;
    }
    for (const QString& part : m.captured(3).split(QLatin1Char(','))) {
        // An empty value list fails here the same way, since its single part is not "?".
        if (part.trimmed() != QLatin1String("?"))
            return std::nullopt;  // values are always bound
        ++ins.placeholders;
    }
    return ins;
}

std::optional<QString> parseSelect(const QString& statement)
{
    // Accepts only "select * from [Name$]" in any letter case with an optional semicolon; the
    // capture is the sheet name.
    static const QRegularExpression re(
        QRegularExpression::anchoredPattern(QStringLiteral(R"(\s*select\s+\*\s+from\s+\[([^\]]+)\$\]\s*;?\s*)")),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(statement);
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1);
}

// Only these integer and floating metatypes count as numbers; bool, a QString of digits and every
// other type take the text path in executeExternalSql.
bool isNumberType(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// Index of the first title-row cell that is text and whose trimmed text equals title exactly, case
// included; -1 when the sheet has no rows or nothing matches. title itself is not trimmed here.
int columnOf(const Sheet& sheet, const QString& title)
{
    if (sheet.rows.empty())
        return -1;
    const std::vector<Cell>& titles = sheet.rows.front().cells;
    for (int c = 0; c < static_cast<int>(titles.size()); ++c)
        if (titles[c].kind == Cell::Kind::Text && QStringView(titles[c].text).trimmed() == title)
            return c;
    return -1;
}

}  // namespace

// The subject is put into the message only for UnreadableCell, NoSuchSheet, MissingTitle and
// InvalidNumber; the other errors ignore it, and BadStatement and UnknownColumn share one message.
QString errorDetail(ExchangeError error, const QString& subject)
{
    switch (error) {
    case ExchangeError::None:
        return {};
    case ExchangeError::FileMissing:
        return QStringLiteral("找不到该文件，或文件无法读取。");
    case ExchangeError::FileTooLarge:
        return QStringLiteral("文件大于50MB，不能导入。");
    case ExchangeError::NotWorkbook:
        return QStringLiteral("该文件不是Excel 97-2003工作簿(*.xls)。");
    case ExchangeError::Damaged:
        return QStringLiteral("该文件已损坏或含有无法读取的内容，"
                              "请将数据复制到新工作簿，另存为Excel 97-2003工作簿(*.xls)后再导入。");
    case ExchangeError::OldFormat:
        return QStringLiteral("该文件是旧版Excel格式，请在Excel中另存为“Excel 97-2003 工作簿(*.xls)”后再导入。");
    case ExchangeError::Encrypted:
        return QStringLiteral("该文件设有密码保护，请取消密码后再导入。");
    case ExchangeError::TooManyCells:
        return QStringLiteral("该文件的表格过大，不能导入。"
                              "可能是表格下方或右方很远处有多余的单元格，请删除这些行和列后再导入。");
    case ExchangeError::UnreadableCell:
        return QStringLiteral("%1的单元格无法读取，请在Excel中重新输入该单元格的内容，"
                              "另存为Excel 97-2003工作簿(*.xls)后再导入。").arg(subject);
    case ExchangeError::NoSuchSheet:
        return QStringLiteral("文件中没有名为“%1”的工作表。").arg(subject);
    case ExchangeError::MissingTitle:
        return QStringLiteral("工作表第一行缺少标题“%1”。").arg(subject);
    case ExchangeError::InvalidNumber:
        return QStringLiteral("%1的数字超过15位，无法准确读取，请将该列设为文本格式后重新输入。").arg(subject);
    case ExchangeError::BadStatement:
    case ExchangeError::UnknownColumn:
        return QStringLiteral("导出的列与模板不符。");
    case ExchangeError::TooManyRows:
        return QStringLiteral("行数超过Excel 97-2003工作表的上限（65536行）。");
    case ExchangeError::TextTooLong:
        return QStringLiteral("单元格文字超过4000个字符。");
    case ExchangeError::BadNumber:
        return QStringLiteral("数值无效。");
    case ExchangeError::WriteFailed:
        return QStringLiteral("文件无法写入，请检查该文件是否正被其他程序打开，或文件夹是否允许写入。");
    case ExchangeError::NotOpen:
        return QStringLiteral("文件未打开。");
    }
    return {};
}

ExternalDb::~ExternalDb() = default;

// Overwrites the error and subject on every call, None included, so a successful call clears an
// earlier error; returns true only for None, so callers can return its result directly.
bool ExternalDb::setError(ExchangeError e, const QString& subject)
{
    lastError_ = e;
    lastErrorSubject_ = subject;
    return e == ExchangeError::None;
}

// The error is written even on success (as None); the ExternalDb is made with new because its
// constructor is private to the friend functions.
ExternalDbPtr openExternalDb(const QString& path, ExchangeError* error)
{
    ReadError readError = ReadError::None;
    std::unique_ptr<XlsFile> file = XlsFile::open(path, &readError);
    if (error)
        *error = fromRead(readError);
    if (!file)
        return nullptr;
    ExternalDbPtr db(new ExternalDb);
    db->path_ = path;
    db->file_ = std::move(file);
    return db;
}

ExternalDbPtr openExternalDb(const QString& path, TemplateId templ, ExchangeError* error)
{
    return openExternalDb(path, templ, QStringList(), error);
}

ExternalDbPtr openExternalDb(const QString& path, TemplateId templ, const QStringList& addedTitles,
                             ExchangeError* error)
{
    auto workbook = std::make_unique<Workbook>(buildTemplate(templ));
    Sheet& data = *workbook->sheet(kDataSheet);
    // Added titles copy the style of the last title cell; with an empty title row there is none
    // and style 0 is used.
    const Cell* last = data.rows.empty() || data.rows.front().cells.empty() ? nullptr : &data.rows.front().cells.back();
    for (const QString& title : addedTitles) {
        // Titles the row already has are skipped, and so is a repeat within addedTitles, since its
        // first copy has been appended by then.
        if (columnOf(data, title) >= 0)
            continue;
        const int column = data.rows.empty() ? 0 : static_cast<int>(data.rows.front().cells.size());
        // Once the row reaches kMaxColumns the loop stops, and the remaining added titles are
        // dropped without an error.
        if (column >= kMaxColumns)
            break;
        data.setText(0, column, title, last ? last->style : 0);
        // Re-taken from the row after each append instead of kept from before it.
        last = &data.rows.front().cells.back();
    }
    // The workbook is built beside the path: what stands there stays until
    // the whole export is in place.
    auto target = std::make_unique<QSaveFile>(path);
    // If the save file cannot be opened, the call reports WriteFailed and returns null.
    if (!openNewFile(*target, false)) {
        if (error)
            *error = ExchangeError::WriteFailed;
        return nullptr;
    }
    if (error)
        *error = ExchangeError::None;
    ExternalDbPtr db(new ExternalDb);
    db->exporting_ = true;
    db->path_ = path;
    db->target_ = std::move(target);
    // nextRow_ follows the order of workbook->sheets, and each sheet's first insert goes at its
    // used row count; a template holding only its title row starts inserts at row index 1.
    for (const Sheet& s : workbook->sheets)
        db->nextRow_.push_back(s.usedRowCount());
    db->workbook_ = std::move(workbook);
    return db;
}

bool executeExternalSql(ExternalDb* db, const QString& statement, const QVariantList& values)
{
    // A null db returns false with no error to record; an import db is given NotOpen.
    if (!db || !db->exporting_) {
        if (db)
            db->setError(ExchangeError::NotOpen);
        return false;
    }
    // An export sends one statement text for all its rows: parse it once.
    thread_local QString lastStatement;
    thread_local std::optional<Insert> lastInsert;
    if (statement != lastStatement || !lastInsert) {
        lastInsert = parseInsert(statement);
        lastStatement = statement;
    }
    const std::optional<Insert>& ins = lastInsert;
    // Marks, titles and bound values must all agree in number; two titles with three values gives
    // BadStatement.
    if (!ins || ins->placeholders != ins->titles.size() || values.size() != ins->titles.size())
        return db->setError(ExchangeError::BadStatement);
    Sheet* sheet = db->workbook_->sheet(ins->sheet);
    if (!sheet)
        return db->setError(ExchangeError::NoSuchSheet, ins->sheet);
    // The sheet's position is found by pointer difference within workbook_->sheets, which relies
    // on sheet() returning an element of that vector; it indexes nextRow_.
    const int sheetIndex = static_cast<int>(sheet - db->workbook_->sheets.data());
    const int row = db->nextRow_[sheetIndex];
    // A full sheet is refused before anything is written, so nextRow_ never passes kMaxRows.
    if (row >= kMaxRows)
        return db->setError(ExchangeError::TooManyRows);

    // Check the whole row before writing any cell of it.
    std::vector<int> columns;
    // This first pass resolves every column and checks every value, so a failing row writes no
    // cell and leaves nextRow_ and inserted_ unchanged.
    for (int i = 0; i < ins->titles.size(); ++i) {
        const int c = columnOf(*sheet, ins->titles[i]);
        if (c < 0)
            return db->setError(ExchangeError::UnknownColumn, ins->titles[i]);
        const QVariant& v = values[i];
        // NaN or an infinity from a numeric value gives BadNumber; a null QVariant skips both
        // checks below.
        if (isNumberType(v) && !std::isfinite(v.toDouble()))
            return db->setError(ExchangeError::BadNumber, ins->titles[i]);
        if (!isNumberType(v) && v.isValid() && v.toString().size() > kMaxTextLength)
            return db->setError(ExchangeError::TextTooLong, ins->titles[i]);
        columns.push_back(c);
    }
    for (int i = 0; i < ins->titles.size(); ++i) {
        const int c = columns[i];
        // Uses the column's style when columnStyles reaches that column, otherwise style 0.
        const int style = c < static_cast<int>(sheet->columnStyles.size()) ? sheet->columnStyles[c] : 0;
        const QVariant& v = values[i];
        // A null value or an empty text writes no cell, but the row is still used.
        if (!v.isValid())
            continue;
        if (isNumberType(v))
            sheet->setNumber(row, c, v.toDouble(), style);
        else if (const QString text = v.toString(); !text.isEmpty())
            sheet->setText(row, c, text, style);
    }
    // The row advances even when every value was empty, so an all-empty insert leaves a blank row.
    db->nextRow_[sheetIndex] = row + 1;
    ++db->inserted_;
    return db->setError(ExchangeError::None);
}

// Resets db in every case, so the caller's pointer is null afterwards; an import closes with true,
// a null pointer gives false.
bool closeExternalDb(ExternalDbPtr& db)
{
    if (!db)
        return false;
    bool ok = true;
    if (db->exporting_) {
        const QByteArray bytes = buildXlsFile(*db->workbook_);
        // A short write counts as failure and skips the commit; an uncommitted QSaveFile discards
        // its temporary file when destroyed by the reset below.
        ok = db->target_->write(bytes) == bytes.size() && commitWholeFile(*db->target_, nullptr);
    }
    db.reset();
    return ok;
}

ExternalRecordsPtr queryExternal(ExternalDb* db, const QString& statement, const QStringList& requiredTitles)
{
    if (!db)
        return nullptr;
    // A null db returns null without recording an error; an export, or a db with no file, gets
    // NotOpen.
    if (db->exporting_ || !db->file_) {
        db->setError(ExchangeError::NotOpen);
        return nullptr;
    }
    const std::optional<QString> sheetName = parseSelect(statement);
    if (!sheetName) {
        db->setError(ExchangeError::BadStatement);
        return nullptr;
    }
    ReadError readError = ReadError::None;
    std::optional<SheetTable> table = db->file_->readSheet(*sheetName, &readError);
    if (!table) {
        QString subject = *sheetName;
        // For an unreadable cell the subject gives the sheet and the 1-based row and column; a
        // cell at row 4, column 0 is reported as row 5, column 1. For other read errors the
        // subject is the sheet name.
        if (readError == ReadError::UnreadableCell) {
            const CellPosition cell = db->file_->unreadableCell();
            subject = QStringLiteral("工作表“%1”第%2行第%3列").arg(*sheetName).arg(cell.row + 1).arg(cell.column + 1);
        }
        db->setError(fromRead(readError), subject);
        return nullptr;
    }

    ExternalRecordsPtr records(new ExternalRecords);
    // One title per first-row cell, empty cells giving empty titles, so a title's index in titles_
    // is its column index.
    if (!table->rows.empty())
        for (const CellValue& c : table->rows.front())
            records->titles_ << c.text.trimmed();
    // Every required title must be present before any data row is read.
    for (const QString& t : requiredTitles) {
        if (!records->titles_.contains(t)) {
            db->setError(ExchangeError::MissingTitle, t);
            return nullptr;
        }
    }
    for (size_t r = 1; r < table->rows.size(); ++r) {
        std::vector<CellValue>& row = table->rows[r];
        // A row with no cells also counts as blank, because all_of is true on an empty range.
        const bool blank = std::all_of(row.begin(), row.end(),
                                       [](const CellValue& c) { return c.kind == CellValue::Kind::Empty; });
        if (blank)
            continue;  // a row left empty between records is no record
        for (const QString& t : requiredTitles) {
            const qsizetype c = records->titles_.indexOf(t);
            // Only required columns are checked for Invalid cells; c cannot be -1 since every
            // required title was found, and cells past the end of a short row are not checked.
            if (c < static_cast<qsizetype>(row.size()) && row[c].kind == CellValue::Kind::Invalid) {
                db->setError(ExchangeError::InvalidNumber,
                             QStringLiteral("第%1行“%2”列").arg(r + 1).arg(t));
                return nullptr;
            }
        }
        // The row is moved out of the table, which is dropped when the function returns;
        // sheetRows_ keeps the 1-based sheet row of each record.
        records->records_.push_back(std::move(row));
        records->sheetRows_.push_back(static_cast<int>(r) + 1);
    }
    db->setError(ExchangeError::None);
    return records;
}

int ExternalRecords::sheetRow() const
{
    // 0 when the cursor is at the end or the set is empty.
    return current_ >= 0 && current_ < static_cast<int>(sheetRows_.size()) ? sheetRows_[current_] : 0;
}

void firstRecord(ExternalRecords* records)
{
    // current_ already starts at 0 for a new set, so this matters only after nextRecord.
    if (records)
        records->current_ = 0;
}

bool isEndOfRecords(const ExternalRecords* records)
{
    // A null set counts as ended, so the read functions give empty values for it.
    return !records || records->current_ >= static_cast<int>(records->records_.size());
}

CellValue readExternalValue(const ExternalRecords* records, const QString& title)
{
    if (isEndOfRecords(records))
        return {};
    // The title is trimmed to match the trimmed titles_; when titles repeat, the first such column
    // is read.
    const qsizetype c = records->titles_.indexOf(title.trimmed());
    const std::vector<CellValue>& row = records->records_[records->current_];
    // An unknown title, or a row shorter than the title row, gives a default CellValue.
    if (c < 0 || c >= static_cast<qsizetype>(row.size()))
        return {};
    return row[c];
}

QString readExternalField(const ExternalRecords* records, const QString& title)
{
    return readExternalValue(records, title).text;
}

void nextRecord(ExternalRecords* records)
{
    // Stops one past the last record, so repeated calls keep isEndOfRecords true and never index
    // past records_.
    if (records && records->current_ < static_cast<int>(records->records_.size()))
        ++records->current_;
}

bool writeTemplateFile(TemplateId templ, const QString& path) { return writeWhole(path, templateBytes(templ)); }

// Builds exactly the form parseInsert accepts: titles A and B on Sheet1 give "insert into
// [Sheet1$] ([A],[B]) values (?,?)". An empty titles list gives "()", which parseInsert rejects.
QString insertStatement(const QStringList& titles, const QString& sheet)
{
    QStringList columns, marks;
    for (const QString& t : titles) {
        columns << QLatin1Char('[') + t + QLatin1Char(']');
        marks << QStringLiteral("?");
    }
    // The multi-string arg fills %1 to %3 in one pass, so a '%' followed by a digit inside a title
    // is not replaced again.
    return QStringLiteral("insert into [%1$] (%2) values (%3)")
        .arg(sheet, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
}

QString selectStatement(const QString& sheet) { return QStringLiteral("select * from [%1$]").arg(sheet); }

}  // namespace exchange
