/*
 * Guards that run before registration actions: each returns true to let the action go on, or shows
 * a message over parent and returns false. The period checks compare the server's clock with the
 * system settings' period or the category's own period, and the athlete check compares the form's
 * stored athlete count with the settings' maximum. The role check lets only unit and super users
 * through.
 */
#include "registration/RegistrationChecks.h"

#include "app/Session.h"
#include "db/Codes.h"
#include "registration/EntryFormStore.h"
#include "registration/RegistrationRules.h"
#include "ui/Dialogs.h"

namespace registration {

QDateTime readServerNow(db::Connection* connection)
{
    db::ResultSet r = db::runQuery(connection, QStringLiteral("select now()"));
    const QDateTime now = r.readDateTime(QStringLiteral("now()"));
    // When the query gives no valid time, the server time kept in the login state is used instead.
    return now.isValid() ? now : app::loginState().serverNow;
}

bool checkSettingsRegistrationPeriod(QWidget* parent)
{
    const app::SystemSettings& s = app::systemSettings();
    // The overall period from the system settings; the category's own period is checked
    // separately, below.
    if (periodAdmits(readServerNow(app::loginConnection()), s.registrationOpensAt, s.registrationClosesAt))
        return true;
    ui::showMessage(parent, settingsPeriodMessage(s.registrationOpensAt, s.registrationClosesAt));
    return false;
}

bool checkCategoryRegistrationPeriod(QWidget* parent, const EntryFormContext& ctx)
{
    if (periodAdmits(readServerNow(app::loginConnection()), ctx.entryCategoryOpensAt, ctx.entryCategoryClosesAt))
        return true;
    ui::showMessage(parent, categoryPeriodMessage(ctx.entryCategoryOpensAt, ctx.entryCategoryClosesAt));
    return false;
}

bool checkAthleteLimit(QWidget* parent, const QString& account, const QString& category)
{
    const std::optional<int> athletes = readFormAthleteCount(app::loginConnection(), account, category);
    // A count that cannot be read refuses the action rather than letting it through; with no
    // connection, an empty error is passed on.
    if (!athletes) {
        ui::showWriteFailure(parent, app::loginConnection() ? app::loginConnection()->lastError() : db::DbError{},
                             QStringLiteral("读取报名人数失败，请稍后再试！"), ui::MessageKind::Error);
        return false;
    }
    const int maximum = app::systemSettings().maxEntrantsPerCategory;
    // Whether the count has reached the maximum is decided by athleteLimitReached; the message
    // names the maximum.
    if (!athleteLimitReached(*athletes, maximum))
        return true;
    ui::showMessage(parent, athleteLimitMessage(maximum));
    return false;
}

bool requireRegistrationRole(QWidget* parent)
{
    const app::LoginState& s = app::loginState();
    // A role alone is not enough: an empty user name is refused.
    if (!s.currentUserName.isEmpty() &&
        (s.currentUserRole == db::UserRole::Unit || s.currentUserRole == db::UserRole::Super))
        return true;
    ui::showMessage(parent, QStringLiteral("只有单位用户和超级用户才能进行此操作！"));
    return false;
}

}  // namespace registration
