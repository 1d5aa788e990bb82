#pragma once
#include <QDialog>
#include <optional>

#include "members/FeeSettingsStore.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace members {

// "会员收费标准": adds a fee standard (mode 1) or modifies the one named by
// its former nature and type (mode 2). After a successful 确定 the stored
// standard is standard().
class FeeStandardDialog : public QDialog {
    Q_OBJECT
public:
    FeeStandardDialog(int mode, const QString& oldNature, const QString& oldType, QWidget* parent = nullptr);

    const FeeStandard& standard() const { return result_; }

    // Modify: whether the standard was read, and if not, whether its row
    // was gone (another user changed or deleted it) or the read failed (why).
    bool loaded() const { return seen_.has_value(); }
    bool rowMissing() const { return rowMissing_; }
    const db::DbError& readError() const { return readError_; }
    // The save found the row changed by another user: nothing was written
    // and the dialog closed; the page reads its list again.
    bool changedByAnotherUser() const { return changed_; }

private:
    void onFeeStandardDialogCreated();
    void onFeeStandardMemberKindSelected(int index);
    void onFeeStandardOkClicked();

    int mode_;
    QString oldNature_, oldType_;
    std::optional<FeeStandard> seen_;  // modify: the row as read
    bool rowMissing_ = false;
    db::DbError readError_;
    bool changed_ = false;
    FeeStandard result_;
    QComboBox* natureBox_ = nullptr;
    QComboBox* typeBox_ = nullptr;
    QLineEdit* feeBox_ = nullptr;
    QLineEdit* agesBox_ = nullptr;
    QPushButton* okButton_ = nullptr;
};

}  // namespace members
