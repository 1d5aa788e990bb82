#pragma once
#include <QString>

// The link between a host unit and the unit account that runs it: the
// account's work unit, "|" and its user name, kept in zvk_dddw.user2.
namespace setup::hostunits {

// The entry of the account combo that links no account.
inline const QString kNoAccountLink = QStringLiteral("无");

QString accountLinkText(const QString& workUnit, const QString& userName);

// "无" and an empty text both link no account.
bool linksNoAccount(const QString& link);

// Whether a host unit may be given newLink. currentLink is what the unit holds
// now (empty for a unit being added) and otherHolders the number of other host
// units holding newLink. A unit keeps the link it has even when another unit
// shares it, but never takes one that another unit holds.
bool linkAllowed(const QString& newLink, const QString& currentLink, qint64 otherHolders);

}  // namespace setup::hostunits
