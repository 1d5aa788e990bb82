/*
 * Builds the save input for new athlete n on the large form of the regional fixture. The form's
 * group comes from the fixture's forms, the athlete limit from the loaded system settings, and one
 * item row comes from each item of the form's category offered to that group.
 */
#include "support/AthleteInput.h"

#include "app/Session.h"
#include "db/Codes.h"

#include <QDate>

#include <algorithm>

namespace bench {

registration::AthleteSaveInput newAthleteInput(const RegionalData& data, int n)
{
    registration::AthleteSaveInput in;
    in.mode = 1;
    in.account = data.largeFormAccount;
    in.category = data.largeFormCategory;
    // The large form must be among data.forms, because the result is dereferenced and its group
    // decides which items are listed.
    const auto form = std::find_if(data.forms.begin(), data.forms.end(), [&](const RegionalForm& f) {
        return f.account == data.largeFormAccount && f.category == data.largeFormCategory;
    });
    in.group = form->group;
    in.usesMembership = QStringLiteral("Y");
    in.maxItemsPerAthlete = 3;
    // The limit the dialog passes on: the settings row the fixture wrote.
    in.maxAthletesPerForm = app::systemSettings().maxEntrantsPerCategory;
    in.currentYear = QDate::currentDate().year();
    in.actor = {data.largeFormAccount, db::UserRole::Unit, QString()};
    // For n = 42, entryNumber is "9000000042". The member number takes n modulo 10000, padded to
    // four digits.
    in.entryNumber = QStringLiteral("9%1").arg(n, 9, 10, QLatin1Char('0'));
    in.name = QStringLiteral("测试选手");
    in.memberNumber = QStringLiteral("32010220120101%1").arg(n % 10000, 4, 10, QLatin1Char('0'));
    in.unitText = QStringLiteral("单位");
    in.groupText = db::groupName(form->group);
    in.sex = QStringLiteral("男");
    for (const RegionalItem& item : data.items) {
        if (item.category != in.category || !db::groupSetOffers(item.groupSet, in.group))
            continue;
        registration::AthleteItemRow row;
        row.code = item.code;
        row.name = item.name;
        // The first listed item is ticked. The second is ticked only when it has neither remark
        // nor teammates, and every later item stays unticked.
        row.ticked = in.rows.isEmpty() || (in.rows.size() == 1 && !item.remark && !item.teammates);
        row.remark = item.remark ? QStringLiteral("1次") : QString();
        row.teammates = item.teammates ? QStringLiteral("队友") : QString();
        in.rows << row;
    }
    return in;
}

}  // namespace bench
