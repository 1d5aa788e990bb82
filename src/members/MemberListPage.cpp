/*
 * Lists a unit's members, and for the chosen member their yearly fee accounts and payments, in
 * three grids. Choosing a unit in the left list sets memberUnitOwner_ and fills the member grid.
 * Choosing a member row fills the account grid, which in turn fills the payment grid. A unit
 * account is always held to its own login name as owner, whatever row it picks. The search text
 * lasts for one fill only. load() resets the grids and rereads the unit list. Delete, new and
 * import first pass requireMemberWriter; export writes the member grid's rows as shown.
 */
#include "members/MemberListPage.h"

#include "app/Session.h"
#include "db/Codes.h"
#include "exchange/SheetExport.h"
#include "members/AddMemberDialog.h"
#include "members/MemberAccess.h"
#include "members/MemberExchange.h"
#include "members/CompactGrid.h"
#include "ui/CellGrid.h"
#include "ui/ChoiceReads.h"
#include "ui/Dialogs.h"
#include "ui/Named.h"
#include "ui/ReadFailure.h"
#include "ui/ReportList.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace members {

namespace {
// Resets a grid to its title row and sets each column's title and width. The first frozen columns
// are frozen.
void layOut(ui::CellGrid* grid, const QList<std::pair<QString, int>>& columns, int frozen = 0)
{
    grid->setGridRows(1);
    grid->setGridColumns(columns.size());
    for (int c = 0; c < columns.size(); ++c)
        grid->setColumn(c, columns.at(c).first, columns.at(c).second);
    grid->setFixedColumns(columns.size());
    grid->setFrozenColumns(frozen);
}

// Data rows start at grid row 1. Column 0 gets the 1-based number and each row's texts fill
// columns 1 onward. For example, rows[0][0] lands in row 1, column 1.
void fillRows(ui::CellGrid* grid, const std::vector<QStringList>& rows)
{
    grid->setGridRows(static_cast<int>(rows.size()) + 1);
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        grid->setCellText(i + 1, 0, QString::number(i + 1));
        for (int c = 0; c < rows.at(i).size(); ++c)
            grid->setCellText(i + 1, c + 1, rows.at(i).at(c));
    }
}
}  // namespace

