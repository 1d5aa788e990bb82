#pragma once
#include <QString>

#include "scoring/EntryFilters.h"

class QWidget;

// Which registration forms an account works on when it lists, scores or
// orders athletes: one rule for the lists, the grid, the custom-order check
// and every score write.
//   - a super user: every form;
//   - an account that runs a host unit: the forms held there;
//   - a judge: also the forms at the host units where an assignment in force
//     today (server date) puts it for the form's category;
//   - any other account: the forms that name no host unit.
namespace scoring {

struct EntryScope {
    bool everyForm = false;  // super user
    QString hostUnit;        // the host unit the account runs; empty: none
    QString judge;           // the judge's user name; empty: not a judge

    // SQL over zvk_bmxxb (the form) with its values.
    SqlCondition condition() const;
};

EntryScope entryScopeOf(const QString& role, const QString& userName, const QString& hostUnitName);
// The scope of the logged-in account.
EntryScope currentEntryScope();

// Only host units, judges and super users store scores; the handlers that
// write check this themselves.
bool mayEnterScores(const QString& role, const QString& userName, const QString& hostUnitName);
// For the logged-in account; otherwise shows kScoreEntryRefused and returns false.
bool requireScoreEntryRole(QWidget* parent);
inline const QString kScoreEntryRefused = QStringLiteral("只有定点单位、裁判或超级用户才能录入成绩！");

}  // namespace scoring
