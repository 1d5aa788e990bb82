/*
 * Pure rules of the check-in page: who reviews, judged from role and host unit; the venue scope of
 * its statements; and the checks that turn the form boxes into a record before confirmation.
 */
#include "checkin/CheckInRules.h"

#include "db/Codes.h"
#include "registration/RegistrationRules.h"

namespace checkin {

Reviewer reviewerOf(const QString& role, const QString& hostUnit)
{
    if (role == db::UserRole::Super)
        return Reviewer::Super;
    // A unit account without a host unit may not review.
    if (role == db::UserRole::Unit && !hostUnit.isEmpty())
        return Reviewer::HostUnit;
    return Reviewer::None;
}

// Only the role is tested here: any non-super role yields its host unit, even an empty one, so
// callers check reviewerOf first.
registration::VenueScope reviewerVenue(const QString& role, const QString& hostUnit)
{
    if (role == db::UserRole::Super)
        return std::nullopt;
    return hostUnit;
}

FormInputCheck checkCheckInForm(const CheckInFormInput& in)
{
    FormInputCheck out;
    // The first empty required box refuses the whole form, before any number is parsed.
    for (const QString* box : {&in.unitName, &in.address, &in.postcode, &in.phone, &in.expectedAthletes,
                               &in.leaderNames, &in.leaderPhone, &in.coachNames, &in.coachPhone})
        if (box->isEmpty()) {
            out.refusal = QStringLiteral("框中各项都须填写！");
            return out;
        }
    // The lodging boxes are not required here: an empty one counts as 0.
    const registration::FormNumbers numbers =
        registration::readFormNumbers(in.expectedAthletes, in.lodging, true);
    if (numbers.refusal) {
        out.refusal = numbers.refusal;
        return out;
    }
    // The record is filled only after both checks pass; on a refusal it stays default.
    registration::EntryFormRecord& r = out.record;
    r.lodging = numbers.lodging;
    r.unitName = in.unitName;
    r.address = in.address;
    r.postcode = in.postcode;
    r.phone = in.phone;
    r.expectedAthletes = numbers.expectedAthletes;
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
