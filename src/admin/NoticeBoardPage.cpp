/*
 * The read-only notice page: the shared notices helper fills the list, and each selection shows
 * that notice's text in the box. No selection or notice state is kept between selections.
 */
#include "admin/NoticeBoardPage.h"

#include "admin/NoticeLayout.h"
#include "admin/NoticeStore.h"
#include "admin/NoticeTextBox.h"
#include "app/Session.h"
#include "ui/ChoiceReads.h"

#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>

namespace admin {

NoticeBoardPage::NoticeBoardPage(QWidget* parent) : QWidget(parent)
{
    (new QLabel(QStringLiteral("通知"), this))->setGeometry(8, 28, 160, 20);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("通知_列表框1"));
    list_->setGeometry(8, 50, 160, 598);
    (new QLabel(QStringLiteral("正文"), this))->setGeometry(176, 26, 160, 20);
    textBox_ = notices::makeNoticeTextBox(this, QStringLiteral("通知_编辑框1"), true);
    textBox_->setGeometry(176, 48, 840, 599);
    ui::connectReads(list_, this, &NoticeBoardPage::onNoticeBoardListSelected, app::loginConnection);
}

void NoticeBoardPage::load() { fillNoticeBoardList(); }

void NoticeBoardPage::fillNoticeBoardList()
{
    notices::fillNoticeList(list_);
}

void NoticeBoardPage::onNoticeBoardListSelected()
{
    const QList<QListWidgetItem*> selected = list_->selectedItems();
    if (selected.isEmpty())
        return;
    textBox_->clear();
    // The returned notice is not kept; this page only displays it.
    notices::showNoticeOfEntry(textBox_, selected.first()->text());
}

void NoticeBoardPage::selectFirstNotice()
{
    // An empty list leaves nothing selected and the box as it was.
    if (list_->count() > 0)
        list_->setCurrentRow(0);
}

}  // namespace admin
