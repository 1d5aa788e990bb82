#pragma once
#include <QString>
#include <optional>

#include "admin/CheckedWrite.h"
#include "app/Session.h"
#include "db/Database.h"

// The settings row (zvk_qxsz) as the settings group edits it. The running
// program keeps its own copy (systemSettings()) until the next start.
namespace admin::settingsrow {

// The row, or none when the query fails.
std::optional<app::SystemSettings> readSettingsRow(db::Connection* connection);
// One statement; rows is 0 when the row does not exist.
db::SqlStatus writeSettingsRow(db::Connection* connection, const app::SystemSettings& settings);
// settings over the row as it was read: written only while the stored row,
// locked, still holds what was read (Changed otherwise). A missing row
// fails without an error.
CheckedWrite writeSettingsRowOver(db::Connection* connection, const app::SystemSettings& read,
                                  const app::SystemSettings& settings);

// A typed limit cut to a whole number: "12.8" gives 12, " 7 " 7. Nothing for
// a text that is no number ("", "abc", "1,000", "-3"), nor for a value beyond
// the column's range.
std::optional<int> wholeNumberFromText(const QString& text);

}  // namespace admin::settingsrow
