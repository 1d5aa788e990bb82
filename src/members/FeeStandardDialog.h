#pragma once
#include <QDialog>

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

private:
    void onFeeStandardDialogCreated();
    void onFeeStandardMemberKindSelected(int index);
    void onFeeStandardOkClicked();

    int mode_;
    QString oldNature_, oldType_;
    FeeStandard result_;
    QComboBox* natureBox_ = nullptr;
    QComboBox* typeBox_ = nullptr;
    QLineEdit* feeBox_ = nullptr;
    QLineEdit* agesBox_ = nullptr;
    QPushButton* okButton_ = nullptr;
};

}  // namespace members
