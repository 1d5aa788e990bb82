/*
 * Writes a new Jet database file through three free functions that share one AccessDatabase.
 * openAccessDatabase makes the save file and an in-memory jet::FileBuilder, executeAccessStatement
 * converts each value to the cell its column stores and appends the row, and closeAccessDatabase
 * builds every page and commits them to the path. toCell refuses a value outside its column's
 * range or length instead of cutting it. fail records each error on the object with a subject, and
 * accessErrorText turns it into the user's message.
 */
#include "exchange/AccessDatabase.h"

#include "exchange/JetFileBuilder.h"
#include "exchange/JetHeader.h"
#include "exchange/LocalExportTables.h"
#include "exchange/WholeFile.h"

#include <QSaveFile>
#include <cfloat>
#include <cmath>
#include <limits>

namespace exchange {

// None gives empty text, and the return after the switch covers a value outside the enum; subject
// fills %1 only for the kinds whose message has one.
QString accessErrorText(AccessError error, const QString& subject)
{
    switch (error) {
    case AccessError::None:
        return {};
    case AccessError::PasswordTooLong:
        return QStringLiteral("本地数据库密码不能超过20个字符！");
    case AccessError::CannotCreate:
        return QStringLiteral("无法在该位置创建文件：%1").arg(subject);
    case AccessError::UnknownTable:
        return QStringLiteral("本地数据库中没有表“%1”。").arg(subject);
    case AccessError::WrongValueCount:
        return QStringLiteral("写入表“%1”的值的个数与字段数不符。").arg(subject);
    case AccessError::ValueDoesNotFit:
        return QStringLiteral("值超出本地数据库字段“%1”的长度或范围。").arg(subject);
    case AccessError::TooLarge:
        return QStringLiteral("数据太多，超出了本地数据库文件的大小限制。");
    case AccessError::WriteFailed:
        return QStringLiteral("写入文件失败：%1").arg(subject);
    case AccessError::NotOpen:
        return QStringLiteral("本地数据库没有打开。");
    }
    return {};
}

struct AccessDatabase::Impl {
    // Set at open and moved out at close, while builder is reset at close; a null in either marks
    // the database as closed.
    std::unique_ptr<QSaveFile> file;
    std::unique_ptr<jet::FileBuilder> builder;
    // The moment of construction unless setCreated replaces it before close.
    QDateTime created = QDateTime::currentDateTime();
};

namespace {

// A double counts only when finite, whole and in range, so 3.0 into a Byte gives 3 while 3.5 or
// 256.0 is refused; other types go through toLongLong, where a text that is not a number fails.
bool wholeNumber(const QVariant& v, qint64 low, qint64 high, jet::Cell* out)
{
    bool ok = false;
    qint64 n = 0;
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
        const double d = v.toDouble();
        if (!std::isfinite(d) || d != std::floor(d) || d < static_cast<double>(low) || d > static_cast<double>(high))
            return false;
        n = static_cast<qint64>(d);
        ok = true;
    } else {
        n = v.toLongLong(&ok);
    }
    if (!ok || n < low || n > high)
        return false;
    *out = n;
    return true;
}

// The value as its column stores it; false when it does not fit.
bool toCell(const jet::ColumnDef& column, const QVariant& v, jet::Cell* out)
{
    // An invalid or null variant is stored as NULL in a column of any type, before any type check.
    if (!v.isValid() || v.isNull()) {
        *out = std::monostate{};
        return true;
    }
    switch (column.type) {
    case jet::ColumnType::Boolean:
        *out = v.toBool();
        return true;
    case jet::ColumnType::Byte:
        return wholeNumber(v, 0, 255, out);
    case jet::ColumnType::Int16:
        return wholeNumber(v, std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max(), out);
    case jet::ColumnType::Int32:
        return wholeNumber(v, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max(), out);
    case jet::ColumnType::Single: {
        bool ok = false;
        const double d = v.toDouble(&ok);
        // Refuses a value beyond the float range; a value within it that loses precision is taken,
        // and the cell keeps the double.
        if (!ok || !std::isfinite(d) || std::fabs(d) > FLT_MAX)
            return false;
        *out = d;
        return true;
    }
    case jet::ColumnType::DateTime: {
        // A day is its date at 00:00, by its fields: a local midnight that
        // the time zone skips would move it to another hour.
        const QDateTime dt =
            v.typeId() == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0), Qt::UTC) : v.toDateTime();
        if (!jet::isStorableDateTime(dt))
            return false;
        *out = jet::dateTimeValue(dt);
        return true;
    }
    case jet::ColumnType::Text: {
        const QString s = v.toString();
        // Measured in UTF-16 units (QString::size) against the column's length, before encoding.
        if (s.size() > column.length)
            return false;
        *out = jet::ucs2(s);
        return true;
    }
    case jet::ColumnType::Memo: {
        const QByteArray b = jet::ucs2(v.toString());
        if (b.size() > 0xFFFFFF)  // the header keeps the length in three bytes
            return false;
        *out = b;
        return true;
    }
    case jet::ColumnType::Binary:
    case jet::ColumnType::Ole: {
        const QByteArray b = v.toByteArray();
        // Binary is bounded by its column's length and the three-byte limit, Ole by the three-byte
        // limit alone.
        if ((column.type == jet::ColumnType::Binary && b.size() > column.length) || b.size() > 0xFFFFFF)
            return false;
        *out = b;
        return true;
    }
    }
    // Reached only for a column type outside the switch.
    return false;
}

}  // namespace

