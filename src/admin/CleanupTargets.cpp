/*
 * Holds the fixed table of clean-up targets and builds the count and delete statements from the
 * same table and condition, so the count shown to the user covers the rows that the delete
 * removes. It also formats the prompts and checks the typed login password.
 */
#include "admin/CleanupTargets.h"

#include "db/PasswordHash.h"

namespace admin::cleanup {

const QList<TargetInfo>& targets()
{
    // The list is built once, on the first call; a condition, when set, starts with a space so it
    // can be appended straight after the table name.
    static const QList<TargetInfo> list = {
        {Target::Categories, QStringLiteral("超级按钮5"), QStringLiteral("清空模型类别"), QStringLiteral("zvk_mxlb"), {}},
        {Target::Items, QStringLiteral("超级按钮6"), QStringLiteral("清空模型项目"), QStringLiteral("zvk_mxxm"), {}},
        {Target::EntryForms, QStringLiteral("超级按钮7"), QStringLiteral("清空报名信息表"), QStringLiteral("zvk_bmxxb"), {}},
        {Target::AthleteEntries, QStringLiteral("超级按钮8"), QStringLiteral("清空运动报名数据"), QStringLiteral("zvk_xsbm"), {}},
        {Target::UnitAccounts, QStringLiteral("超级按钮11"), QStringLiteral("清空用户信息"), QStringLiteral("zvk_yhb"),
         QStringLiteral(" where yhlx='1'")},
    };
    return list;
}

const TargetInfo& info(Target target)
{
    for (const TargetInfo& t : targets())
        if (t.target == target)
            return t;
    // A target missing from the list falls back to the first entry.
    return targets().first();
}

std::optional<qint64> countRows(db::Connection* connection, Target target)
{
    const TargetInfo& t = info(target);
    // For example, UnitAccounts gives "select count(*) from zvk_yhb where yhlx='1'", and clearRows
    // deletes with the same where clause.
    db::ResultSet r = db::runQuery(connection, QStringLiteral("select count(*) from ") + t.table + t.condition);
    if (!r.isValid())
        return std::nullopt;
    return r.readInt("count(*)");
}

db::SqlStatus clearRows(db::Connection* connection, Target target)
{
    const TargetInfo& t = info(target);
    return db::runSql(connection, QStringLiteral("delete from ") + t.table + t.condition);
}

QString passwordPrompt(qint64 count)
{
    return QStringLiteral("数据库中有") + QString::number(count) + QStringLiteral("条记录，要删除请输入您的登录密码！");
}

QString unitAccountsCaption(qint64 count)
{
    return QStringLiteral("清空用户信息\n（") + QString::number(count) + QStringLiteral("）");
}

bool confirmsLoginPassword(const QString& storedHash, const QString& typed)
{
    if (typed.isEmpty())
        return false;
    // Any result other than Mismatch is accepted as a match.
    return db::passwords::verifyPassword(storedHash, typed) != db::passwords::Check::Mismatch;
}

}  // namespace admin::cleanup
