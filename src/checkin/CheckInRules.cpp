#include "checkin/CheckInRules.h"

#include "db/Codes.h"

#include <limits>

namespace checkin {

Reviewer reviewerOf(const QString& role, const QString& hostUnit)
{
    if (role == db::UserRole::Super)
        return Reviewer::Super;
    if (role == db::UserRole::Unit && !hostUnit.isEmpty())
        return Reviewer::HostUnit;
    return Reviewer::None;
}

registration::VenueScope reviewerVenue(const QString& role, const QString& hostUnit)
{
    if (role == db::UserRole::Super)
        return std::nullopt;
    return hostUnit;
}

std::optional<int> wholeNumber(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    for (QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    bool ok = false;
    const qlonglong n = t.toLongLong(&ok);
    if (!ok || n > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(n);
}

FormInputCheck checkCheckInForm(const CheckInFormInput& in)
{
    FormInputCheck out;
    for (const QString* box : {&in.unitName, &in.address, &in.postcode, &in.phone, &in.expectedAthletes,
                               &in.leaderNames, &in.leaderPhone, &in.coachNames, &in.coachPhone})
        if (box->isEmpty()) {
            out.refusal = QStringLiteral("框中各项都须填写！");
            return out;
        }
    const std::optional<int> expected = wholeNumber(in.expectedAthletes);
    if (!expected) {
        out.refusal = QStringLiteral("预计参赛人数须填写整数！");
        return out;
    }
    registration::EntryFormRecord& r = out.record;
    for (size_t i = 0; i < in.lodging.size(); ++i) {
        if (in.lodging[i].trimmed().isEmpty())
            continue;  // an empty box counts as 0
        const std::optional<int> n = wholeNumber(in.lodging[i]);
        if (!n) {
            out.refusal = QStringLiteral("住宿人数和天数须填写整数！");
            return out;
        }
        r.lodging[i] = *n;
    }
    r.unitName = in.unitName;
    r.address = in.address;
    r.postcode = in.postcode;
    r.phone = in.phone;
    r.expectedAthletes = *expected;
    r.leaderNames = in.leaderNames;
    r.leaderPhone = in.leaderPhone;
    r.coachNames = in.coachNames;
    r.coachPhone = in.coachPhone;
    return out;
}

QString formOutOfReachMessage()
{
    return QStringLiteral("该单位的报名信息表已不存在或已不在你处报名，不能修改！");
}

}  // namespace checkin
