/*
 * Builds a fixed-size application dialog from two tables: ten single-line boxes, each with a
 * label, a byte limit and a hint, and four buttons tied to the handlers below. Submit copies every
 * box into an ApplicationForm and passes it to submitApplication, together with the login
 * connection and the server time held by the login state, then reacts to the result. Reset clears
 * the boxes through lineBoxes_. Status opens the audit list once its reads are done, and cancel
 * rejects the dialog.
 */
#include "admin/AccountApplicationDialog.h"

#include "admin/AccountApplication.h"
#include "admin/AuditStatusWindow.h"
#include "app/Session.h"
#include "ui/Dialogs.h"
#include "ui/GbkLineEdit.h"
#include "ui/ReadDialog.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace admin {

namespace {
// Each box line sits kLineStep pixels below the one before, so ten lines starting at y 20 leave y
// at 20 + 10*31 = 330 for the remark box.
constexpr int kLabelX = 40, kBoxX = 130, kHintX = 340, kTop = 20, kLineStep = 31, kLineHeight = 24;
}

AccountApplicationDialog::AccountApplicationDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AccountApplicationDialog"));
    setWindowTitle(QStringLiteral("用户申请"));
    setFixedSize(568, 485);

    // One row of the box table. box points at the member that receives the new widget, so the loop
    // both lays out the ten boxes and assigns them to their members.
    struct BoxLine {
        const char16_t* label;
        const char16_t* name;
        int maxBytes;
        const char16_t* hint;
        ui::GbkLineEdit** box;
        bool masked;
    };
    const BoxLine lines[] = {
        {u"用户名：", u"用户名_编辑框1", 30, u"* 任意字符，不得超过30位", &userNameBox_, false},
        {u"密  码：", u"密码_编辑框2", 20, u"* 不得超过20位", &passwordBox_, true},
        {u"确认密码：", u"确认密码_编辑框3", 20, u"* 同上", &confirmationBox_, true},
        {u"姓  名：", u"姓名_编辑框4", 10, u"*", &nameBox_, false},
        {u"联系电话：", u"联系电话_编辑框8", 12, u"*", &telephoneBox_, false},
        {u"工作单位：", u"工作单位_编辑框5", 30, u"*", &unitBox_, false},
        {u"单位地址：", u"单位地址_编辑框6", 40, u"*", &unitAddressBox_, false},
        {u"单位电话：", u"单位电话_编辑框7", 12, u"*", &unitTelephoneBox_, false},
        {u"电子邮件：", u"电子邮件_编辑框9", 30, u"*", &emailBox_, false},
        {u"QQ号码：", u"QQ号码_编辑框10", 12, u"*", &qqBox_, false},
    };
    int y = kTop;
    for (const BoxLine& line : lines) {
        (new QLabel(QString::fromUtf16(line.label), this))->setGeometry(kLabelX, y, 86, kLineHeight);
        auto* box = new ui::GbkLineEdit(line.maxBytes, this);
        box->setObjectName(QString::fromUtf16(line.name));
        box->setGeometry(kBoxX, y, 200, kLineHeight);
        if (line.masked)
            box->setEchoMode(QLineEdit::Password);
        (new QLabel(QString::fromUtf16(line.hint), this))->setGeometry(kHintX, y, 200, kLineHeight);
        *line.box = box;
        // lineBoxes_ keeps the ten boxes in table order so reset can clear them without naming
        // each one; the remark box is not in it and is cleared on its own.
        lineBoxes_ << box;
        y += kLineStep;
    }
    (new QLabel(QStringLiteral("备注信息："), this))->setGeometry(kLabelX, y, 86, kLineHeight);
    remarkBox_ = new QPlainTextEdit(this);
    remarkBox_->setObjectName(QStringLiteral("备注_编辑框11"));
    remarkBox_->setGeometry(kBoxX, y, 380, 60);
    // The remark box is 60 pixels tall and the next line starts 68 below it, so the note goes at
    // 330 + 68 = 398 and the buttons at 398 + 36 = 434, inside the 485-pixel height.
    y += 68;

    auto* note = new QLabel(QStringLiteral("注意：带*项目为必填项。以上项目必须真实填写，否则无法通过审额！"), this);
    note->setGeometry(kLabelX, y, 500, kLineHeight);
    y += 36;

    struct ButtonLine {
        const char16_t* name;
        const char16_t* text;
        void (AccountApplicationDialog::*handler)();
    };
    const ButtonLine buttons[] = {
        {u"超级按钮1", u"申请", &AccountApplicationDialog::onAccountApplicationSubmitClicked},
        {u"超级按钮2", u"重写", &AccountApplicationDialog::onAccountApplicationResetClicked},
        {u"超级按钮4", u"审核情况", &AccountApplicationDialog::onAccountApplicationStatusClicked},
        {u"超级按钮3", u"取消", &AccountApplicationDialog::onAccountApplicationCancelClicked},
    };
    // Buttons start at x 84 and step 104 (90 wide plus a 14-pixel gap), so the last one ends at 84
    // + 3*104 + 90 = 486.
    int x = 84;
    for (const ButtonLine& line : buttons) {
        auto* button = new QPushButton(QString::fromUtf16(line.text), this);
        button->setObjectName(QString::fromUtf16(line.name));
        button->setGeometry(x, y, 90, 30);
        // With auto-default off, pressing Enter in a box does not press any of these buttons as
        // the dialog's default button.
        button->setAutoDefault(false);
        // The member pointer comes from the table; the handlers are plain public methods, which
        // the function-pointer form of connect accepts.
        connect(button, &QPushButton::clicked, this, line.handler);
        x += 104;
    }
}

