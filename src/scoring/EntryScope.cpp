#include "scoring/EntryScope.h"

#include "app/Session.h"
#include "db/Codes.h"
#include "ui/Dialogs.h"

namespace scoring {

namespace {
// An assignment binds the judge while it is in force: flagged, and today
// within its dates, where a missing date (NULL, or the old empty date of
// the year 100) sets no bound; and only while its host unit is still a
// venue of the category (a venue taken out of it takes its judges' rights
// there with it).
const QString kJudgeAssigned = QStringLiteral(
    "exists (select 1 from zvk_cpzc where zvk_cpzc.yhm=? and zvk_cpzc.zclb=zvk_bmxxb.mxlb"
    " and zvk_cpzc.zcdw=zvk_bmxxb.dddw and zvk_cpzc.qyf='Y'"
    " and (zvk_cpzc.zcqsrq is null or zvk_cpzc.zcqsrq<'1000-01-01' or date(zvk_cpzc.zcqsrq)<=curdate())"
    " and (zvk_cpzc.zcjsrq is null or zvk_cpzc.zcjsrq<'1000-01-01' or date(zvk_cpzc.zcjsrq)>=curdate())"
    " and exists (select 1 from zvk_mxjsdw where zvk_mxjsdw.mxlb=zvk_cpzc.zclb and zvk_mxjsdw.dddw=zvk_cpzc.zcdw))");
}  // namespace

SqlCondition EntryScope::condition() const
{
    if (everyForm)
        return {};
    QStringList parts;
    QVariantList values;
    if (!hostUnit.isEmpty()) {
        parts << QStringLiteral("zvk_bmxxb.dddw=?");
        values << hostUnit;
    }
    if (!judge.isEmpty()) {
        parts << kJudgeAssigned;
        values << judge;
    }
    if (parts.isEmpty())
        return {QStringLiteral("(zvk_bmxxb.dddw is null or zvk_bmxxb.dddw='')"), {}};
    return {QLatin1Char('(') + parts.join(QStringLiteral(" or ")) + QLatin1Char(')'), values};
}

EntryScope entryScopeOf(const QString& role, const QString& userName, const QString& hostUnitName)
{
    EntryScope scope;
    scope.everyForm = role == db::UserRole::Super;
    scope.hostUnit = hostUnitName;
    if (role == db::UserRole::Judge)
        scope.judge = userName;
    return scope;
}

EntryScope currentEntryScope()
{
    const app::LoginState& s = app::loginState();
    return entryScopeOf(s.currentUserRole, s.currentUserName, s.hostUnitName);
}

bool mayEnterScores(const QString& role, const QString& userName, const QString& hostUnitName)
{
    if (userName.isEmpty())
        return false;
    return !hostUnitName.isEmpty() || role == db::UserRole::Judge || role == db::UserRole::Super;
}

bool requireScoreEntryRole(QWidget* parent)
{
    const app::LoginState& s = app::loginState();
    if (mayEnterScores(s.currentUserRole, s.currentUserName, s.hostUnitName))
        return true;
    ui::showMessage(parent, kScoreEntryRefused, ui::MessageKind::Warning);
    return false;
}

}  // namespace scoring
