/*
 * Gives DbError its message for the user and reads a ResultSet through its shared Data. Data keeps
 * every cell of the result, row after row, in one byte array. A vector holds each cell's end
 * offset, with a high bit marking NULL. cell() finds the current row's cell by index and slices
 * those bytes, and the typed readers decode the slice from GBK and convert it.
 */
#include "db/Database.h"

#include "db/DateText.h"
#include "db/GbkText.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace db {

// ---------------------------------------------------------------- DbError

QString DbError::userMessage() const
{
    // A Statement error gets its own message only for text that is too long or a busy row;
    // anything else reaches the generic message at the end.
    switch (kind) {
    case ErrorKind::None:
        return {};
    case ErrorKind::NotGbk:
        return QStringLiteral("输入的内容含有无法保存的字符“%1”，请删除或改写后再试。").arg(offendingText);
    case ErrorKind::NotConnected:
    case ErrorKind::ConnectionLost:
        return QStringLiteral("与数据库服务器的连接已断开，请稍后再试。");
    case ErrorKind::OutcomeUnknown:
        return QStringLiteral("与数据库服务器的连接在服务器保存数据时断开，数据可能已经保存，请在服务器恢复应答后重新查看。");
    case ErrorKind::NotSecure:
        return QStringLiteral("无法与数据库服务器建立加密连接：服务器未启用 TLS，或其证书不能用设置文件"
                              "（tarvix.ini）中 [database] 的 caFile 所指的证书验证。请检查 caFile 和 server 两项。");
    case ErrorKind::AccountRevoked:
        return QStringLiteral("当前登录的帐户已被删除、取消审核或更改了权限，本次操作未执行，请重新登录。");
    case ErrorKind::Statement:
        if (isTextTooLong())
            return QStringLiteral("输入的内容过长，超出了可保存的长度，请缩短后再试。");
        if (isRowBusy())
            return QStringLiteral("该记录正在被其他用户修改，本次操作未执行，请稍后再试。");
        break;
    }
    return QStringLiteral("操作失败！");
}

// ---------------------------------------------------------------- ResultSet

namespace {

// A result this large came with the client library's own copy of the rows,
// freed in thousands of small blocks the allocator keeps for itself.
constexpr qsizetype kLargeResultBytes = 8 * 1024 * 1024;

void returnFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace

ResultSet::Data::~Data()
{
    // The size counts both the cell bytes and the offsets, eight bytes per cell.
    const bool large = bytes.size() + static_cast<qsizetype>(ends.size() * sizeof(quint64)) >= kLargeResultBytes;
    bytes = QByteArray();
    // Swapping with an empty vector gives its capacity back, which clear() would keep. Both
    // buffers are freed before the trim so that it can return them.
    std::vector<quint64>().swap(ends);
    // Without this a page that lists a season's entries once keeps the
    // memory of every copy it went through for as long as it runs.
    if (large)
        returnFreedMemory();
}

int ResultSet::Data::rowCount() const
{
    // For example, 12 offsets over 3 columns make 4 rows. With no columns there are no rows, which
    // also avoids dividing by zero.
    return names.isEmpty() ? 0 : static_cast<int>(ends.size() / static_cast<size_t>(names.size()));
}

void ResultSet::Data::appendCell(const char* text, qsizetype length)
{
    bytes.append(text, length);
    // Offsets are cumulative, so a cell starts where the one before it ended.
    ends.push_back(static_cast<quint64>(bytes.size()));
}

int ResultSet::rowCount() const { return data_ ? data_->rowCount() : 0; }

int ResultSet::columnCount() const { return data_ ? static_cast<int>(data_->names.size()) : 0; }

QStringList ResultSet::columnNames() const { return data_ ? data_->names : QStringList(); }

int ResultSet::columnIndex(const QString& column) const
{
    if (!data_)
        return -1;
    // An exact match comes first, so names that differ only in case resolve to the one spelled
    // alike.
    int exact = static_cast<int>(data_->names.indexOf(column));
    if (exact >= 0)
        return exact;
    for (int i = 0; i < data_->names.size(); ++i)
        if (data_->names.at(i).compare(column, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

std::optional<QByteArrayView> ResultSet::cell(int column) const
{
    // An unknown column (including -1 from columnIndex for a name not found) or no current row
    // reads as NULL.
    if (!data_ || column < 0 || column >= data_->names.size() || current_ < 0 || current_ >= rowCount())
        return std::nullopt;
    const size_t i = static_cast<size_t>(current_) * static_cast<size_t>(data_->names.size()) + static_cast<size_t>(column);
    const quint64 end = data_->ends[i];
    if (end & Data::kNullCell)
        return std::nullopt;
    // The NULL bit is masked off the previous end. With ends [3, 3|null, 8], cell 2 spans bytes 3
    // to 8.
    const quint64 begin = i == 0 ? 0 : data_->ends[i - 1] & ~Data::kNullCell;
    return QByteArrayView(data_->bytes.constData() + begin, static_cast<qsizetype>(end - begin));
}

bool ResultSet::isNull(const QString& column) const { return !cell(columnIndex(column)); }

QString ResultSet::readText(int column) const
{
    const std::optional<QByteArrayView> c = cell(column);
    if (!c)
        return {};
    // The bytes stay in the result; the decoder only reads them.
    return fromGbk(QByteArray::fromRawData(c->data(), c->size()));
}

QString ResultSet::readText(const QString& column) const { return readText(columnIndex(column)); }

qint64 ResultSet::readInt(const QString& column) const
{
    const QString text = readText(column).trimmed();
    bool ok = false;
    qint64 v = text.toLongLong(&ok);
    if (ok)
        return v;
    // Texts such as "12.9" or "1e3" are read as a double and truncated toward zero ("12.9" gives
    // 12). NULL or anything unreadable gives 0.
    double d = text.toDouble(&ok);
    return ok ? static_cast<qint64>(d) : 0;
}

double ResultSet::readReal(const QString& column) const
{
    bool ok = false;
    double v = readText(column).trimmed().toDouble(&ok);
    return ok ? v : 0.0;
}

QDateTime ResultSet::readDateTime(const QString& column) const
{
    // NULL reads as empty text, which parses to an invalid date-time.
    return parseSqlDateTime(readText(column));
}

}  // namespace db
