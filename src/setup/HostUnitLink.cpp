/*
 * Builds and tests account link texts: linkAllowed lets a unit keep or clear its link, but lets it
 * take a new one only when no other unit holds it.
 */
#include "setup/HostUnitLink.h"

namespace setup::hostunits {

QString accountLinkText(const QString& workUnit, const QString& userName)
{
    return workUnit + QLatin1Char('|') + userName;
}

bool linksNoAccount(const QString& link)
{
    return link.isEmpty() || link == kNoAccountLink;
}

bool linkAllowed(const QString& newLink, const QString& currentLink, qint64 otherHolders)
{
    if (linksNoAccount(newLink) || newLink == currentLink)
        return true;
    return otherHolders == 0;
}

}  // namespace setup::hostunits
