#pragma once
#include <QDialog>
#include <QString>

#include <optional>

#include "registration/EntryFormStore.h"

class QPushButton;

namespace registration {

// "导入": saves the blank import form for the unit to fill in, and imports a
// filled one into the unit's entries of the category. Stays open after
// either action.
class EntryImportDialog : public QDialog {
    Q_OBJECT
public:
    // account: the unit whose entries are imported; category: the chosen category's code.
    EntryImportDialog(const QString& account, const QString& category, QWidget* parent = nullptr);

    // The form's totals after the last successful import; nothing when none.
    std::optional<FormTotals> importedTotals() const { return totals_; }

private:
    void onDownloadImportTemplateClicked();
    void onImportEntriesClicked();

    QString account_;
    QString category_;
    std::optional<FormTotals> totals_;
    QPushButton* templateButton_;
    QPushButton* importButton_;
};

}  // namespace registration
