#pragma once
#include <QDateTime>
#include <QString>

#include "db/Database.h"
#include "registration/EntryFormContext.h"

class QWidget;

// The checks the registration handlers make before they act; each shows its
// message and returns false when the handler must stop.
namespace registration {

// The server's clock, read now: a client left running past midnight tests
// the new day. serverNow of the login when the read fails.
QDateTime readServerNow(db::Connection* connection);

// Today within the registration period of the settings row.
bool checkSettingsRegistrationPeriod(QWidget* parent);
// Today within the period of the category ctx has loaded.
bool checkCategoryRegistrationPeriod(QWidget* parent, const EntryFormContext& ctx);
// One more athlete may be added to the form of account in category: refused
// when the form holds the maximum or more, and when its count cannot be read.
bool checkAthleteLimit(QWidget* parent, const QString& account, const QString& category);
// The logged-in account is a unit user or a super user (the roles that
// register); others are told and refused.
bool requireRegistrationRole(QWidget* parent);

}  // namespace registration
