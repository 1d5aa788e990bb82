/*
 * One dialog for both publishing and modifying, fixed by the mode given at construction. In Modify
 * mode showStoredNotice reads the notice into read_, which is the base the store compares on
 * saving. A save that succeeds also puts the notice into stored_ for the page to show afterwards.
 * The dialog signals noticePublished after a publish and noticeFoundChanged when a modify was
 * refused because the notice changed.
 */
#include "admin/NoticeEditDialog.h"

#include "admin/CheckedWrite.h"
#include "admin/NoticeStore.h"
#include "app/Access.h"
#include "app/Session.h"
#include "db/Codes.h"
#include "db/DateText.h"
#include "ui/Dialogs.h"
#include "ui/GbkLineEdit.h"
#include "ui/ReadFailure.h"

#include <QDate>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace admin {

namespace {
const QString kOperationFailed = QStringLiteral("操作失败！");
}

NoticeEditDialog::NoticeEditDialog(int mode, const QString& noticeNumber, QWidget* parent)
    : QDialog(parent), mode_(mode), noticeNumber_(noticeNumber)
{
    setObjectName(QStringLiteral("NoticeEditDialog"));
    setFixedSize(624, 429);
    (new QLabel(QStringLiteral("标题"), this))->setGeometry(20, 20, 40, 24);
    // The limits keep every text within its column.
    titleBox_ = new ui::GbkLineEdit(255, this);
    titleBox_->setObjectName(QStringLiteral("编辑框1"));
    titleBox_->setGeometry(64, 20, 544, 24);
    (new QLabel(QStringLiteral("正文"), this))->setGeometry(20, 56, 40, 24);
    bodyBox_ = new QPlainTextEdit(this);
    bodyBox_->setObjectName(QStringLiteral("编辑框2"));
    bodyBox_->setGeometry(64, 56, 544, 264);
    (new QLabel(QStringLiteral("日期"), this))->setGeometry(20, 332, 40, 24);
    closingBox_ = new ui::GbkLineEdit(100, this);
    closingBox_->setObjectName(QStringLiteral("编辑框3"));
    closingBox_->setGeometry(64, 332, 220, 24);

    submitButton_ = new QPushButton(this);
    submitButton_->setObjectName(QStringLiteral("按钮1"));
    submitButton_->setGeometry(318, 376, 90, 30);
    auto* clearButton = new QPushButton(QStringLiteral("清空"), this);
    clearButton->setObjectName(QStringLiteral("按钮2"));
    clearButton->setGeometry(418, 376, 90, 30);
    auto* cancelButton = new QPushButton(QStringLiteral("取消"), this);
    cancelButton->setObjectName(QStringLiteral("按钮3"));
    cancelButton->setGeometry(518, 376, 90, 30);
    for (QPushButton* b : {submitButton_, clearButton, cancelButton})
        b->setAutoDefault(false);

    connect(submitButton_, &QPushButton::clicked, this, &NoticeEditDialog::onNoticeEditSubmitClicked);
    connect(clearButton, &QPushButton::clicked, this, &NoticeEditDialog::onNoticeEditClearClicked);
    connect(cancelButton, &QPushButton::clicked, this, &NoticeEditDialog::onNoticeEditCancelClicked);
    // Runs from the constructor, so in Modify mode the notice is read before the dialog is shown.
    onNoticeEditDialogCreated();
}

void NoticeEditDialog::onNoticeEditDialogCreated()
{
    if (mode_ == Publish) {
        setWindowTitle(QStringLiteral("发布新通知"));
        submitButton_->setText(QStringLiteral("发布"));
        // A new notice's closing line defaults to today's date.
        closingBox_->setText(db::dateText(QDate::currentDate()));
        return;
    }
    setWindowTitle(QStringLiteral("修改通知"));
    submitButton_->setText(QStringLiteral("修改"));
    showStoredNotice();
}

bool NoticeEditDialog::showStoredNotice()
{
    // Reset first, so a failed read leaves no earlier notice as the base and a save is refused.
    read_.reset();
    bool isNumber = false;
    const int number = noticeNumber_.toInt(&isNumber);
    // A number that is not numeric, such as an empty one, reads nothing.
    if (!isNumber)
        return false;
    read_ = notices::readNotice(app::loginConnection(), number);
    if (!read_)
        return false;
    titleBox_->setText(read_->title);
    bodyBox_->setPlainText(read_->body);
    closingBox_->setText(read_->closingLine);
    return true;
}

void NoticeEditDialog::onNoticeEditSubmitClicked()
{
    const notices::NoticeText notice{titleBox_->text(), bodyBox_->toPlainText(), closingBox_->text()};
    // All three boxes must be filled, in both modes.
    if (notice.title.isEmpty() || notice.body.isEmpty() || notice.closingLine.isEmpty()) {
        ui::showMessage(this, QStringLiteral("请将各项填写完整！"));
        return;
    }
    if (!app::roles::requireSuperUser(this))
        return;
    // The dialog stays open after publishing; each further click calls publishNotice again.
    if (mode_ == Publish) {
        const db::SqlStatus st = notices::publishNotice(app::loginConnection(), notice);
        if (!st.ok) {
            ui::showWriteFailure(this, st.error, QStringLiteral("发布失败！"));
            return;
        }
        ui::showMessage(this, QStringLiteral("发布成功！"));
        emit noticePublished();
        return;
    }
    // Boxes no read filled would overwrite the notice with what they hold.
    if (!read_) {
        ui::showMessage(this, ui::kFormNotRead, ui::MessageKind::Warning);
        return;
    }
    // The store compares read_ with the current row before it writes notice.
    const CheckedWrite saved = notices::modifyNotice(app::loginConnection(), noticeNumber_.toInt(), *read_, notice);
    if (!reportCheckedWrite(this, saved, kOperationFailed)) {
        if (saved.outcome == CheckedOutcome::Changed) {
            // Dropped so that the page does not show a notice this user did not save.
            stored_.reset();
            // The boxes show the notice as it is now, when it is still there.
            ui::runReads(this, app::loginConnection(), [this] { showStoredNotice(); });
            emit noticeFoundChanged();
        }
        return;
    }
    // The next save compares against what was just written, and the page can show it through
    // stored_.
    read_ = notice;
    stored_ = notice;
    ui::showMessage(this, QStringLiteral("修改通知成功!"));
}

void NoticeEditDialog::onNoticeEditClearClicked()
{
    // Only the boxes are cleared; read_ stays, so a modify is still checked against the notice as
    // read.
    titleBox_->clear();
    bodyBox_->clear();
    closingBox_->clear();
}

void NoticeEditDialog::onNoticeEditCancelClicked() { reject(); }

}  // namespace admin
