#include "admin/LocalExport.h"

#include "db/DateText.h"
#include "exchange/AccessDatabase.h"
#include "exchange/JetHeader.h"
#include "exchange/LocalExportTables.h"

#include <QFileInfo>
#include <QStringList>
#include <limits>

namespace admin::localexport {

namespace {

using exchange::jet::ColumnDef;
using exchange::jet::ColumnType;

// Rows between two progress reports.
constexpr int kProgressEvery = 100;

// One step of the copy: the target table, the rows it takes and the target
// columns that take no value.
struct Step {
    int table;         // in exchange::localExportTables()
    QString from;      // from ... where ..., with one placeholder
    QString prefix;    // the source table's alias in the column list
    QString parameter;
    QStringList notCopied;
};

const std::array<Step, 5>& steps()
{
    static const std::array<Step, 5> s{{
        // The password column never leaves the system: Jet's database
        // password encrypts nothing, and the hashes do not fit text(50).
        {0, QStringLiteral("from zvk_yhb where binary yhm<>?"), {}, QStringLiteral("admin"),
         {QStringLiteral("mm"), QStringLiteral("hzcp1"), QStringLiteral("hzcp2"), QStringLiteral("hzcp3")}},
        {1, QStringLiteral("from zvk_mxlb where sfqy=? order by scrq,lbdm"), {}, QStringLiteral("Y"), {}},
        {2, QStringLiteral("from zvk_mxxm m join zvk_mxlb l on l.lbdm=m.lbdm where l.sfqy=?"), QStringLiteral("m."),
         QStringLiteral("Y"), {}},
        {3, QStringLiteral("from zvk_bmxxb b join zvk_mxlb l on l.lbdm=b.mxlb where l.sfqy=?"), QStringLiteral("b."),
         QStringLiteral("Y"), {}},
        {4, QStringLiteral("from zvk_xsbm x join zvk_mxlb l on l.lbdm=x.lbdm where l.sfqy=?"), QStringLiteral("x."),
         QStringLiteral("Y"), {}},
    }};
    return s;
}

QString selectStatement(const Step& step)
{
    QStringList columns;
    for (const ColumnDef& c : exchange::localExportTables()[static_cast<size_t>(step.table)].columns)
        if (!step.notCopied.contains(c.name))
            columns << step.prefix + c.name;
    return QStringLiteral("select ") + columns.join(QLatin1Char(',')) + QLatin1Char(' ') + step.from;
}

QString readFailure(const db::DbError& error)
{
    if (error.kind == db::ErrorKind::Statement)
        return QStringLiteral("读取数据失败：%1").arg(error.message);
    db::DbError lost = error;
    if (lost.kind == db::ErrorKind::None)
        lost.kind = db::ErrorKind::NotConnected;
    return lost.userMessage();
}

// The source field as its target column takes it. Texts longer than the
// column are cut and numbers outside its range left empty; both count in
// adjusted. An empty date (NULL, zero, or the year 100 that stands for
// none) is NULL; a date that cannot be read is NULL too, and counts in
// unreadableDates.
QVariant targetValue(const db::ResultSet& rows, const ColumnDef& column, int* adjusted, int* unreadableDates)
{
    if (rows.isNull(column.name))
        return {};
    const QString text = rows.readText(column.name);
    switch (column.type) {
    case ColumnType::Text:
        if (text.size() > column.length) {
            ++*adjusted;
            return text.left(column.length);
        }
        return text;
    case ColumnType::Memo:
        return text;
    case ColumnType::Int16:
    case ColumnType::Int32: {
        const qint64 low = column.type == ColumnType::Int16 ? std::numeric_limits<qint16>::min()
                                                             : std::numeric_limits<qint32>::min();
        const qint64 high = column.type == ColumnType::Int16 ? std::numeric_limits<qint16>::max()
                                                              : std::numeric_limits<qint32>::max();
        bool ok = false;
        const qint64 n = text.toLongLong(&ok);
        if (!ok || n < low || n > high) {
            ++*adjusted;
            return {};
        }
        return n;
    }
    case ColumnType::Single: {
        bool ok = false;
        const double d = text.toDouble(&ok);
        if (!ok) {
            ++*adjusted;
            return {};
        }
        return d;
    }
    case ColumnType::DateTime: {
        // As the server wrote it: the time zone of this machine plays no part.
        const QDateTime dt = db::parseSqlDateTime(text);
        if (dt.isValid() && dt.date().year() > 100)
            return dt;
        // The zero date and the years up to 100 stand for none; a date no
        // calendar has (a server may hold one) is said, not dropped unseen.
        bool isYear = false;
        const int year = text.left(4).toInt(&isYear);
        if (!isYear || year > 100)
            ++*unreadableDates;
        return {};
    }
    default:
        return {};
    }
}

}  // namespace

QString doneText(int rows) { return QStringLiteral("导出%1记录成功！").arg(rows); }

QString adjustedText(int values)
{
    return QStringLiteral("有%1个值超出本地数据库字段的长度或范围，文字已截断，数字已留空。").arg(values);
}

QString unreadableDatesText(int dates) { return QStringLiteral("有%1个日期无法读取，已留空。").arg(dates); }

QString withMdbSuffix(const QString& path)
{
    if (path.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    return path + QStringLiteral(".mdb");
}

QString passwordProblem(const QString& password)
{
    return password.size() > exchange::jet::kMaxPasswordLength ? kPasswordTooLongText : QString();
}

int Outcome::total() const
{
    int sum = 0;
    for (int n : copied)
        sum += n;
    return sum;
}

bool Outcome::everyTableFilled() const
{
    for (int n : copied)
        if (n < 1)
            return false;
    return true;
}

QString Outcome::message() const
{
    switch (end) {
    case End::Cancelled:
        return {};
    case End::Failed:
        return reason.isEmpty() ? kFailedText : kFailedText + QLatin1Char('\n') + reason;
    case End::Written:
        break;
    }
    QString text = everyTableFilled() ? doneText(total()) : kFailedText;
    if (adjusted > 0)
        text += QLatin1Char('\n') + adjustedText(adjusted);
    if (unreadableDates > 0)
        text += QLatin1Char('\n') + unreadableDatesText(unreadableDates);
    return text;
}

ReadEnd readSourceRows(db::Connection* connection, const Feedback& feedback, SourceRows* rows, QString* reason)
{
    auto failed = [reason](const db::DbError& error) {
        *reason = readFailure(error);
        return ReadEnd::Failed;
    };
    if (!connection)
        return failed({});
    // Every read sees the same moment: a form committed meanwhile with its
    // entries is in the file with them or not at all.
    db::Transaction snapshot(connection, db::TransactionKind::ReadOnlySnapshot);
    if (!snapshot.isActive())
        return failed(connection->lastError());
    const db::ResultSet clock = connection->query(QStringLiteral("select now() t"));
    if (!clock.isValid())
        return failed(clock.error());
    rows->readAt = clock.readDateTime(QStringLiteral("t"));

    // Reading is most of the time an export takes: the count of rows taken
    // moves while it runs; writing them is quick.
    int taken = 0;
    for (size_t s = 0; s < steps().size(); ++s) {
        if (feedback.cancelled && feedback.cancelled())
            return ReadEnd::Cancelled;
        const Step& step = steps()[s];
        const exchange::jet::TableDef& target = exchange::localExportTables()[static_cast<size_t>(step.table)];
        db::ResultSet source = connection->query(selectStatement(step), {step.parameter});
        if (!source.isValid())
            return failed(source.error());
        std::vector<QVariantList>& out = rows->tables[s];
        out.reserve(static_cast<size_t>(source.rowCount()));
        for (int r = 0; r < source.rowCount(); ++r) {
            source.seekRow(r);
            QVariantList values(static_cast<qsizetype>(target.columns.size()));
            for (size_t c = 0; c < target.columns.size(); ++c)
                if (!step.notCopied.contains(target.columns[c].name))
                    values[static_cast<qsizetype>(c)] =
                        targetValue(source, target.columns[c], &rows->adjusted, &rows->unreadableDates);
            out.push_back(std::move(values));
            if (++taken % kProgressEvery == 0 && feedback.progress)
                feedback.progress(taken);
        }
        if (feedback.progress)
            feedback.progress(taken);
        if (feedback.tableRead)
            feedback.tableRead(static_cast<int>(s));
    }
    snapshot.commit();
    return ReadEnd::Done;
}

Outcome writeSourceRows(exchange::AccessDatabase* file, const SourceRows& rows, const Feedback& feedback)
{
    Outcome out;
    out.adjusted = rows.adjusted;
    out.unreadableDates = rows.unreadableDates;
    for (size_t s = 0; s < rows.tables.size(); ++s) {
        const QString& table = exchange::localExportTables()[static_cast<size_t>(steps()[s].table)].name;
        for (const QVariantList& values : rows.tables[s]) {
            if (feedback.cancelled && feedback.cancelled()) {
                out.end = Outcome::End::Cancelled;
                return out;
            }
            if (!exchange::executeAccessStatement(file, table, values)) {
                out.end = Outcome::End::Failed;
                out.reason = file->lastErrorText();
                return out;
            }
            ++out.copied[s];
        }
    }
    out.end = Outcome::End::Written;
    return out;
}

Outcome exportToLocalDatabase(db::Connection* connection, const QString& path, const QString& password,
                              const Feedback& feedback)
{
    Outcome out;
    auto failed = [&out](const QString& reason) {
        out.end = Outcome::End::Failed;
        out.reason = reason;
        return out;
    };
    if (const QString problem = passwordProblem(password); !problem.isEmpty())
        return failed(problem);
    // The temporary file first: a folder that cannot take it fails before
    // anything is read.
    exchange::AccessError openError = exchange::AccessError::None;
    QString detail;
    exchange::AccessDatabasePtr file = exchange::openAccessDatabase(path, password, &openError, &detail);
    if (!file)
        return failed(exchange::accessErrorText(openError, detail));

    SourceRows rows;
    QString reason;
    const ReadEnd read = readSourceRows(connection, feedback, &rows, &reason);
    // A cancel breaks off the read it falls in: that read fails for it.
    const bool cancelled = feedback.cancelled && feedback.cancelled();
    switch (cancelled ? ReadEnd::Cancelled : read) {
    case ReadEnd::Failed:
        return failed(reason);
    case ReadEnd::Cancelled:
        out.end = Outcome::End::Cancelled;
        return out;  // the file is dropped unwritten
    case ReadEnd::Done:
        break;
    }
    file->setCreated(rows.readAt);
    out = writeSourceRows(file.get(), rows, feedback);
    if (out.end != Outcome::End::Written)
        return out;
    if (feedback.cancelled && feedback.cancelled()) {
        out.end = Outcome::End::Cancelled;
        return out;
    }
    if (!exchange::closeAccessDatabase(file.get()))
        return failed(file->lastErrorText());
    return out;
}

}  // namespace admin::localexport