MemberListPage::MemberListPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("MemberListPage"));
    units_ = ui::placed(new ui::ReportList, "会员单位_超级列表框1", this, 8, 8, 200, 576);
    // The hidden second column holds the unit's account, which onMemberUnitSelected takes as the
    // owner.
    units_->setColumns({{QStringLiteral("单位"), 220}, {QStringLiteral("yhm"), 0}});
    units_->setColumnHidden(1, true);
    members_ = ui::placed(new ui::CellGrid, "会员表格_高级表格1", this, 212, 8, 788, 304);
    searchBox_ = ui::placed(new QLineEdit, "编辑框106", this, 212, 320, 124, 24);
    searchBox_->setMaxLength(50);
    auto* search = ui::placed(new QPushButton(QStringLiteral("搜索")), "搜索会员_按钮", this, 344, 320, 40, 24);
    auto* add = ui::placed(new QPushButton(QStringLiteral("新建会员")), "新建会员_按钮", this, 440, 320, 60, 24);
    auto* remove = ui::placed(new QPushButton(QStringLiteral("删除会员")), "删除会员_按钮", this, 504, 320, 60, 24);
    auto* import = ui::placed(new QPushButton(QStringLiteral("导入会员")), "导入会员_按钮", this, 568, 320, 60, 24);
    auto* exportButton = ui::placed(new QPushButton(QStringLiteral("导出会员")), "导出会员_按钮", this, 632, 320, 60, 24);
    // This button has no handler connected.
    ui::placed(new QPushButton(QStringLiteral("显示到选择区")), "标注会员_按钮1", this, 696, 320, 80, 24);
    ui::placed(new QLabel(QStringLiteral("缴费\n年度")), "透明标签121", this, 216, 366, 32, 80);
    accounts_ = ui::placed(new ui::CellGrid, "会员表格_高级表格2", this, 256, 355, 744, 96);
    // Two characters a line in the narrow caption.
    ui::placed(new QLabel(QStringLiteral("缴费明细")), "透明标签122", this, 216, 488, 32, 80)->setWordWrap(true);
    payments_ = ui::placed(new ui::CellGrid, "会员表格_高级表格3", this, 256, 461, 741, 120);
    for (ui::CellGrid* g : {members_, accounts_, payments_}) {
        g->setEditTriggers(QAbstractItemView::NoEditTriggers);
        g->setSelectionBehavior(QAbstractItemView::SelectRows);
        useCompactFont(g);
    }
    // Only the member grid is laid out here; the account and payment grids get their columns in
    // load().
    setupMemberGrid();

    ui::connectReads(units_, this, &MemberListPage::onMemberUnitSelected, app::loginConnection);
    ui::connectReads(search, this, &MemberListPage::onSearchMembersClicked, app::loginConnection);
    connect(members_, &QTableWidget::currentCellChanged, this, &MemberListPage::onMemberGridRowSelected);
    // Every account row belongs to the member whose accounts were read, so row 1's member number
    // column (2) serves for whichever row is chosen.
    connect(accounts_, &QTableWidget::currentCellChanged, this, [this] {
        if (accounts_->currentGridRow() >= 1)
            fillMemberPaymentGrid(accounts_->cellText(1, 2));
    });
    connect(remove, &QPushButton::clicked, this, &MemberListPage::onDeleteMemberClicked);
    connect(add, &QPushButton::clicked, this, &MemberListPage::onNewMemberClicked);
    connect(exportButton, &QPushButton::clicked, this, &MemberListPage::onExportMembersClicked);
    connect(import, &QPushButton::clicked, this, &MemberListPage::onImportMembersClicked);
}

bool MemberListPage::isUnitUser() const { return app::loginState().currentUserRole == db::UserRole::Unit; }

void MemberListPage::load()
{
    setupMemberGrid();
    accounts_->setGridRows(1);
    payments_->setGridRows(1);
    layOut(accounts_, {{QStringLiteral("序号"), 36},
                       {QStringLiteral("年度"), 40},
                       {QStringLiteral("会员号"), 140},
                       {QStringLiteral("姓名"), 58},
                       {QStringLiteral("缴费标准"), 56},
                       {QStringLiteral("缴费次数"), 56},
                       {QStringLiteral("已缴会费"), 56}});
    layOut(payments_, {{QStringLiteral("序号"), 36},
                       {QStringLiteral("年度"), 38},
                       {QStringLiteral("会员号"), 140},
                       {QStringLiteral("姓名"), 58},
                       {QStringLiteral("缴费类别"), 58},
                       {QStringLiteral("缴费项目"), 58},
                       {QStringLiteral("缴费金额"), 58},
                       {QStringLiteral("日期"), 130}});
    fillMemberUnitList();
}

void MemberListPage::fillMemberUnitList()
{
    // Signals are blocked while the rows are removed, so clearing does not run
    // onMemberUnitSelected.
    units_->blockSignals(true);
    units_->removeAllRows();
    units_->blockSignals(false);
    const bool unitUser = isUnitUser();
    // A unit account reads only its own unit. Other roles read every owning unit, after a "全部" row
    // whose hidden account is empty.
    memberUnitOwner_ = unitUser ? app::loginState().currentUserName : QString();
    if (!unitUser)
        units_->addRow({QStringLiteral("全部"), QString()});
    const auto owners = loadOwningUnits(app::loginConnection(), memberUnitOwner_);
    // On a failed read the list keeps only the "全部" row, or nothing for a unit account.
    if (!owners)
        return;
    for (const OwningUnit& u : *owners)
        units_->addRow({u.unitName, u.account});
}