AccessDatabase::AccessDatabase() : d_(std::make_unique<Impl>()) {}

AccessDatabase::~AccessDatabase() = default;

// Always false, so callers can return it directly; it replaces any earlier error, and a success
// does not clear it.
bool AccessDatabase::fail(AccessError error, const QString& subject)
{
    lastError_ = error;
    lastErrorSubject_ = subject;
    return false;
}

int AccessDatabase::rowCount(const QString& table) const
{
    if (!d_->builder)
        return -1;
    const int index = d_->builder->tableIndex(table);
    // -1 both once closed and for a table the builder does not know.
    return index < 0 ? -1 : static_cast<int>(d_->builder->rowCount(index));
}

void AccessDatabase::setCreated(const QDateTime& created) { d_->created = created; }

AccessDatabasePtr openAccessDatabase(const QString& path, const QString& password,
                                     const std::vector<jet::TableDef>& tables, AccessError* error, QString* detail)
{
    // Fills whichever of error and detail were given and yields an empty pointer, so each failing
    // branch can return it.
    auto report = [&](AccessError e, const QString& d) {
        if (error)
            *error = e;
        if (detail)
            *detail = d;
        return AccessDatabasePtr();
    };
    if (password.size() > jet::kMaxPasswordLength)
        return report(AccessError::PasswordTooLong, {});
    // The temporary file is made now, so that a folder that cannot take the
    // file fails before any work is done.
    auto file = std::make_unique<QSaveFile>(path);
    // QSaveFile writes to a temporary file, so the path itself stays untouched until the commit at
    // close.
    if (!file->open(QIODevice::WriteOnly))
        return report(AccessError::CannotCreate, file->errorString());
    AccessDatabasePtr db(new AccessDatabase);
    db->d_->file = std::move(file);
    db->d_->builder = std::make_unique<jet::FileBuilder>(tables, password);
    // Success also sets the caller's error to None and its detail to empty.
    report(AccessError::None, {});
    return db;
}

AccessDatabasePtr openAccessDatabase(const QString& path, const QString& password, AccessError* error,
                                     QString* detail)
{
    return openAccessDatabase(path, password, localExportTables(), error, detail);
}

bool executeAccessStatement(AccessDatabase* db, const QString& table, const QVariantList& values)
{
    // Without a database there is nowhere to record the error, so this returns plain false; a
    // closed one records NotOpen.
    if (!db || !db->d_->builder)
        return db ? db->fail(AccessError::NotOpen) : false;
    jet::FileBuilder& builder = *db->d_->builder;
    const int index = builder.tableIndex(table);
    if (index < 0)
        return db->fail(AccessError::UnknownTable, table);
    const jet::TableDef& def = builder.table(index);
    // The count is checked before any conversion, so this error names the table, not a column.
    if (values.size() != static_cast<qsizetype>(def.columns.size()))
        return db->fail(AccessError::WrongValueCount, table);
    // Every cell is converted before addRow, so a refused value adds nothing; the error names the
    // first column that fails.
    std::vector<jet::Cell> cells(def.columns.size());
    for (size_t i = 0; i < cells.size(); ++i)
        if (!toCell(def.columns[i], values[static_cast<qsizetype>(i)], &cells[i]))
            return db->fail(AccessError::ValueDoesNotFit, def.columns[i].name);
    // The builder can still refuse a row whose cells each fit; the error then names the table.
    if (!builder.addRow(index, cells))
        return db->fail(AccessError::ValueDoesNotFit, table);
    return true;
}

bool closeAccessDatabase(AccessDatabase* db)
{
    if (!db || !db->d_->file)
        return db ? db->fail(AccessError::NotOpen) : false;
    // The file is moved out and the builder reset before writing, so after close, whether it works
    // or fails, later calls get NotOpen.
    std::unique_ptr<QSaveFile> file = std::move(db->d_->file);
    const std::vector<QByteArray> pages = db->d_->builder->build(jet::dateTimeValue(db->d_->created));
    db->d_->builder.reset();
    // An empty page list is taken as more data than one file can hold; cancelWriting discards the
    // temporary file.
    if (pages.empty()) {
        file->cancelWriting();
        return db->fail(AccessError::TooLarge);
    }
    for (const QByteArray& page : pages) {
        if (file->write(page) != page.size()) {
            // The reason is read before cancelWriting, which ends the write.
            const QString reason = file->errorString();
            file->cancelWriting();
            return db->fail(AccessError::WriteFailed, reason);
        }
    }
    QString reason;
    if (!commitWholeFile(*file, &reason))
        return db->fail(AccessError::WriteFailed, reason);
    return true;
}

}  // namespace exchange
