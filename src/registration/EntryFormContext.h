#pragma once
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// The registration form a page has open, with the state its handlers and the
// dialogs it opens share. The registration page and the check-in page each
// keep their own record; a dialog works on the record of the page that
// opened it, so what one page loads never changes what the other shows.
namespace registration {

struct EntryFormContext {
    // 0 before a category was chosen, 1 the unit has no form for it (saving
    // inserts), 2 the form exists (saving updates).
    int entryFormState = 0;
    // Group of the group radio that is selected; 0 when none.
    int chosenGroupCode = 0;
    int entryFormGroupCode = 0;   // zb of the open form
    QString entryFormUnitName;    // xx of the open form
    QDateTime entryCategoryOpensAt;
    QDateTime entryCategoryClosesAt;
    QString entryCategoryUsesMembership;  // hyz of the category
    int entryCategoryMaxItemsPerAthlete = 0;

    int athletePageCount = 0;
    int athletePage = 0;

    // The item columns of the page's athlete grid, parallel lists in column
    // order: item code, grid column (from 0) of the item, "Y" when a 备注
    // column follows it, "Y" when a 同组 column follows (after 备注 if any).
    QStringList itemColumnCodes;
    QList<int> itemColumnIndexes;
    QStringList itemColumnRemarkFlags;
    QStringList itemColumnTeammateFlags;

    int registrationGridRow = 0;  // selected row of the registration grid; 0 none
    int checkInGridRow = 0;       // selected row of the check-in grid; 0 none

    // The check-in page's unit list: accounts and names in the order of its
    // entries, and the 1-based position of the chosen one (0 none).
    QStringList checkInUnitAccounts;
    QStringList checkInUnitNames;
    int checkInChosenUnit = 0;
    QStringList checkInCategoryCodes;
    QStringList checkInCategoryNames;

    QString announcedHostUnitName;

    void clearItemColumns()
    {
        itemColumnCodes.clear();
        itemColumnIndexes.clear();
        itemColumnRemarkFlags.clear();
        itemColumnTeammateFlags.clear();
    }
    // The account of the unit chosen on the check-in page; empty when none.
    QString chosenCheckInAccount() const
    {
        return checkInChosenUnit >= 1 && checkInChosenUnit <= checkInUnitAccounts.size()
                   ? checkInUnitAccounts.at(checkInChosenUnit - 1)
                   : QString();
    }
};

// The category chosen in a page's category list: column 0 its code, column 1
// its name.
struct CategoryChoice {
    QString code;
    QString name;
};

// What the opener hands the athlete entry dialog.
struct AthleteDialogParams {
    // 1 add and 2 modify from the registration page, 3 add and 4 modify from
    // the check-in page.
    int athleteDialogMode = 0;
    QString athleteDialogCategoryName;
    QString athleteDialogCategoryCode;

    bool isAddMode() const { return athleteDialogMode == 1 || athleteDialogMode == 3; }
    bool isModifyMode() const { return athleteDialogMode == 2 || athleteDialogMode == 4; }
    bool isCheckInMode() const { return athleteDialogMode == 3 || athleteDialogMode == 4; }
};

}  // namespace registration
