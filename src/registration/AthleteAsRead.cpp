/*
 * Reads the athlete's entry rows under a row lock and compares them with what the dialog read. The
 * athlete's own columns must match on at least one row. Then each item the dialog showed must be
 * entered, or not entered, just as read. The rows are first gathered by upper-cased item code, so
 * each item needs only one lookup.
 */
#include "registration/AthleteAsRead.h"

#include <QHash>

namespace registration {

std::optional<bool> athleteStillAsRead(db::Connection* connection, const QString& account, const QString& category,
                                       const QString& entryNumber, const AthleteAsRead& athlete,
                                       const QList<AthleteItemAsRead>& items, db::DbError* error)
{
    db::ResultSet rows = connection->query(
        QStringLiteral("select mxxm, xmpl, tzbz, hyh, xsxm, xb, fdy from zvk_xsbm "
                       "where yhm=? and lbdm=? and sfzh=? for update"),
        {account, category, entryNumber});
    // A failed read fills error and answers nothing. An empty result means the athlete was deleted
    // or renumbered since, so the check fails.
    if (!rows.isValid()) {
        *error = rows.error();
        return std::nullopt;
    }
    if (rows.rowCount() == 0)
        return false;
    struct Entered {
        QString remark, teammates;
    };
    QHash<QString, Entered> entered;
    bool athleteAsRead = false;
    // Every row goes into the table, including items entered since that the dialog never showed;
    // those are never looked up, so they do not fail the check.
    for (rows.seekRow(0); !rows.atEnd(); rows.nextRow()) {
        entered.insert(rows.readText(QStringLiteral("mxxm")).toUpper(),
                       {rows.readText(QStringLiteral("xmpl")), rows.readText(QStringLiteral("tzbz"))});
        athleteAsRead = athleteAsRead || (rows.readText(QStringLiteral("hyh")) == athlete.memberNumber &&
                                          rows.readText(QStringLiteral("xsxm")) == athlete.name &&
                                          rows.readText(QStringLiteral("xb")) == athlete.sex &&
                                          rows.readText(QStringLiteral("fdy")) == athlete.instructor);
    }
    if (!athleteAsRead)
        return false;
    for (const AthleteItemAsRead& item : items) {
        // Codes compare as the server compares them: regardless of case.
        const auto found =
            entered.constFind((item.enteredCode.isEmpty() ? item.itemCode : item.enteredCode).toUpper());
        // This fails in either direction: an item read as not entered (looked up by its own code)
        // that now has a row, or an item read as entered whose row is gone. For example, itemCode
        // A1 with an empty enteredCode, after another user entered a1: the lookup finds it, true
        // differs from false, and the check fails.
        if (item.enteredCode.isEmpty() != (found == entered.constEnd()))
            return false;
        // Remark and teammates compare exactly, case included.
        if (found != entered.constEnd() && (found->remark != item.remark || found->teammates != item.teammates))
            return false;
    }
    return true;
}

}  // namespace registration
