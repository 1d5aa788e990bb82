#pragma once
#include <QGroupBox>

#include "admin/CleanupTargets.h"

// The group "数据管理" of the permissions page: buttons that empty one table
// each after the login password and a confirmation.
class DataCleanupGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit DataCleanupGroup(QWidget* parent = nullptr);

    void onClearCategoriesClicked() { clearTable(cleanup::Target::Categories); }
    void onClearItemsClicked() { clearTable(cleanup::Target::Items); }
    void onClearEntryFormsClicked() { clearTable(cleanup::Target::EntryForms); }
    void onClearAthleteEntriesClicked() { clearTable(cleanup::Target::AthleteEntries); }
    void onClearUnitAccountsClicked() { clearTable(cleanup::Target::UnitAccounts); }

private:
    void clearTable(cleanup::Target target);
};
