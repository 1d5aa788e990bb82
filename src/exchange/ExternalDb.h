#pragma once
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>
#include <vector>

#include "exchange/Templates.h"
#include "exchange/XlsReader.h"

class QSaveFile;

// Spreadsheet exchange in the shape of the statements the system sends:
// an export opens a workbook from its template and appends rows with
// "insert into [Sheet1$] ([title],...) values (?,...)"; an import runs
// "select * from [Sheet1$]" and reads each record's fields by their titles.
// Served by the own .xls writer and the checked reader, without ODBC.
namespace exchange {

enum class ExchangeError {
    None,
    // Opening a file to read.
    FileMissing, FileTooLarge, NotWorkbook, Damaged, OldFormat, Encrypted, TooManyCells,
    UnreadableCell,  // a cell of a kind that is not read: the subject names it
    // Queries.
    NoSuchSheet,     // the statement names a sheet the workbook lacks
    MissingTitle,    // the title row lacks a column the import reads
    InvalidNumber,   // a column the import reads holds a number too large to be exact
    // Statements.
    BadStatement,    // not one of the two statement forms, or values do not match
    UnknownColumn,   // an insert names a title the sheet does not have
    TooManyRows,     // past the last row of the format
    TextTooLong,     // a text longer than a cell holds
    BadNumber,       // a number value that is not finite
    // Writing the file.
    WriteFailed,
    NotOpen,
};

// What the user is told, after the fixed text of the operation (for example
// "工作表Sheet1的第一行缺少列“身份证号”。"); empty for None.
QString errorDetail(ExchangeError error, const QString& subject = {});

class ExternalDb;
class ExternalRecords;
using ExternalDbPtr = std::unique_ptr<ExternalDb>;
using ExternalRecordsPtr = std::unique_ptr<ExternalRecords>;

// A spreadsheet opened for an import: the file at path, checked and read.
// Nothing when it cannot be read (error says why).
ExternalDbPtr openExternalDb(const QString& path, ExchangeError* error = nullptr);
// A spreadsheet opened for an export: the template, in a new file beside
// path, to which rows are appended; closing it puts the whole workbook at
// path. Until then a file at path stays as it was, and stays so when the
// export is dropped without being closed. Nothing when no file can be made
// there.
ExternalDbPtr openExternalDb(const QString& path, TemplateId templ, ExchangeError* error = nullptr);
// The same for an export whose titles go past the template's: those of
// addedTitles that Sheet1's title row lacks are appended to it, in this file
// only, styled as the template's titles.
ExternalDbPtr openExternalDb(const QString& path, TemplateId templ, const QStringList& addedTitles,
                             ExchangeError* error = nullptr);

// Runs one "insert into [Sheet$] ([t1],[t2],...) values (?,?,...)" with one
// bound value per title: numbers (int, qint64, double) become number cells,
// texts text cells (an entry number made of digits stays text), a null or
// empty value leaves the cell empty. The row goes below the last one.
bool executeExternalSql(ExternalDb* db, const QString& statement, const QVariantList& values = {});

// Closes the workbook. For an export, writes it to its path: the finished
// file replaces what stood there in one step (the new file renamed), so the
// path never holds a half-written workbook, and on failure keeps what it
// held. True when that succeeded (always true for an import).
bool closeExternalDb(ExternalDbPtr& db);

// "select * from [Sheet1$]": the records below the title row, wholly empty
// rows left out. requiredTitles are the columns the caller reads: a title row
// without one of them, or a number in them too large to be exact, gives no
// record set (see ExternalDb::lastError), so an import reads nothing.
ExternalRecordsPtr queryExternal(ExternalDb* db, const QString& statement, const QStringList& requiredTitles = {});

void firstRecord(ExternalRecords* records);
bool isEndOfRecords(const ExternalRecords* records);
// The text of the current record's field under title: a number as its
// decimal text, an empty cell, a missing title or a row past the end as "".
QString readExternalField(const ExternalRecords* records, const QString& title);
// The same field with its kind.
CellValue readExternalValue(const ExternalRecords* records, const QString& title);
void nextRecord(ExternalRecords* records);

class ExternalDb {
public:
    ~ExternalDb();
    ExternalDb(const ExternalDb&) = delete;
    ExternalDb& operator=(const ExternalDb&) = delete;

    bool isExport() const { return exporting_; }
    const QString& path() const { return path_; }
    ExchangeError lastError() const { return lastError_; }
    // The title or sheet the last error is about.
    const QString& lastErrorSubject() const { return lastErrorSubject_; }
    // The user's message for the last error (errorDetail of it).
    QString lastErrorText() const { return errorDetail(lastError_, lastErrorSubject_); }
    // Rows appended by inserts so far.
    int insertedRows() const { return inserted_; }

private:
    friend ExternalDbPtr openExternalDb(const QString&, ExchangeError*);
    friend ExternalDbPtr openExternalDb(const QString&, TemplateId, const QStringList&, ExchangeError*);
    friend bool executeExternalSql(ExternalDb*, const QString&, const QVariantList&);
    friend bool closeExternalDb(ExternalDbPtr&);
    friend ExternalRecordsPtr queryExternal(ExternalDb*, const QString&, const QStringList&);

    ExternalDb() = default;
    bool setError(ExchangeError e, const QString& subject = {});

    bool exporting_ = false;
    QString path_;
    ExchangeError lastError_ = ExchangeError::None;
    QString lastErrorSubject_;
    int inserted_ = 0;
    std::unique_ptr<Workbook> workbook_;      // export
    std::unique_ptr<QSaveFile> target_;       // export: the new file beside the path
    std::vector<int> nextRow_;                // export: per sheet
    std::unique_ptr<XlsFile> file_;           // import
};

class ExternalRecords {
public:
    // Sheet row number (1 for the title row, as Excel counts) of the current record.
    int sheetRow() const;
    int recordCount() const { return static_cast<int>(records_.size()); }
    QStringList titles() const { return titles_; }

private:
    friend ExternalRecordsPtr queryExternal(ExternalDb*, const QString&, const QStringList&);
    friend void firstRecord(ExternalRecords*);
    friend bool isEndOfRecords(const ExternalRecords*);
    friend CellValue readExternalValue(const ExternalRecords*, const QString&);
    friend void nextRecord(ExternalRecords*);

    QStringList titles_;
    std::vector<std::vector<CellValue>> records_;
    std::vector<int> sheetRows_;
    int current_ = 0;
};

// Saves a blank template for the user to fill in (the entry form download),
// replacing a file at path in one step. False when it could not be written.
bool writeTemplateFile(TemplateId templ, const QString& path);

// The insert statement of an export naming these titles, in order.
QString insertStatement(const QStringList& titles, const QString& sheet = kDataSheet);
// "select * from [Sheet1$]".
QString selectStatement(const QString& sheet = kDataSheet);

}  // namespace exchange
