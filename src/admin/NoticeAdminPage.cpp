/*
 * The notice administration page: a list of notices, a box showing the selected one, and buttons
 * to publish, modify or delete. selectedNoticeNumber_ and shownNotice_ are set together on
 * selection and cleared together by forgetSelectionAndRefill. Publishing and modifying go through
 * NoticeEditDialog, whose signals refill the list. Deleting sends shownNotice_ so the store can
 * refuse when the notice changed meanwhile.
 */
#include "admin/NoticeAdminPage.h"

#include "admin/CheckedWrite.h"
#include "admin/NoticeEditDialog.h"
#include "admin/NoticeLayout.h"
#include "admin/NoticeStore.h"
#include "admin/NoticeTextBox.h"
#include "app/Access.h"
#include "app/Session.h"
#include "db/Codes.h"
#include "ui/ChoiceReads.h"
#include "ui/Dialogs.h"
#include "ui/ReadDialog.h"

#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

namespace admin {

NoticeAdminPage::NoticeAdminPage(QWidget* parent) : QWidget(parent)
{
    (new QLabel(QStringLiteral("通知:"), this))->setGeometry(8, 29, 176, 20);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("通知管理_列表框2"));
    list_->setGeometry(8, 51, 176, 549);
    (new QLabel(QStringLiteral("正文:"), this))->setGeometry(192, 29, 176, 20);
    // What is typed here is not saved: the dialog edits notices.
    textBox_ = notices::makeNoticeTextBox(this, QStringLiteral("编辑框2"), false);
    textBox_->setGeometry(192, 51, 824, 549);

    // Each line gives a button whose text is also its object name, its slot and its x position.
    struct ButtonLine {
        const char16_t* name;
        void (NoticeAdminPage::*handler)();
        int x;
    };
    for (const ButtonLine& line : {ButtonLine{u"发布新通知", &NoticeAdminPage::onNewNoticeClicked, 692},
                                   ButtonLine{u"修改通知", &NoticeAdminPage::onModifyNoticeClicked, 800},
                                   ButtonLine{u"删除通知", &NoticeAdminPage::onDeleteNoticeClicked, 908}}) {
        const QString name = QString::fromUtf16(line.name);
        auto* button = new QPushButton(name, this);
        button->setObjectName(name);
        button->setGeometry(line.x, 610, 100, 30);
        connect(button, &QPushButton::clicked, this, line.handler);
    }
    // Selection changes reach onNoticeAdminListSelected through ui::connectReads on the login
    // connection.
    ui::connectReads(list_, this, &NoticeAdminPage::onNoticeAdminListSelected, app::loginConnection);
}

void NoticeAdminPage::load() { fillNoticeAdminList(); }

void NoticeAdminPage::fillNoticeAdminList()
{
    notices::fillNoticeList(list_);
}

void NoticeAdminPage::onNoticeAdminListSelected()
{
    const QList<QListWidgetItem*> selected = list_->selectedItems();
    if (selected.isEmpty())
        return;
    textBox_->clear();
    // The number comes from the entry text; shownNotice_ stays empty when the notice cannot be
    // read, which blocks a later deletion.
    selectedNoticeNumber_ = notices::numberOfListEntry(selected.first()->text());
    shownNotice_ = notices::showNoticeOfEntry(textBox_, selected.first()->text());
}

void NoticeAdminPage::onNewNoticeClicked() { openEditDialog(NoticeEditDialog::Publish); }

void NoticeAdminPage::onModifyNoticeClicked()
{
    if (selectedNoticeNumber_.isEmpty()) {
        ui::showMessage(this, QStringLiteral("请选择需要修改的通知！"));
        return;
    }
    openEditDialog(NoticeEditDialog::Modify);
}

void NoticeAdminPage::openEditDialog(int mode)
{
    // A notice that cannot be read is not offered for change.
    const auto dialog =
        mode == NoticeEditDialog::Modify
            ? ui::dialogAfterReads<NoticeEditDialog>(this, app::loginConnection(), mode, selectedNoticeNumber_, this)
            : std::make_unique<NoticeEditDialog>(mode, selectedNoticeNumber_, this);
    if (!dialog)
        return;
    // A publish only refills the list; a modify refused because the notice changed also drops the
    // selection.
    connect(dialog.get(), &NoticeEditDialog::noticePublished, this, &NoticeAdminPage::fillNoticeAdminList);
    connect(dialog.get(), &NoticeEditDialog::noticeFoundChanged, this, &NoticeAdminPage::forgetSelectionAndRefill);
    // Kept before exec because noticeFoundChanged may clear selectedNoticeNumber_ while the dialog
    // is open; the test below then leaves the box alone.
    const QString number = selectedNoticeNumber_;
    dialog->exec();
    // The box shows the notice as this user changed it, so that a deletion
    // compares it with what it is.
    if (mode == NoticeEditDialog::Modify && dialog->storedNotice() && selectedNoticeNumber_ == number) {
        shownNotice_ = dialog->storedNotice();
        notices::showNoticeText(textBox_, notices::layOutForPage(*shownNotice_, textBox_->width()));
    }
}

void NoticeAdminPage::onDeleteNoticeClicked()
{
    // The entry of the selected notice names it in the question.
    QString entryText;
    // An entry is looked up by number, so after a refill that lost the notice entryText stays
    // empty and counts as no selection.
    for (int i = 0; i < list_->count(); ++i)
        if (notices::numberOfListEntry(list_->item(i)->text()) == selectedNoticeNumber_)
            entryText = list_->item(i)->text();
    if (selectedNoticeNumber_.isEmpty() || entryText.isEmpty()) {
        ui::showMessage(this, QStringLiteral("请选择需要删除的通知！"));
        return;
    }
    // The role check comes before the read check, so a user who is not a super user gets that
    // refusal first.
    if (!app::roles::requireSuperUser(this))
        return;
    // Only the notice the box shows is deleted: its number may have gone to
    // another notice since it was read.
    if (!shownNotice_) {
        ui::showMessage(this, ui::kFormNotRead, ui::MessageKind::Warning);
        return;
    }
    if (!ui::confirm(this, QStringLiteral("是否要删除‘") + entryText + QStringLiteral("’吗？")))
        return;
    const CheckedWrite deleted =
        notices::deleteNotice(app::loginConnection(), selectedNoticeNumber_.toInt(), *shownNotice_);
    // Any other failure keeps the selection so the user can try again; only a Changed outcome
    // drops it.
    if (!reportCheckedWrite(this, deleted, QStringLiteral("操作失败！"))) {
        if (deleted.outcome == CheckedOutcome::Changed)
            forgetSelectionAndRefill();
        return;
    }
    forgetSelectionAndRefill();
}

void NoticeAdminPage::forgetSelectionAndRefill()
{
    selectedNoticeNumber_.clear();
    shownNotice_.reset();
    fillNoticeAdminList();
    textBox_->clear();
}

}  // namespace admin
