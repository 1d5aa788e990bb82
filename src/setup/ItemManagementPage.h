#pragma once
#include <QString>
#include <QWidget>
#include <array>

#include "setup/CategoryStore.h"
#include "setup/ItemStore.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
namespace ui {
class ReportList;
class GbkLineEdit;
}  // namespace ui

// The flags and the group set an item save writes; the check boxes keep
// them up to date.
struct ItemEditorState {
    QString hasFrequency = QStringLiteral("N");       // xmpl
    QString frequencyRequired = QStringLiteral("N");  // plqz
    QString hasTeammates = QStringLiteral("N");       // tzbz
    QString teammatesRequired = QStringLiteral("N");  // tzqz
    int groupSet = 0;                                 // xmdyzb
    QString teamEvent = QStringLiteral("N");          // sftt
    QString countsTowardLimit = QStringLiteral("N");  // ljxzxm
    QString maskEntryNumber = QStringLiteral("N");    // user1
};

// Page "项目管理" of the main window: model categories with their venues on
// the left, the items of the chosen category and the item editor on the
// right. Shown to super users only; every writing handler checks the role
// again.
class ItemManagementPage : public QWidget {
    Q_OBJECT
public:
    explicit ItemManagementPage(QWidget* parent = nullptr);

    // Called by the page dispatcher each time the page is shown.
    void load();

    const ItemEditorState& itemEditorState() const { return editorState_; }

    // Category half.
    void loadItemManagementPage();
    void onCategoryListSelected();
    void onCategoryListRightClicked();
    void onAddCategoryClicked();
    void onModifyCategoryClicked();
    void onDeleteCategoryClicked();
    void onChooseVenuesClicked();

    // Item half.
    void onItemListSelected();
    void onItemListRightClicked();
    void onAddItemClicked();
    void onModifyItemClicked();
    void onDeleteItemClicked();
    void onItemGroupPrimaryClicked();
    void onItemGroupJuniorClicked();
    void onItemGroupSeniorClicked();
    void onItemGroupMiddleClicked();
    void onItemGroupPreschoolClicked();
    void onItemGroupYouthClicked();
    void onItemGroupOpenClicked();
    void onItemGroupTeenClicked();
    void onItemGroupYoungAdultClicked();
    void onItemHasFrequencyClicked();
    void onItemFrequencyRequiredClicked();
    void onItemHasTeammatesClicked();
    void onItemTeammatesRequiredClicked();
    void onItemTeamEventClicked();
    void onItemCountsTowardLimitClicked();
    void onItemMaskEntryNumberClicked();
    void onScoreCountBoxFocused();
    void onScoreTitlesBoxFocused();
    void onScoreFormulaBoxFocused();
    void onRankingOrderBoxFocused();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The category boxes as a record; nothing (after telling the user) when
    // the maximum is not a whole number.
    std::optional<setup::CategoryRecord> categoryForm();
    QGroupBox* buildCategoryHalf();
    QGroupBox* buildItemHalf();
    bool checkSuperUser();
    void showCategoryItems(const QString& categoryCode);

    enum class ResetKind { Full, AfterAdd };
    void resetItemEditor(ResetKind kind = ResetKind::Full);
    void toggleGroup(int index);
    bool itemRequiredFieldsFilled() const;
    // The rules as typed; nothing (and the message shown) when one is wrong.
    std::optional<setup::ModelItemRecord> itemFromEditor();
    QStringList itemListRow(int position, const QString& categoryCode, const QString& itemCode) const;
    void showBalloonTip(QWidget* box, const QString& tip);

    ItemEditorState editorState_;

    // Category half.
    ui::ReportList* categoryList_ = nullptr;
    ui::GbkLineEdit* codeBox_ = nullptr;
    ui::GbkLineEdit* nameBox_ = nullptr;
    QCheckBox* enabledBox_ = nullptr;
    QCheckBox* membershipBox_ = nullptr;
    QLineEdit* maxItemsBox_ = nullptr;
    QDateEdit* opensAtBox_ = nullptr;
    QDateEdit* closesAtBox_ = nullptr;
    ui::ReportList* venueList_ = nullptr;

    // Item half.
    QLineEdit* categoryCodeBox_ = nullptr;
    QLineEdit* categoryNameBox_ = nullptr;
    ui::ReportList* itemList_ = nullptr;
    ui::GbkLineEdit* itemCodeBox_ = nullptr;
    ui::GbkLineEdit* itemNameBox_ = nullptr;
    QCheckBox* frequencyBox_ = nullptr;
    QCheckBox* frequencyRequiredBox_ = nullptr;
    ui::GbkLineEdit* frequencyPromptBox_ = nullptr;
    QCheckBox* teammatesBox_ = nullptr;
    QCheckBox* teammatesRequiredBox_ = nullptr;
    ui::GbkLineEdit* teammatesPromptBox_ = nullptr;
    std::array<QCheckBox*, 9> groupBoxes_{};
    QLineEdit* scoreCountBox_ = nullptr;
    QLineEdit* roundsBox_ = nullptr;
    QComboBox* entryModeCombo_ = nullptr;
    ui::GbkLineEdit* titlesBox_ = nullptr;
    ui::GbkLineEdit* formulaBox_ = nullptr;
    ui::GbkLineEdit* rankingOrderBox_ = nullptr;
    QComboBox* rankScopeCombo_ = nullptr;
    QComboBox* rankPartitionCombo_ = nullptr;
    std::array<QLineEdit*, 3> ratioBoxes_{};
    QCheckBox* teamEventBox_ = nullptr;
    QLineEdit* mixedTeamBox_ = nullptr;
    QLineEdit* boysTeamBox_ = nullptr;
    QLineEdit* girlsTeamBox_ = nullptr;
    QCheckBox* countsTowardLimitBox_ = nullptr;
    QCheckBox* maskEntryNumberBox_ = nullptr;
    QPlainTextEdit* rulesBox_ = nullptr;
    QPushButton* addItemButton_ = nullptr;
};
