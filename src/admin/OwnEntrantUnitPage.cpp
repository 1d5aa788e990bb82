/*
 * A read-only page that lists the categories in which the logged-in account has a form, joining
 * its zvk_bmxxb rows to the enabled zvk_mxlb categories. Choosing a category clears the venue
 * boxes, fills them from readEntrantVenue, and redraws the summary grid from readOwnSummary.
 * loadOwnEntrantUnitPage empties the page and refills the list, with signals muted so the
 * selection handler does not run while the rows change.
 */
#include "admin/OwnEntrantUnitPage.h"

#include "admin/OwnUnitForm.h"
#include "admin/OwnUnitStore.h"
#include "admin/OwnUnitSummaryGrid.h"
#include "app/Session.h"
#include "ui/CellGrid.h"
#include "ui/ChoiceReads.h"
#include "ui/Named.h"
#include "ui/ReportList.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace admin {

namespace {
// Every single-line box on this page is made here, so none of them can be edited.
QLineEdit* shownBox(const char* name)
{
    auto* box = ui::named(new QLineEdit, name);
    box->setReadOnly(true);
    return box;
}
}  // namespace

OwnEntrantUnitPage::OwnEntrantUnitPage(QWidget* parent) : QWidget(parent) { buildControls(); }

void OwnEntrantUnitPage::buildControls()
{
    nameBox_ = shownBox("单位名称_编辑框3");
    addressBox_ = shownBox("单位地址_编辑框2");
    unitHeadBox_ = shownBox("学校负责_编辑框2");
    unitPhoneBox_ = shownBox("学校电话_编辑框2");
    competitionHeadBox_ = shownBox("竞赛负责_编辑框2");
    competitionPhoneBox_ = shownBox("竞赛电话_编辑框2");
    // The two multi-line boxes are set read-only on their own and kept to 44 pixels in height.
    profileBox_ = ui::named(new QPlainTextEdit, "学校简介_编辑框2");
    profileBox_->setReadOnly(true);
    profileBox_->setFixedHeight(44);
    regionBox_ = shownBox("所在区域_编辑框1");
    announcementBox_ = ui::named(new QPlainTextEdit, "竞赛公告_编辑框1");
    announcementBox_->setReadOnly(true);
    announcementBox_->setFixedHeight(44);
    competitionDate_ = ownunit::datePicker("竞赛时间_日期框2");
    competitionDate_->setReadOnly(true);
    deadlineDate_ = ownunit::datePicker("竞赛截止_日期框1");
    deadlineDate_->setReadOnly(true);
    categoryList_ = ui::named(new ui::ReportList, "个人信息_模型类别_超级列表框1");
    categoryList_->setColumns({{QStringLiteral("类别代码"), 68}, {QStringLiteral("模型类别名称"), 200}});
    categoryList_->setFixedWidth(290);
    summaryGrid_ = ui::named(new ui::CellGrid, "高级表格7");
    // The summary grid shows values only; no cell can be edited.
    summaryGrid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    summaryGrid_->setMinimumHeight(90);

    // Uses the same form builder as the host-unit page, which labels this row 单位负责人 instead.
    QGridLayout* form = ownunit::venueForm({nameBox_, regionBox_, addressBox_, unitHeadBox_, unitPhoneBox_,
                                            competitionHeadBox_, competitionPhoneBox_, competitionDate_, profileBox_,
                                            deadlineDate_, announcementBox_},
                                           QStringLiteral("学校负责人："));
    auto* top = new QHBoxLayout;
    top->addWidget(categoryList_);
    top->addLayout(form, 1);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 6, 6, 6);
    column->setSpacing(3);
    column->addLayout(top);
    column->addWidget(new QLabel(QStringLiteral("参赛学校信息：")));
    column->addWidget(summaryGrid_, 1);

    // Selecting a category runs the handler, wired through connectReads with the login connection
    // getter.
    ui::connectReads(categoryList_, this, &OwnEntrantUnitPage::onOwnEntrantUnitCategorySelected, app::loginConnection);
    setupOwnEntrantUnitSummaryGrid();
}

void OwnEntrantUnitPage::clearVenue()
{
    for (QLineEdit* box : {nameBox_, addressBox_, unitHeadBox_, unitPhoneBox_, competitionHeadBox_,
                           competitionPhoneBox_, regionBox_})
        box->clear();
    profileBox_->clear();
    announcementBox_->clear();
    competitionDate_->setDate(ownunit::kClearedDate);
    deadlineDate_->setDate(ownunit::kClearedDate);
}

void OwnEntrantUnitPage::setupOwnEntrantUnitSummaryGrid() { ownunit::setupSummaryGrid(summaryGrid_); }

void OwnEntrantUnitPage::loadOwnEntrantUnitPage()
{
    {
        // This blocker lives only in its own scope, so removing rows does not run the selection
        // handler on a list that is being emptied.
        const QSignalBlocker quiet(categoryList_);
        categoryList_->removeAllRows();
    }
    clearVenue();
    // The grid drops back to one row until a category is chosen.
    summaryGrid_->setGridRows(1);
    // Only enabled categories (sfqy='Y') are listed, ordered by code, with the account name bound
    // as a parameter.
    db::ResultSet r = db::runQuery(app::loginConnection(),
                                   QStringLiteral("select m.lbdm, m.lbmc from zvk_bmxxb b join zvk_mxlb m on m.lbdm=b.mxlb "
                                                  "where b.yhm=? and m.sfqy='Y' order by m.lbdm"),
                                   {app::loginState().currentUserName});
    // The second blocker mutes the refill in the same way the first muted the removal.
    const QSignalBlocker quiet(categoryList_);
    for (r.seekRow(0); !r.atEnd(); r.nextRow())
        categoryList_->addRow({r.readText(QStringLiteral("lbdm")), r.readText(QStringLiteral("lbmc"))});
}

void OwnEntrantUnitPage::onOwnEntrantUnitCategorySelected()
{
    const int row = categoryList_->selectedRow();
    // With no selection, the boxes keep whatever they show.
    if (row < 0)
        return;
    const QString category = categoryList_->text(row, 0);
    const QString account = app::loginState().currentUserName;
    // A venue that is not found shows empty boxes and the empty date, never
    // the previous category's venue.
    clearVenue();
    if (const std::optional<ownunit::EntrantVenue> v = ownunit::readEntrantVenue(app::loginConnection(), account, category)) {
        nameBox_->setText(v->name);
        addressBox_->setText(v->address);
        unitHeadBox_->setText(v->unitHead);
        unitPhoneBox_->setText(v->unitPhone);
        competitionHeadBox_->setText(v->competitionHead);
        competitionPhoneBox_->setText(v->competitionPhone);
        profileBox_->setPlainText(v->profile);
        regionBox_->setText(v->region);
        announcementBox_->setPlainText(v->announcement);
        // An invalid date leaves the cleared date that clearVenue set.
        if (v->competitionAt.isValid())
            competitionDate_->setDate(v->competitionAt.date());
        if (v->deadlineAt.isValid())
            deadlineDate_->setDate(v->deadlineAt.date());
    }
    // The grid is set up again before it is filled, whether or not a venue was found.
    setupOwnEntrantUnitSummaryGrid();
    ownunit::fillSummaryGrid(summaryGrid_, ownunit::readOwnSummary(app::loginConnection(), account, category));
}

}  // namespace admin