void MemberListPage::onMemberUnitSelected(int row)
{
    if (row < 0)
        return;
    accounts_->setGridRows(1);
    payments_->setGridRows(1);
    // A unit user sees its own members only, whatever the list holds.
    memberUnitOwner_ = isUnitUser() ? app::loginState().currentUserName : units_->text(row, 1);
    // Choosing a unit drops any pending search, so the unit's whole member list is shown.
    memberSearchText_.clear();
    fillMemberGrid();
}

void MemberListPage::setupMemberGrid()
{
    // Twelve columns, of which the first five (number through sex) stay frozen when scrolling.
    layOut(members_, {{QStringLiteral("序号"), 45},
                      {QStringLiteral("会员号"), 135},
                      {QStringLiteral("会员性质"), 60},
                      {QStringLiteral("姓名"), 60},
                      {QStringLiteral("性别"), 40},
                      {QStringLiteral("籍贯"), 60},
                      {QStringLiteral("单位"), 120},
                      {QStringLiteral("联系电话"), 60},
                      {QStringLiteral("电子邮件"), 120},
                      {QStringLiteral("QQ"), 60},
                      {QStringLiteral("支付宝"), 120},
                      {QStringLiteral("最近参与日期"), 80}},
           5);
}

void MemberListPage::appendMemberRow(const MemberRecord& m)
{
    // appendRow's row index also serves as the displayed number, since row 0 is the title row.
    const int row = members_->appendRow();
    const QStringList texts = {QString::number(row), m.number, m.nature, m.name, m.sex, m.nativePlace, m.unit,
                               m.telephone, m.email, m.qq, m.alipay,
                               m.recordedAt.isValid() ? m.recordedAt.toString(QStringLiteral("yyyy-MM-dd")) : QString()};
    for (int c = 0; c < texts.size(); ++c)
        members_->setCellText(row, c, texts.at(c));
}

void MemberListPage::fillMemberGrid()
{
    setupMemberGrid();
    MemberFilter filter;
    filter.owner = isUnitUser() ? app::loginState().currentUserName : memberUnitOwner_;
    filter.search = memberSearchText_;
    // The search applies to this fill only; the next fill (for example, choosing the unit again)
    // lists everyone.
    memberSearchText_.clear();
    const auto rows = loadMembers(app::loginConnection(), filter);
    // setupMemberGrid already cut the grid back to its title row, so a failed read shows no
    // members.
    if (!rows)
        return;
    members_->setUpdatesEnabled(false);
    for (const MemberRecord& m : *rows)
        appendMemberRow(m);
    members_->setUpdatesEnabled(true);
}

void MemberListPage::onSearchMembersClicked()
{
    const QString text = searchBox_->text();
    // An empty search box does nothing; the grid keeps its current rows.
    if (text.isEmpty())
        return;
    memberSearchText_ = text;
    fillMemberGrid();
    searchBox_->clear();
}

void MemberListPage::onMemberGridRowSelected()
{
    const int row = members_->currentGridRow();
    if (row >= 1)
        fillMemberFeeAccountGrid(members_->cellText(row, MemberNumber));
}

void MemberListPage::fillMemberFeeAccountGrid(const QString& number)
{
    db::DbError error;
    const auto rows = loadFeeAccounts(app::loginConnection(), number, &error);
    if (!rows) {
        // The grids must not go on showing the member chosen before. The box
        // waits until the click that chose the row has been handled, so that
        // the grid shows that row as chosen.
        accounts_->setGridRows(1);
        payments_->setGridRows(1);
        const QString text = ui::writeFailureText(error, QStringLiteral("读取会员缴费信息失败！"));
        QTimer::singleShot(0, this, [this, text] { ui::showMessage(this, text, ui::MessageKind::Error); });
        return;
    }
    // Signals are blocked so the refill does not run the account row lambda; the payments are
    // filled explicitly below.
    accounts_->blockSignals(true);
    fillRows(accounts_, *rows);
    accounts_->blockSignals(false);
    // A member with no fee accounts also gets an empty payment grid.
    if (rows->empty())
        payments_->setGridRows(1);
    else
        fillMemberPaymentGrid(number);
}

