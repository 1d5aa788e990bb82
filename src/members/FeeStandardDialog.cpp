/*
 * A dialog that adds a fee standard or, in modify mode, reads the named standard when it is built,
 * fills its fields and keeps that row in seen_. On confirm it checks the input and the user's
 * rights, then either inserts or calls updateFeeStandard over seen_. After the dialog closes,
 * rowMissing_, readError_, changed_ and result_ tell the page what happened.
 */
#include "members/FeeStandardDialog.h"

#include "app/Access.h"
#include "app/Session.h"
#include "ui/Dialogs.h"
#include "ui/GbkLineEdit.h"
#include "ui/Named.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace members {

FeeStandardDialog::FeeStandardDialog(int mode, const QString& oldNature, const QString& oldType, QWidget* parent)
    : QDialog(parent), mode_(mode), oldNature_(oldNature), oldType_(oldType)
{
    setObjectName(QStringLiteral("FeeStandardDialog"));
    setWindowTitle(QStringLiteral("会员收费标准"));
    setFixedSize(295, 232);
    ui::placed(new QLabel(QStringLiteral("会员性质")), "标签1", this, 8, 16, 56, 24);
    natureBox_ = ui::placed(new QComboBox, "组合框1", this, 72, 16, 208, 20);
    natureBox_->addItems({QStringLiteral("个人会员"), QStringLiteral("单位会员")});
    // Index -1 leaves the box blank, so a nature must be chosen before confirming, and a type left
    // untouched saves as empty.
    natureBox_->setCurrentIndex(-1);
    ui::placed(new QLabel(QStringLiteral("会员类型")), "标签2", this, 8, 48, 56, 24);
    typeBox_ = ui::placed(new QComboBox, "组合框2", this, 72, 48, 208, 20);
    typeBox_->addItems({QStringLiteral("学生会员"), QStringLiteral("成人会员")});
    typeBox_->setCurrentIndex(-1);
    ui::placed(new QLabel(QStringLiteral("会费标准")), "标签3", this, 8, 75, 56, 24);
    feeBox_ = ui::placed(new QLineEdit, "编辑框1", this, 72, 78, 208, 20);
    feeBox_->setMaxLength(20);
    ui::placed(new QLabel(QStringLiteral("标准条件")), "标签4", this, 8, 107, 56, 24);
    agesBox_ = ui::placed(new ui::GbkLineEdit(255), "编辑框2", this, 72, 107, 208, 48);
    okButton_ = ui::placed(new QPushButton(QStringLiteral("确定")), "按钮1", this, 72, 168, 64, 24);
    auto* cancel = ui::placed(new QPushButton(QStringLiteral("取消")), "按钮2", this, 152, 168, 64, 24);

    // Choosing 单位会员 (index 1) disables the type box.
    connect(natureBox_, &QComboBox::currentIndexChanged, this, &FeeStandardDialog::onFeeStandardMemberKindSelected);
    connect(okButton_, &QPushButton::clicked, this, &FeeStandardDialog::onFeeStandardOkClicked);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    onFeeStandardDialogCreated();
}

void FeeStandardDialog::onFeeStandardDialogCreated()
{
    if (mode_ == 1) {
        okButton_->setText(QStringLiteral("增加"));
        return;
    }
    // A failed read leaves seen_ empty with the error in readError_, and the boxes stay blank.
    const std::optional<FeeStandardRead> read = readFeeStandard(app::loginConnection(), oldNature_, oldType_, &readError_);
    if (!read)
        return;
    if (!read->found) {
        rowMissing_ = true;
        return;
    }
    seen_ = read->standard;
    // Setting the nature index fires the slot connected above, so a stored 单位会员 also disables the
    // type box; a text not in the list gives index -1 and a blank box.
    natureBox_->setCurrentIndex(natureBox_->findText(seen_->nature));
    typeBox_->setCurrentIndex(typeBox_->findText(seen_->type));
    feeBox_->setText(amountText(seen_->fee));
    agesBox_->setText(seen_->ages);
    okButton_->setText(QStringLiteral("修改"));
}

void FeeStandardDialog::onFeeStandardMemberKindSelected(int index)
{
    typeBox_->setEnabled(index != 1);
}

void FeeStandardDialog::onFeeStandardOkClicked()
{
    // An empty nature or fee returns silently, before the role check runs.
    if (natureBox_->currentIndex() < 0 || feeBox_->text().isEmpty())
        return;
    if (!app::roles::requireSuperUser(this))
        return;
    // A modify writes only over a standard it read.
    if (mode_ != 1 && !seen_) {
        ui::showMessage(this, ui::kFormNotRead, ui::MessageKind::Warning);
        return;
    }
    // Parsed only after the checks above; an amount that parseAmount rejects writes nothing.
    const std::optional<Cents> fee = parseAmount(feeBox_->text());
    if (!fee) {
        ui::showMessage(this, QStringLiteral("金额输入有误！"));
        return;
    }
    FeeStandard s{natureBox_->currentText(), typeBox_->currentIndex() < 0 ? QString() : typeBox_->currentText(), *fee,
                  agesBox_->text()};
    if (mode_ == 1) {
        const db::SqlStatus st = insertFeeStandard(app::loginConnection(), s);
        if (!st.ok) {
            ui::showWriteFailure(this, st.error, ui::kOperationFailed);
            return;
        }
    } else {
        const SeenRowWrite st = updateFeeStandard(app::loginConnection(), *seen_, s);
        // Changed means nothing was written; the flag and reject let the page read its list again
        // instead of keeping stale rows.
        if (st.outcome == SeenRowOutcome::Changed) {
            ui::showMessage(this, ui::kChangedByAnotherUser, ui::MessageKind::Warning);
            changed_ = true;
            reject();
            return;
        }
        if (st.outcome != SeenRowOutcome::Done) {
            ui::showWriteFailure(this, st.error, ui::kOperationFailed);
            return;
        }
    }
    // result_ is set only after a successful write, so a cancelled or failed dialog leaves
    // standard() at its default.
    result_ = s;
    ui::showMessage(this, mode_ == 1 ? QStringLiteral("添加成功！") : QStringLiteral(" 修改成功！"));
    accept();
}

}  // namespace members
