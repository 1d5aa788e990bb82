#pragma once
#include <QGroupBox>
#include <QString>
#include <optional>

#include "setup/CategoryStore.h"

class QCheckBox;
class QLineEdit;
namespace ui {
class ReportList;
class GbkLineEdit;
class OptionalDateEdit;
}  // namespace ui

namespace setup {

// The category half of the item management page (group box "模型项目管理"):
// the model categories with their periods and venues, and adding, changing
// and deleting them. The items of the chosen category are shown beside it.
class CategoryPanel : public QGroupBox {
    Q_OBJECT
public:
    explicit CategoryPanel(QWidget* parent = nullptr);

    // The code of the chosen category; nothing when no row is chosen.
    std::optional<QString> chosenCategoryCode() const;

    void loadItemManagementPage();
    void onCategoryListSelected();
    void onCategoryListRightClicked();
    void onAddCategoryClicked();
    void onModifyCategoryClicked();
    void onDeleteCategoryClicked();
    void onChooseVenuesClicked();

signals:
    // Another row of the category list is chosen, or none: before its
    // details are shown.
    void categoryChanging();
    // The category chosen, after its details are shown.
    void categoryChosen(const QString& code, const QString& name);
    // The chosen category was saved with this code and name.
    void categoryRenamed(const QString& code, const QString& name);

private:
    // The category boxes as a record; nothing (after telling the user) when
    // the maximum is not a whole number.
    std::optional<setup::CategoryRecord> categoryForm();
    // True when the form holds the read of the category in row; otherwise
    // the user is told so.
    bool chosenCategoryWasRead(int row);
    // The form shows the category read as stored.
    void showCategory(const setup::StoredCategory& category);
    // After another user changed the category: the list and the category
    // under code (when it is still there) read anew.
    void readAgain(const QString& code);

    // The category the form was filled with, as read; nothing while the
    // chosen category's read has not succeeded.
    std::optional<setup::StoredCategory> seen_;
    // The last read into the form failed: the boxes may hold another
    // category's values until the form is filled or started anew.
    bool formReadFailed_ = false;

    ui::ReportList* categoryList_ = nullptr;
    ui::GbkLineEdit* codeBox_ = nullptr;
    ui::GbkLineEdit* nameBox_ = nullptr;
    QCheckBox* enabledBox_ = nullptr;
    QCheckBox* membershipBox_ = nullptr;
    QLineEdit* maxItemsBox_ = nullptr;
    ui::OptionalDateEdit* opensAtBox_ = nullptr;
    ui::OptionalDateEdit* closesAtBox_ = nullptr;
    ui::ReportList* venueList_ = nullptr;
};

}  // namespace setup