void MemberListPage::fillMemberPaymentGrid(const QString& number)
{
    // Payments the server could not be asked for leave the grid as it was.
    ui::ReadCheck check(app::loginConnection());
    const auto rows = loadPayments(app::loginConnection(), number);
    if (check.failed(this))
        return;
    // The grid is cleared only once the read was asked for. A nullopt result then leaves it empty.
    payments_->setGridRows(1);
    if (rows)
        fillRows(payments_, *rows);
}

void MemberListPage::onDeleteMemberClicked()
{
    const int row = members_->currentGridRow();
    if (row < 1)
        return;
    if (!requireMemberWriter(this))
        return;
    const QString number = members_->cellText(row, MemberNumber);
    if (!ui::confirm(this, QStringLiteral("是否删除会员号为：") + number + QStringLiteral("？")))
        return;
    db::DbError error;
    // A unit account may delete only members it owns; other roles pass an empty owner.
    const QString owner = isUnitUser() ? app::loginState().currentUserName : QString();
    switch (deleteMember(app::loginConnection(), number, owner, &error)) {
    case DeleteOutcome::HasPayments:
        ui::showMessage(this, QStringLiteral("此会员有缴费信息存在，不得删除！"));
        return;
    case DeleteOutcome::Failed: ui::showWriteFailure(this, error, QStringLiteral("操作失败！")); return;
    case DeleteOutcome::Deleted: break;
    }
    // After removing the row, the remaining rows are renumbered so the displayed numbers stay
    // consecutive from 1.
    members_->removeGridRow(row);
    accounts_->setGridRows(1);
    payments_->setGridRows(1);
    for (int r = 1; r < members_->gridRows(); ++r)
        members_->setCellText(r, Number, QString::number(r));
}

void MemberListPage::onNewMemberClicked()
{
    if (!requireMemberWriter(this))
        return;
    AddMemberDialog dialog(this);
    if (dialog.exec() == QDialog::Accepted) {
        MemberRecord shown = dialog.added();
        shown.recordedAt = QDateTime();  // shown from the next fill
        appendMemberRow(shown);
    }
}

void MemberListPage::onExportMembersClicked()
{
    const QString path = ui::chooseSaveFile(this, QStringLiteral("导出会员"), exchange::texts::kDialogFilter,
                                            QStringLiteral("会员.xls"), QStringLiteral("xls"));
    if (path.isEmpty())
        return;
    std::vector<QVariantList> rows;
    // The export takes the grid's current rows, so it holds whatever unit or search the grid
    // shows, in nine of its columns.
    for (int r = 1; r < members_->gridRows(); ++r) {
        QVariantList values;
        for (int c : {MemberNumber, Name, Sex, NativePlace, Unit, Telephone, Email, Qq, Alipay})
            values << members_->cellText(r, c);
        rows.push_back(values);
    }
    exportInHandler(this, path, exchange::TemplateId::MemberExport, memberSheetTitles(), rows);
}

void MemberListPage::onImportMembersClicked()
{
    if (!requireMemberWriter(this))
        return;
    const QString path = ui::chooseOpenFile(this, QStringLiteral("导入会员"), exchange::texts::kDialogFilter);
    if (path.isEmpty())
        return;
    // The import uses the default batch size, kMembersPerTransaction records a transaction.
    const MemberImportOutcome outcome = importMembers(app::loginConnection(), path);
    switch (outcome.stage) {
    case MemberImportOutcome::Stage::OpenFailed:
        ui::showMessage(this, exchange::texts::withDetail(exchange::texts::kOpenFailed, outcome.detail),
                        ui::MessageKind::Error);
        return;
    case MemberImportOutcome::Stage::QueryFailed:
        ui::showMessage(this, exchange::texts::withDetail(exchange::texts::kQueryFailed, outcome.detail),
                        ui::MessageKind::Error);
        return;
    // A completed read always reports the import counts. showWriteFailure is given the import's
    // error and the message built by importMessage.
    case MemberImportOutcome::Stage::Done: ui::showWriteFailure(this, outcome.error, importMessage(outcome)); return;
    }
}

}  // namespace members