void AccountApplicationDialog::onAccountApplicationSubmitClicked()
{
    application::ApplicationForm form;
    form.userName = userNameBox_->text();
    form.password = passwordBox_->text();
    form.confirmation = confirmationBox_->text();
    form.name = nameBox_->text();
    form.telephone = telephoneBox_->text();
    form.unit = unitBox_->text();
    form.unitAddress = unitAddressBox_->text();
    form.unitTelephone = unitTelephoneBox_->text();
    form.email = emailBox_->text();
    form.qq = qqBox_->text();
    form.remark = remarkBox_->toPlainText();

    // The application is dated with the time stored in the login state, not with the local clock.
    const application::SubmitOutcome outcome =
        application::submitApplication(app::loginConnection(), form, app::loginState().serverNow);
    switch (outcome.result) {
    // On a mismatch both password boxes are emptied so that both are typed again; the other boxes
    // keep their text.
    case application::Result::PasswordsDiffer:
        ui::showMessage(this, outcome.message);
        passwordBox_->clear();
        confirmationBox_->clear();
        return;
    case application::Result::Failed:
        // A refused insert shows the database error along with the message.
        ui::showWriteFailure(this, outcome.error, outcome.message);
        return;
    case application::Result::Submitted:
        ui::showMessage(this, outcome.message);
        // All boxes, both passwords included, are cleared before the dialog closes as accepted.
        onAccountApplicationResetClicked();
        accept();
        return;
    // Incomplete and NameTaken only show their message and leave every box as typed.
    default:
        ui::showMessage(this, outcome.message);
        return;
    }
}

void AccountApplicationDialog::onAccountApplicationResetClicked()
{
    for (ui::GbkLineEdit* box : lineBoxes_)
        box->clear();
    remarkBox_->clear();
}

void AccountApplicationDialog::onAccountApplicationStatusClicked()
{
    // The status window runs modally only when dialogAfterReads yields one; otherwise nothing
    // opens.
    if (const auto window = ui::dialogAfterReads<AuditStatusWindow>(this, app::loginConnection(), this))
        window->exec();
}

void AccountApplicationDialog::onAccountApplicationCancelClicked() { reject(); }

}  // namespace admin
