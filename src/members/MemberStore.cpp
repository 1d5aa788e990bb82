/*
 * Reads and writes the member table and its fee account and payment tables, building each
 * statement from fixed SQL and appending bound values in the same order as their placeholders.
 * Every read returns nothing when the result set is invalid, and an empty vector when no row
 * matches, so callers can tell a failed read from an empty one. Amounts come back as decimal text
 * and are turned into cents and then into two-decimal text. deleteMember runs its lock, its checks
 * and both deletes in a single callback given to db::runForOutcome.
 */
#include "members/MemberStore.h"

#include "db/OutcomeTransaction.h"
#include "members/Money.h"

#include <QRegularExpression>

namespace members {

bool isValidMemberNumber(const QString& number)
{
    // The pattern is compiled once and anchored, so the whole text must match:
    // "12345619900101123X" passes, while 17 characters or a letter other than X in the last place
    // fail.
    static const QRegularExpression kForm(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{17}[0-9Xx]")));
    return kForm.match(number).hasMatch();
}

// The number is not checked here; if those four characters are not digits, toInt gives 0 and the
// result is the year itself.
int memberAge(const QString& number, int year) { return year - number.mid(6, 4).toInt(); }

std::optional<std::vector<OwningUnit>> loadOwningUnits(db::Connection* connection, const QString& onlyAccount)
{
    // The join keeps only accounts that own at least one member, and distinct removes the pair
    // that each of those members would otherwise repeat.
    QString sql = QStringLiteral("select distinct u.gzdw, u.yhm from zvk_yhb u join zvk_hyb h on h.user3=u.yhm ");
    QVariantList values;
    // The optional where clause must be added before the order by, which is why the string is
    // built in this order.
    if (!onlyAccount.isEmpty()) {
        sql += QStringLiteral("where u.yhm=? ");
        values << onlyAccount;
    }
    sql += QStringLiteral("order by u.gzdw, u.yhm");
    db::ResultSet r = db::runQuery(connection, sql, values);
    if (!r.isValid())
        return std::nullopt;
    std::vector<OwningUnit> out;
    for (r.seekRow(0); !r.atEnd(); r.nextRow())
        out.push_back({r.readText(QStringLiteral("gzdw")), r.readText(QStringLiteral("yhm"))});
    return out;
}

std::optional<std::vector<MemberRecord>> loadMembers(db::Connection* connection, const MemberFilter& filter)
{
    // "where 1=1" lets each optional filter be appended as "and ..." whichever of them is present.
    QString sql = QStringLiteral("select hyh, hyxz, xm, xb, jg, dw, lxdh, dzyj, qq, zfb, rhrq, user3 from zvk_hyb "
                                 "where 1=1 ");
    QVariantList values;
    if (!filter.owner.isEmpty()) {
        sql += QStringLiteral("and user3=? ");
        values << filter.owner;
    }
    if (!filter.search.isEmpty()) {
        sql += QStringLiteral("and (hyh=? or xm like ?) ");
        // The search text is bound twice, first for an exact number match and then through
        // db::likeContaining for the name.
        values << filter.search << db::likeContaining(filter.search);
    }
    // Ordering by owner before number keeps each unit's members together.
    sql += QStringLiteral("order by user3, hyh");
    db::ResultSet r = db::runQuery(connection, sql, values);
    if (!r.isValid())
        return std::nullopt;
    std::vector<MemberRecord> out;
    for (r.seekRow(0); !r.atEnd(); r.nextRow()) {
        MemberRecord m;
        m.number = r.readText(QStringLiteral("hyh"));
        m.nature = r.readText(QStringLiteral("hyxz"));
        m.name = r.readText(QStringLiteral("xm"));
        m.sex = r.readText(QStringLiteral("xb"));
        m.nativePlace = r.readText(QStringLiteral("jg"));
        m.unit = r.readText(QStringLiteral("dw"));
        m.telephone = r.readText(QStringLiteral("lxdh"));
        m.email = r.readText(QStringLiteral("dzyj"));
        m.qq = r.readText(QStringLiteral("qq"));
        m.alipay = r.readText(QStringLiteral("zfb"));
        m.recordedAt = r.readDateTime(QStringLiteral("rhrq"));
        m.owner = r.readText(QStringLiteral("user3"));
        out.push_back(std::move(m));
    }
    return out;
}

std::optional<std::vector<QStringList>> loadFeeAccounts(db::Connection* connection, const QString& number,
                                                        db::DbError* error)
{
    // The newest fee year comes first; each row's six texts follow the grid's column order.
    db::ResultSet r = db::runQuery(
        connection,
        QStringLiteral("select a.hyh, h.xm, a.jfnd, a.jfbz, a.jfcs, a.jfje from zvk_hyjf a join zvk_hyb h on h.hyh=a.hyh "
                       "where a.hyh=? order by a.jfnd desc"),
        {number});
    if (!r.isValid()) {
        // The error is copied out only when the caller passed somewhere to put it.
        if (error)
            *error = r.error();
        return std::nullopt;
    }
    std::vector<QStringList> out;
    for (r.seekRow(0); !r.atEnd(); r.nextRow())
        out.push_back({r.readText(QStringLiteral("jfnd")), r.readText(QStringLiteral("hyh")),
                       r.readText(QStringLiteral("xm")), amountText(centsFromDecimal(r.readText(QStringLiteral("jfbz")))),
                       QString::number(r.readInt(QStringLiteral("jfcs"))),
                       amountText(centsFromDecimal(r.readText(QStringLiteral("jfje"))))});
    return out;
}

std::optional<std::vector<QStringList>> loadPayments(db::Connection* connection, const QString& number)
{
    db::ResultSet r = db::runQuery(
        connection,
        QStringLiteral("select p.jfnd, p.hyh, h.xm, p.jflb, p.jfxm, p.jfje, p.jfrq from zvk_hyjfmx p "
                       "join zvk_hyb h on h.hyh=p.hyh where p.hyh=? order by p.jflb desc, p.jfrq desc, p.id desc"),
        {number});
    if (!r.isValid())
        return std::nullopt;
    std::vector<QStringList> out;
    for (r.seekRow(0); !r.atEnd(); r.nextRow())
        out.push_back({r.readText(QStringLiteral("jfnd")), number, r.readText(QStringLiteral("xm")),
                       r.readText(QStringLiteral("jflb")), r.readText(QStringLiteral("jfxm")),
                       amountText(centsFromDecimal(r.readText(QStringLiteral("jfje")))),
                       r.readDateTime(QStringLiteral("jfrq")).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))});
    return out;
}

