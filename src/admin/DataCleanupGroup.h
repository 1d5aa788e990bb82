#pragma once
#include <QGroupBox>
#include <QPointer>

#include "admin/CleanupTargets.h"
#include "app/WorkerJob.h"

class QLabel;
class QPushButton;
namespace admin::localexport {
struct Outcome;
}

namespace admin {

// The group "数据管理" of the permissions page: buttons that empty one table
// each after the login password and a confirmation, and the export of the
// main tables to a local Access file, which runs as a worker job with its
// progress and a cancel button in the group.
class DataCleanupGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit DataCleanupGroup(QWidget* parent = nullptr);

    void onClearCategoriesClicked() { clearTable(cleanup::Target::Categories); }
    void onClearItemsClicked() { clearTable(cleanup::Target::Items); }
    void onClearEntryFormsClicked() { clearTable(cleanup::Target::EntryForms); }
    void onClearAthleteEntriesClicked() { clearTable(cleanup::Target::AthleteEntries); }
    void onClearUnitAccountsClicked() { clearTable(cleanup::Target::UnitAccounts); }

    // 超级按钮15: asks for the file and starts the export; returns at once.
    void onExportToLocalDatabaseClicked();
    void onCancelExportClicked();
    // The running export, if any (tests wait for it).
    app::WorkerJob* exportJob() const { return exportJob_.data(); }

private:
    void clearTable(cleanup::Target target);
    void startExport(const QString& path, const QString& password);
    void finishExport(const localexport::Outcome& outcome);

    QPushButton* exportButton_ = nullptr;
    QLabel* exportProgress_ = nullptr;
    QPushButton* cancelExport_ = nullptr;
    QPointer<app::WorkerJob> exportJob_;
};

}  // namespace admin
