/*
 * Reads and writes the single settings row of zvk_qxsz, picked by a fixed ID, as an
 * app::SystemSettings. settingsOfRow maps the columns to fields and serves both the plain read and
 * the locked re-read inside writeSettingsRowOver, so the comparison with what was read uses the
 * very same mapping. The checked write runs inside writeOverReadRow: lock the row, compare it,
 * then update it through writeSettingsRow.
 */
#include "admin/SettingsRow.h"

#include "db/DateText.h"
#include "ui/NumberBox.h"

namespace admin::settingsrow {

namespace {
// Maps the current row of r; the two limit columns are read as integers and narrowed to int with
// static_cast.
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
    // Only a valid result is mapped; any other result gives none.
    if (!r.isValid())
        return std::nullopt;
    return settingsOfRow(r);
}

db::SqlStatus writeSettingsRow(db::Connection* connection, const app::SystemSettings& s)
{
    // The values bind in the order of the placeholders; both dates pass through db::dateTimeOrNull
    // before binding.
    return db::runSql(connection,
                      QStringLiteral("update zvk_qxsz set ckbt=?, bmkqsj=?, bmgbsj=?, yhsq=?, yhdl=?, mxbmrs=?, "
                                     "bmrcx=?, bz=? where ID='347188'"),
                      {s.titlePrefix, db::dateTimeOrNull(s.registrationOpensAt),
                       db::dateTimeOrNull(s.registrationClosesAt), s.selfRegistrationOpen,
                       s.unitLoginOpen, s.maxEntrantsPerCategory, s.maxEntriesPerPerson, s.publicationAddress});
}

CheckedWrite writeSettingsRowOver(db::Connection* connection, const app::SystemSettings& read,
                                  const app::SystemSettings& settings)
{
    return writeOverReadRow(connection, [&](db::DbError* error) {
        // "for update" locks the row, so it cannot change between the comparison below and the
        // update.
        db::ResultSet r =
            db::runQuery(connection, QStringLiteral("select * from zvk_qxsz where ID='347188' for update"));
        // A failed query ends the write with the outcome failedRead gives, and failedRead fills
        // error.
        if (const auto failed = failedRead(r, error))
            return *failed;
        // No row at all is Failed, and error is left as it was.
        if (r.rowCount() == 0)
            return CheckedOutcome::Failed;
        // Any field that differs from what was read gives Changed, and nothing is written.
        if (settingsOfRow(r) != read)
            return CheckedOutcome::Changed;
        return outcomeOfWrite(writeSettingsRow(connection, settings), error);
    });
}

std::optional<int> wholeNumberFromText(const QString& text) { return ui::wholeNumberCut(text); }

}  // namespace admin::settingsrow
