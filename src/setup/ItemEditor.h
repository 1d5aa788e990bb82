#pragma once
#include <QString>
#include <QStringList>
#include <QWidget>
#include <array>
#include <optional>

#include "setup/ItemStore.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
namespace ui {
class GbkLineEdit;
}  // namespace ui

namespace setup {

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

// The editor of one item of the item management page: every rule of the
// item in boxes, check boxes and combo boxes, the balloon tips of the rule
// boxes, and the add, modify and delete buttons, whose clicks the item list
// handles.
class ItemEditor : public QWidget {
    Q_OBJECT
public:
    explicit ItemEditor(QWidget* parent = nullptr);

    const ItemEditorState& state() const { return state_; }

    enum class ResetKind { Full, AfterAdd };
    // Back to an empty new item; after an add the next item of a series
    // keeps its rounds, modes and team sizes.
    void reset(ResetKind kind = ResetKind::Full);
    // The loaded-item mode: add disabled, no entry chosen in the combo boxes.
    void beginLoading();
    void showItem(const setup::ModelItemRecord& item);

    bool requiredFieldsFilled() const;
    // A team event with an empty team size box.
    bool teamSizeMissing() const;
    // The rules as typed, for the given category; nothing (and the message
    // shown) when one is wrong.
    std::optional<setup::ModelItemRecord> itemFromEditor(const QString& categoryCode, const QString& categoryName);
    // An item-list row as the editor shows the item now.
    QStringList itemListRow(int position, const QString& categoryCode, const QString& itemCode) const;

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

signals:
    void addClicked();
    void modifyClicked();
    void deleteClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void toggleGroup(int index);
    void showBalloonTip(QWidget* box, const QString& tip);

    ItemEditorState state_;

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

}  // namespace setup
