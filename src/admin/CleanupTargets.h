#pragma once
#include <QList>
#include <QString>
#include <optional>

#include "db/Database.h"

// The whole-table clean-ups of the data management group: each button clears
// one table (unit accounts: only the unit users' rows) and nothing else.
namespace admin::cleanup {

enum class Target { Categories, Items, EntryForms, AthleteEntries, UnitAccounts };

struct TargetInfo {
    Target target;
    QString buttonName;  // objectName of the button
    QString caption;
    QString table;
    QString condition;  // empty: every row
};

const QList<TargetInfo>& targets();
const TargetInfo& info(Target target);

// The rows the button would clear; none when the count fails.
std::optional<qint64> countRows(db::Connection* connection, Target target);
// One statement deleting exactly the rows countRows() counts.
db::SqlStatus clearRows(db::Connection* connection, Target target);

QString passwordPrompt(qint64 count);
// Caption of the unit-account button after its password question.
QString unitAccountsCaption(qint64 count);

// The typed text is the password of the login (stored hash, or the clear
// password of an older database). Empty is never right.
bool confirmsLoginPassword(const QString& storedHash, const QString& typed);

}  // namespace admin::cleanup
