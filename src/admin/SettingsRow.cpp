#include "admin/SettingsRow.h"

#include <cmath>
#include <limits>

namespace admin::settingsrow {

namespace {
app::SystemSettings settingsOfRow(const db::ResultSet& r)
{
    app::SystemSettings s;
    s.titlePrefix = r.readText("ckbt");
    s.registrationOpensAt = r.readDateTime("bmkqsj");
    s.registrationClosesAt = r.readDateTime("bmgbsj");
    s.selfRegistrationOpen = r.readText("yhsq");
    s.unitLoginOpen = r.readText("yhdl");
    s.maxEntrantsPerCategory = static_cast<int>(r.readInt("mxbmrs"));
    s.maxEntriesPerPerson = static_cast<int>(r.readInt("bmrcx"));
    s.publicationAddress = r.readText("bz");
    return s;
}
}  // namespace

std::optional<app::SystemSettings> readSettingsRow(db::Connection* connection)
{
    db::ResultSet r = db::runQuery(connection, QStringLiteral("select * from zvk_qxsz where ID='347188'"));
    if (!r.isValid())
        return std::nullopt;
    return settingsOfRow(r);
}

db::SqlStatus writeSettingsRow(db::Connection* connection, const app::SystemSettings& s)
{
    return db::runSql(connection,
                      QStringLiteral("update zvk_qxsz set ckbt=?, bmkqsj=?, bmgbsj=?, yhsq=?, yhdl=?, mxbmrs=?, "
                                     "bmrcx=?, bz=? where ID='347188'"),
                      {s.titlePrefix, s.registrationOpensAt, s.registrationClosesAt, s.selfRegistrationOpen,
                       s.unitLoginOpen, s.maxEntrantsPerCategory, s.maxEntriesPerPerson, s.publicationAddress});
}

CheckedWrite writeSettingsRowOver(db::Connection* connection, const app::SystemSettings& read,
                                  const app::SystemSettings& settings)
{
    return writeOverReadRow(connection, [&](db::DbError* error) {
        db::ResultSet r =
            db::runQuery(connection, QStringLiteral("select * from zvk_qxsz where ID='347188' for update"));
        if (const auto failed = failedRead(r, error))
            return *failed;
        if (r.rowCount() == 0)
            return CheckedOutcome::Failed;
        if (settingsOfRow(r) != read)
            return CheckedOutcome::Changed;
        return outcomeOfWrite(writeSettingsRow(connection, settings), error);
    });
}

int wholeNumberFromText(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || std::isnan(value))
        return 0;
    const double cut = std::trunc(value);
    if (cut >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (cut <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(cut);
}

}  // namespace admin::settingsrow