std::optional<qint64> countMembers(db::Connection* connection, const QString& number, db::DbError* error)
{
    db::ResultSet r = db::runQuery(connection, QStringLiteral("select count(*) as n from zvk_hyb where hyh=?"), {number});
    if (!r.isValid()) {
        if (error)
            *error = r.error();
        return std::nullopt;
    }
    return r.readInt(QStringLiteral("n"));
}

db::SqlStatus insertMember(db::Connection* connection, const MemberRecord& m)
{
    // An invalid time binds a null QVariant, and an empty owner does the same, so those columns
    // receive NULL rather than text.
    const QVariant recorded =
        m.recordedAt.isValid() ? QVariant(m.recordedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))) : QVariant();
    const QVariant owner = m.owner.isEmpty() ? QVariant() : QVariant(m.owner);
    // The member number is bound twice, once for hyh and once for sfzh.
    return db::runSql(connection,
                      QStringLiteral("insert into zvk_hyb (hyh, hyxz, sfzh, xm, xb, jg, dw, lxdh, dzyj, qq, zfb, rhrq, "
                                     "user3) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      {m.number, m.nature, m.number, m.name, m.sex, m.nativePlace, m.unit, m.telephone, m.email, m.qq,
                       m.alipay, recorded, owner});
}

bool isDuplicateKey(const db::DbError& error) { return error.kind == db::ErrorKind::Statement && error.code == 1062; }

DeleteOutcome deleteMember(db::Connection* connection, const QString& number, const QString& owner, db::DbError* error)
{
    const auto run = db::runForOutcome(connection, DeleteOutcome::Deleted, DeleteOutcome::Failed, [&](db::DbError*) {
        // A unit learns nothing of another unit's member, its payments
        // included: that the member is the unit's own is asked first.
        if (!owner.isEmpty()) {
            db::ResultSet own = connection->query(
                QStringLiteral("select count(*) as n from zvk_hyb where hyh=? and user3=?"), {number, owner});
            if (!own.isValid() || own.readInt(QStringLiteral("n")) != 1)
                return DeleteOutcome::Failed;
        }
        // The result of this locking read is not used; only its success matters, and the accounts
        // stay locked until the callback ends.
        if (!connection->query(QStringLiteral("select jfnd from zvk_hyjf where hyh=? for update"), {number}).isValid())
            return DeleteOutcome::Failed;
        db::ResultSet paid = connection->query(
            QStringLiteral("select count(*) as n from zvk_hyjfmx where hyh=? lock in share mode"), {number});
        if (!paid.isValid())
            return DeleteOutcome::Failed;
        // Any payment at all stops the delete before anything is removed.
        if (paid.readInt(QStringLiteral("n")) > 0)
            return DeleteOutcome::HasPayments;
        QString sql = QStringLiteral("delete from zvk_hyb where hyh=?");
        QVariantList values{number};
        if (!owner.isEmpty()) {
            // The owner condition is repeated on the delete itself.
            sql += QStringLiteral(" and user3=?");
            values << owner;
        }
        const db::SqlStatus member = connection->exec(sql, values);
        // Exactly one member row must go; 0 rows counts as Failed.
        if (!member.ok || member.rows != 1)
            return DeleteOutcome::Failed;
        // Zero deleted accounts is still Deleted, because only ok is checked.
        const db::SqlStatus accounts = connection->exec(QStringLiteral("delete from zvk_hyjf where hyh=?"), {number});
        return accounts.ok ? DeleteOutcome::Deleted : DeleteOutcome::Failed;
    });
    // Only a Failed outcome copies the error; HasPayments leaves it untouched.
    if (run.outcome == DeleteOutcome::Failed && error)
        *error = run.error;
    return run.outcome;
}

}  // namespace members
