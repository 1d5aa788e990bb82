/*
 * Moves a judge's assignments between the dialog's grid and the zvk_cpzc rows, and writes them
 * only if nobody changed them since they were read. The reads give one grid row per venue and the
 * stored assignments flattened to one string per row. writeAssignments runs writeOnce through
 * db::runForOutcome. writeOnce holds the category shared, locks the judge and the category's
 * assignments, and compares them with what the dialog saw. Only when they match does it update the
 * judge, delete the category's assignments and insert the chosen rows. Dates cross between grid
 * and table through shownDate and storedDate, which map empty dates to null.
 */
#include "setup/JudgeAssignmentRows.h"

#include "db/Codes.h"
#include "db/DateText.h"
#include "db/GbkText.h"
#include "db/OutcomeTransaction.h"

namespace setup::judging {

const QList<AssignmentColumn>& assignmentColumns()
{
    // Built once on first call. Index i is grid column i, and overlongText takes the titles of
    // columns 2 to 5 from here.
    static const QList<AssignmentColumn> columns = {
        {QStringLiteral("选择"), 36},       {QStringLiteral("执裁定点单位"), 200}, {QStringLiteral("执裁范围"), 60},
        {QStringLiteral("合作裁判一"), 65}, {QStringLiteral("合作裁判二"), 65},   {QStringLiteral("合作裁判三"), 65},
        {QStringLiteral("启用日期"), 100},  {QStringLiteral("结束日期"), 100},
    };
    return columns;
}

QVariant storedDate(const QDate& date)
{
    // Invalid dates and dates that db::isEmptyDate reports as empty become a null QVariant, so the
    // insert stores NULL in the date column.
    if (!date.isValid() || db::isEmptyDate(date))
        return QVariant();
    return date;
}

QDate shownDate(const QDateTime& stored)
{
    // The reverse of storedDate: a null, invalid or empty stored value shows as an invalid QDate,
    // that is, a blank cell.
    if (!stored.isValid() || db::isEmptyDate(stored.date()))
        return QDate();
    return stored.date();
}

QString overlongText(const QList<AssignmentRow>& rows)
{
    // Byte limits of zcfw and hzcp1..3.
    for (int i = 0; i < rows.size(); ++i) {
        const AssignmentRow& r = rows.at(i);
        // Unchosen rows are not inserted, so their text is not checked.
        if (!r.chosen)
            continue;
        const QList<std::pair<int, const QString*>> cells = {
            {2, &r.scope}, {3, &r.coJudge1}, {4, &r.coJudge2}, {5, &r.coJudge3}};
        for (const auto& [column, text] : cells) {
            // Column 2 allows 100 GBK bytes and the co-judge columns 50. A co-judge of 26 Chinese
            // characters counts 52 bytes and is refused. Only the first cell over its limit is
            // reported.
            const int limit = column == 2 ? 100 : 50;
            if (db::gbkByteLength(*text) > limit)
                return QStringLiteral("第%1行“%2”的内容过长，最多%3个字节（一个汉字占两个）！")
                    .arg(i + 1)
                    .arg(assignmentColumns().at(column).title)
                    .arg(limit);
        }
    }
    // Empty means every chosen cell fits.
    return {};
}

std::optional<JudgeDetails> readJudgeDetails(db::Connection* connection, const QString& judge)
{
    db::ResultSet r =
        db::runQuery(connection, QStringLiteral("select yhm, xm, lxdh, gzdw from zvk_yhb where yhm=?"), {judge});
    // No row means the account is gone, and the caller then leaves the dialog's seen judge unset.
    if (r.rowCount() == 0)
        return std::nullopt;
    return JudgeDetails{r.readText(QStringLiteral("xm")), r.readText(QStringLiteral("gzdw")),
                        r.readText(QStringLiteral("lxdh"))};
}

std::optional<QList<AssignmentRow>> readVenueRows(db::Connection* connection, const QString& judge,
                                                  const QString& category)
{
    // The left join keeps every venue that passes the where clause, even one without an assignment
    // for this judge. Its qyf then reads as null, so the row starts unchosen.
    db::ResultSet r = db::runQuery(
        connection,
        QStringLiteral("select j.qyf, v.dddw, j.zcfw, j.hzcp1, j.hzcp2, j.hzcp3, j.zcqsrq, j.zcjsrq "
                       "from zvk_mxjsdw v left join zvk_cpzc j on j.yhm=? and j.zclb=v.mxlb and j.zcdw=v.dddw "
                       "where v.mxlb=? and (v.qzcs='Y' or (v.qzcs='N' and v.sfcy='Y')) order by v.dddw"),
        {judge, category});
    if (!r.isValid())
        return std::nullopt;
    QList<AssignmentRow> rows;
    for (r.seekRow(0); !r.atEnd(); r.nextRow()) {
        AssignmentRow row;
        row.chosen = r.readText(QStringLiteral("qyf")) == db::YesNoFlag::Yes;
        row.hostUnit = r.readText(QStringLiteral("dddw"));
        row.scope = r.readText(QStringLiteral("zcfw"));
        row.coJudge1 = r.readText(QStringLiteral("hzcp1"));
        row.coJudge2 = r.readText(QStringLiteral("hzcp2"));
        row.coJudge3 = r.readText(QStringLiteral("hzcp3"));
        row.startDate = shownDate(r.readDateTime(QStringLiteral("zcqsrq")));
        row.endDate = shownDate(r.readDateTime(QStringLiteral("zcjsrq")));
        rows << row;
    }
    return rows;
}

namespace {

// Each stored row becomes one string, with columns joined by character 31 and nulls turned into
// empty text. Comparing two ordered lists of these strings detects a changed column, an added row
// or a removed row.
const QString kStoredRows = QStringLiteral(
    "select concat_ws(char(31 using gbk), zcdw, ifnull(xm, ''), ifnull(zcfw, ''), ifnull(hzcp1, ''), ifnull(hzcp2, ''), "
    "ifnull(hzcp3, ''), ifnull(zcqsrq, ''), ifnull(zcjsrq, ''), ifnull(qyf, '')) as t "
    "from zvk_cpzc where yhm=? and zclb=? order by zcdw");

std::optional<QStringList> storedRows(db::Connection* connection, const QString& judge, const QString& category,
                                      bool locking, db::DbError* error)
{
    // With locking, the rows stay locked until the transaction ends, so nobody can change them
    // between the comparison and the delete.
    db::ResultSet r = db::runQuery(connection, kStoredRows + (locking ? QStringLiteral(" for update") : QString()),
                                   {judge, category});
    if (!r.isValid()) {
        *error = r.error();
        return std::nullopt;
    }
    QStringList rows;
    for (r.seekRow(0); !r.atEnd(); r.nextRow())
        rows << r.readText(QStringLiteral("t"));
    return rows;
}

// The judge's details as stored now, locked; the outer nullopt when the read
// fails, the inner one when the account is gone.
std::optional<std::optional<JudgeDetails>> lockJudge(db::Connection* connection, const QString& judge,
                                                      db::DbError* error)
{
    db::ResultSet r =
        connection->query(QStringLiteral("select xm, gzdw, lxdh from zvk_yhb where yhm=? for update"), {judge});
    if (!r.isValid()) {
        *error = r.error();
        return std::nullopt;
    }
    // The account is gone: returns an engaged outer optional holding an empty inner one, which
    // differs from any seen details.
    if (r.rowCount() == 0)
        return std::optional<JudgeDetails>();
    return std::optional<JudgeDetails>(JudgeDetails{r.readText(QStringLiteral("xm")), r.readText(QStringLiteral("gzdw")),
                                                    r.readText(QStringLiteral("lxdh"))});
}

WriteOutcome outcome(WriteResult result, const db::DbError& error = {})
{
    WriteOutcome o;
    o.result = result;
    o.error = error;
    // A Failed outcome without a database error gets a Statement error, so the caller always has a
    // message to show.
    if (result == WriteResult::Failed && !o.error.isSet()) {
        o.error.kind = db::ErrorKind::Statement;
        o.error.message = QStringLiteral("no matching row");
    }
    return o;
}

// One attempt of writeAssignments, inside its transaction.
WriteOutcome writeOnce(db::Connection* connection, const QString& judge, const SeenAssignments& seen,
                       const JudgeDetails& details, const QString& category, const QList<AssignmentRow>& rows)
{
    db::DbError error;
    // The category must stay while assignments under it are written:
    // a shared lock keeps its code from changing and it from going.
    db::ResultSet parent = connection->query(
        QStringLiteral("select lbdm from zvk_mxlb where lbdm=? lock in share mode"), {category});
    if (!parent.isValid())
        return outcome(WriteResult::Failed, parent.error());
    // The category was deleted meanwhile. This is reported as Changed, so the dialog reads anew.
    if (parent.rowCount() == 0)
        return outcome(WriteResult::Changed);
    // What is replaced must be what the dialog showed: the judge's
    // details and every assignment of the category, locked until
    // the end, as another super user's execute would change them.
    const auto judgeNow = lockJudge(connection, judge, &error);
    if (!judgeNow)
        return outcome(WriteResult::Failed, error);
    // Also Changed when the account is gone, because the empty inner optional never equals the
    // seen details.
    if (*judgeNow != seen.details)
        return outcome(WriteResult::Changed);
    const std::optional<QStringList> storedNow = storedRows(connection, judge, category, true, &error);
    if (!storedNow)
        return outcome(WriteResult::Failed, error);
    if (*storedNow != seen.stored)
        return outcome(WriteResult::Changed);

    db::SqlStatus st = connection->exec(QStringLiteral("update zvk_yhb set xm=?, gzdw=?, lxdh=? where yhm=?"),
                                        {details.name, details.workUnit, details.phone, judge});
    if (!st.ok)
        return outcome(WriteResult::Failed, st.error);
    if (st.rows == 0)
        return outcome(WriteResult::Changed);
    // Every assignment of the category is replaced, so venue rows that were unchecked simply
    // disappear.
    st = connection->exec(QStringLiteral("delete from zvk_cpzc where yhm=? and zclb=?"), {judge, category});
    if (!st.ok)
        return outcome(WriteResult::Failed, st.error);
    for (const AssignmentRow& row : rows) {
        if (!row.chosen)
            continue;
        st = connection->exec(
            QStringLiteral("insert into zvk_cpzc (yhm, xm, zclb, zcfw, zcdw, hzcp1, hzcp2, hzcp3, zcqsrq, "
                           "zcjsrq, qyf) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {judge, details.name, category, row.scope, row.hostUnit, row.coJudge1, row.coJudge2,
             row.coJudge3, storedDate(row.startDate), storedDate(row.endDate), db::YesNoFlag::Yes});
        if (!st.ok)
            return outcome(WriteResult::Failed, st.error);
    }
    // Read back under the same locks to give the dialog its new seen state. An account missing
    // here makes the outcome Failed, with the default error.
    const auto judgeWritten = lockJudge(connection, judge, &error);
    const std::optional<QStringList> written = storedRows(connection, judge, category, true, &error);
    if (!judgeWritten || !*judgeWritten || !written)
        return outcome(WriteResult::Failed, error);
    WriteOutcome done = outcome(WriteResult::Written);
    done.nowStored = SeenAssignments{**judgeWritten, *written};
    return done;
}

}  // namespace

std::optional<QStringList> readStoredAssignments(db::Connection* connection, const QString& judge,
                                                 const QString& category)
{
    db::DbError error;
    // The error is dropped: a failed read returns nullopt and leaves the dialog's seen state
    // unset.
    return storedRows(connection, judge, category, false, &error);
}

WriteOutcome writeAssignments(db::Connection* connection, const QString& judge, const SeenAssignments& seen,
                              const JudgeDetails& details, const QString& category, const QList<AssignmentRow>& rows)
{
    WriteOutcome result;
    // The lambda keeps the whole WriteOutcome, including nowStored, and hands only its result and
    // error to runForOutcome.
    const auto run = db::runForOutcome(connection, WriteResult::Written, WriteResult::Failed, [&](db::DbError* why) {
        result = writeOnce(connection, judge, seen, details, category, rows);
        *why = result.error;
        return result.result;
    });
    // When runForOutcome reports Failed, its error is returned. Otherwise writeOnce's outcome,
    // Changed or Written, goes back as it was.
    return run.outcome == WriteResult::Failed ? outcome(WriteResult::Failed, run.error) : result;
}

}  // namespace setup::judging
