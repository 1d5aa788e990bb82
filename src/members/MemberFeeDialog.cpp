/*
 * Shows one unit's member entrants in one category with their fee figures, and lets a super user
 * coming from check-in book the amounts to pay as payments. The constructor builds the controls,
 * then onMemberFeeDialogCreated enrols the entrants, reads the category's fee mode and fills the
 * grid. The grid keeps a title row 0, one row per entrant from row 1, and a total row after the
 * last entrant. entrants_ is refilled together with the grid, and the upload books exactly those
 * rows. After a partial booking it either fills the grid again at once or leaves the reread to the
 * next action.
 */
#include "members/MemberFeeDialog.h"

#include "app/Access.h"
#include "app/Session.h"
#include "db/Codes.h"
#include "members/PaymentBooking.h"
#include "members/MemberEnrolment.h"
#include "members/CompactGrid.h"
#include "ui/CellGrid.h"
#include "ui/Dialogs.h"
#include "ui/GridPrint.h"
#include "ui/ListReread.h"
#include "ui/Named.h"
#include "ui/ReadDialog.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace members {

namespace {
// Background of the account box while it is disabled; setAccountBoxLocked swaps it with white.
const QColor kLockedBox(200, 200, 200);
}  // namespace

MemberFeeDialog::MemberFeeDialog(const MemberFeeDialogParams& params, QWidget* parent)
    : QDialog(parent), params_(params)
{
    setObjectName(QStringLiteral("MemberFeeDialog"));
    setWindowTitle(QStringLiteral("上传会员"));
    setFixedSize(788, 609);
    buildControls();
    onMemberFeeDialogCreated();
    // Hands the grid fill to ui::setListReader with the login connection, so the list can be read
    // again without reopening the dialog.
    ui::setListReader(this, [this] { fillMemberFeeDialogGrid(); }, app::loginConnection);
}

void MemberFeeDialog::buildControls()
{
    auto* banner = ui::placed(new QLabel, "图片框1", this, 0, 0, 784, 80);
    banner->setAutoFillBackground(true);
    banner->setStyleSheet(QStringLiteral("background-color: rgb(38, 92, 160);"));
    categoryLine_ = ui::placed(new QLabel, "透明标签1", this, 0, 11, 784, 29);
    unitLine_ = ui::placed(new QLabel, "透明标签2", this, 0, 42, 784, 24);
    for (QLabel* line : {categoryLine_, unitLine_}) {
        line->setAlignment(Qt::AlignCenter);
        line->setStyleSheet(QStringLiteral("color: white; font-size: 16px; font-weight: bold;"));
    }
    grid_ = ui::placed(new ui::CellGrid, "高级表格1", this, 6, 74, 770, 470);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    useCompactFont(grid_);
    methodCaption_ = ui::placed(new QLabel(QStringLiteral("汇款方式：")), "标签1", this, 8, 555, 56, 16);
    methodBox_ = ui::placed(new QComboBox, "组合框1", this, 71, 552, 121, 22);
    // The order matters: index 0 (cash) is the one method that onPaymentMethodSelected leaves with
    // the account box locked.
    methodBox_->addItems({payment_method::Cash, payment_method::Card, payment_method::BankTransfer,
                          payment_method::Alipay});
    // Starts with no method chosen, so the upload asks for one. The connects come after this line,
    // so onPaymentMethodSelected does not run for this change or for the one addItems makes.
    methodBox_->setCurrentIndex(-1);
    accountBox_ = ui::placed(new QLineEdit, "编辑框1", this, 200, 553, 160, 20);
    accountBox_->setMaxLength(100);
    printButton_ = ui::placed(new QPushButton(QStringLiteral("打印")), "按钮3", this, 408, 552, 56, 24);
    totalLabel_ = ui::placed(new QLabel, "标签2", this, 472, 554, 128, 20);
    uploadButton_ = ui::placed(new QPushButton(QStringLiteral("上传会员信息")), "按钮1", this, 600, 552, 88, 24);
    cancelButton_ = ui::placed(new QPushButton(QStringLiteral("取消")), "按钮2", this, 696, 552, 80, 24);

    connect(printButton_, &QPushButton::clicked, this, &MemberFeeDialog::onPrintMemberFeeDialogClicked);
    connect(methodBox_, &QComboBox::currentIndexChanged, this, &MemberFeeDialog::onPaymentMethodSelected);
    connect(uploadButton_, &QPushButton::clicked, this, &MemberFeeDialog::onUploadPaymentsClicked);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
}

bool MemberFeeDialog::showsPaymentControls() const
{
    // Only caller 2 (check-in) shows the payment controls, and even there not for a unit account.
    return params_.memberFeeDialogCaller == 2 && app::loginState().currentUserRole != db::UserRole::Unit;
}

void MemberFeeDialog::onMemberFeeDialogCreated()
{
    // Enrolment runs on every opening, before the mode and the grid are read.
    enrolEntrantsAsMembers(app::loginConnection(), params_.unitAccount, params_.categoryCode);
    if (!showsPaymentControls()) {
        for (QWidget* w : std::initializer_list<QWidget*>{methodCaption_, accountBox_, methodBox_, uploadButton_,
                                                         cancelButton_})
            w->hide();
        // With the payment controls hidden, print and total move right into the freed space.
        printButton_->move(500, printButton_->y());
        totalLabel_->move(600, totalLabel_->y());
    }
    categoryLine_->setText(params_.categoryCode + QLatin1Char('.') + params_.categoryName);
    unitLine_->setText(params_.unitName + QStringLiteral("——会员信息"));
    // The account box starts locked and opens once a method other than cash is chosen.
    setAccountBoxLocked(true);

    grid_->setHasTitleRow(true);
    grid_->setGridRows(1);
    grid_->setGridColumns(ColumnCount);
    // The widths follow the Column enum, 13 entries for ColumnCount. The category column gets
    // width 0.
    const QList<std::pair<QString, int>> titles = {
        {QStringLiteral("序号"), 38},     {QStringLiteral("年度"), 36},     {QStringLiteral("参赛编号"), 135},
        {QStringLiteral("会员号"), 135},  {QStringLiteral("姓名"), 57},     {QStringLiteral("性别"), 32},
        {QStringLiteral("参赛类别"), 0},  {QStringLiteral("参赛项目"), 80}, {QStringLiteral("年度标准"), 48},
        {QStringLiteral("已缴会费"), 48}, {QStringLiteral("本期应缴"), 48}, {QStringLiteral("本期已缴"), 48},
        {QStringLiteral("本期需缴"), 55}};
    for (int c = 0; c < titles.size(); ++c)
        grid_->setColumn(c, titles.at(c).first, titles.at(c).second);
    // The amount columns' titles stand apart from the others.
    for (int c = S; c <= T; ++c)
        grid_->setCellForeground(0, c, QColor(160, 0, 0));

    const std::optional<FeeMode> mode = readFeeMode(app::loginConnection(), params_.categoryCode);
    // A failed read (nullopt) and FeeMode::None both leave modeKnown_ false. The fill then lists
    // nobody.
    modeKnown_ = mode.has_value() && *mode != FeeMode::None;
    mode_ = mode.value_or(FeeMode::None);
    fillMemberFeeDialogGrid();
}

void MemberFeeDialog::fillMemberFeeDialogGrid()
{
    // Clearing entrants_ along with the grid keeps the two equal even when the read below fails or
    // returns early.
    grid_->setGridRows(1);
    entrants_.clear();
    totalLabel_->clear();
    // A category without fee rows has no mode: nobody is listed.
    if (!modeKnown_)
        return;
    FeeEntrantFilter filter;
    filter.category = params_.categoryCode;
    filter.mode = mode_;
    filter.account = params_.unitAccount;
    filter.chargedEntriesOnly = true;
    std::optional<std::vector<FeeEntrant>> rows = loadFeeEntrants(app::loginConnection(), filter);
    if (!rows)
        return;
    entrants_ = std::move(*rows);

    Cents total = 0;
    grid_->setUpdatesEnabled(false);
    // Title row, entrants and total row. For example, 3 entrants give 5 grid rows with the total
    // in row 4.
    grid_->setGridRows(static_cast<int>(entrants_.size()) + 2);
    for (int i = 0; i < static_cast<int>(entrants_.size()); ++i) {
        const FeeEntrant& e = entrants_.at(i);
        const int row = i + 1;
        // One text per Column in enum order. Column 0 is the 1-based row number, not a stored
        // value.
        const QStringList texts = {QString::number(row),
                                   QString::number(e.feeYear),
                                   e.entryNumber,
                                   e.memberNumber,
                                   e.name,
                                   e.sex,
                                   params_.categoryCode,
                                   e.items,
                                   amountText(e.figures.annualStandard),
                                   amountText(e.figures.paidInYear),
                                   amountText(e.figures.dueThisTime()),
                                   amountText(e.figures.paidForCategory),
                                   amountText(e.figures.toPay())};
        for (int c = 0; c < ColumnCount; ++c) {
            grid_->setCellText(row, c, texts.at(c));
            grid_->setCellLocked(row, c, true);
        }
        // The total adds the same toPay() shown in column T, so the total row, the label and the
        // booked amounts agree.
        total += e.figures.toPay();
    }
    const int totalRow = static_cast<int>(entrants_.size()) + 1;
    grid_->setCellText(totalRow, Number, QStringLiteral("合计"));
    grid_->setCellText(totalRow, T, amountText(total));
    for (int c = 0; c < ColumnCount; ++c) {
        grid_->setCellLocked(totalRow, c, true);
        grid_->setCellBackground(totalRow, c, kTotalRowColour);
    }
    grid_->setUpdatesEnabled(true);
    totalLabel_->setText(QStringLiteral("合计：") + amountText(total));
}

void MemberFeeDialog::onPrintMemberFeeDialogClicked()
{
    ui::PrintDataSource source;
    // The print title joins the two banner lines, with the unit line in full-width brackets.
    const QString title = categoryLine_->text() + QStringLiteral("（") + unitLine_->text() + QStringLiteral("）");
    ui::layOutGridPrint(source, *grid_, title, QStringLiteral("黑体"), 14);
    ui::printTable(source, this, title);
}

void MemberFeeDialog::setAccountBoxLocked(bool locked)
{
    QPalette palette = accountBox_->palette();
    palette.setColor(QPalette::Base, locked ? kLockedBox : QColor(Qt::white));
    accountBox_->setPalette(palette);
    // A locked box is also disabled, so its text cannot be edited until a non-cash method is
    // picked.
    accountBox_->setEnabled(!locked);
}

void MemberFeeDialog::onPaymentMethodSelected(int index)
{
    // Index -1 (no selection) leaves the box as it was.
    if (index < 0)
        return;
    // Cash (index 0) keeps the account box locked. Card, transfer and Alipay open it, matching the
    // three methods that need an account in onUploadPaymentsClicked.
    setAccountBoxLocked(index == 0);
}

void MemberFeeDialog::onUploadPaymentsClicked()
{
    // Only a super user at check-in books payments, whatever the dialog shows.
    if (params_.memberFeeDialogCaller != 2) {
        ui::showMessage(this, ui::kOperationFailed);
        return;
    }
    if (!app::roles::requireSuperUser(this))
        return;
    // With no item chosen currentText is not used, so the empty method is caught just below.
    const QString method = methodBox_->currentIndex() < 0 ? QString() : methodBox_->currentText();
    const QString account = accountBox_->text();
    if (method.isEmpty()) {
        ui::showMessage(this, QStringLiteral("请选择缴费方式！"));
        return;
    }
    // Cash needs no account text. Each other method has its own prompt when the account box is
    // empty.
    const QList<std::pair<QString, QString>> needsAccount = {
        {payment_method::Card, QStringLiteral("请输入刷卡卡号！")},
        {payment_method::BankTransfer, QStringLiteral("请输入汇款银行帐号！")},
        {payment_method::Alipay, QStringLiteral("请输入支付宝帐号！")}};
    for (const auto& [m, text] : needsAccount)
        if (method == m && account.isEmpty()) {
            ui::showMessage(this, text);
            return;
        }
    if (!ui::confirm(this, QStringLiteral("是否上传本次收费信息！")))
        return;

    db::DbError clockError;
    // The booking time is read from the server, so every row of one upload carries that same time.
    const std::optional<QDateTime> bookedAt = readBookingTime(app::loginConnection(), &clockError);
    if (!bookedAt) {
        // Without the server the user hears why, as after a booking cut off.
        ui::showWriteFailure(this, clockError, ui::kOperationFailed);
        return;
    }
    BookingRequest request;
    request.category = params_.categoryCode;
    request.unitAccount = params_.unitAccount;
    request.mode = mode_;
    request.method = method;
    request.accountText = account;
    request.bookedAt = *bookedAt;
    // Each booked row comes from entrants_, in grid order, with the amount the grid shows in
    // column T.
    for (const FeeEntrant& e : entrants_)
        request.rows.push_back({e.memberNumber, e.feeYear, e.items, e.figures.toPay()});
    const BookingOutcome outcome = bookPayments(app::loginConnection(), request);
    if (outcome.booked == 0 && outcome.notBooked == 0)
        return;  // nothing to pay: nothing written, the dialog stays
    if (outcome.notBooked == 0) {
        ui::showMessage(this, QStringLiteral("上传成功！"));
        accept();
        return;
    }
    const QString counts =
        QStringLiteral("上传未全部完成：已上传%1人，未上传%2人！").arg(outcome.booked).arg(outcome.notBooked);
    // A partial booking reports both counts, plus the error that stopped it, through
    // showWriteFailure.
    ui::showWriteFailure(this, outcome.error, counts);
    // After a lost connection the figures are read again at the next action,
    // once the server may answer again (for a booking whose outcome is
    // unknown showWriteFailure saw to that); otherwise at once.
    if (db::isConnectionLost(outcome.error))
        ui::rereadOnNextAction(this);
    else
        fillMemberFeeDialogGrid();
}

void openMemberFeeDialog(QWidget* parent, const MemberFeeDialogParams& params)
{
    // A dialog whose members cannot be read does not open.
    if (const auto dialog = ui::dialogAfterReads<MemberFeeDialog>(parent, app::loginConnection(), params, parent))
        dialog->exec();
}

}  // namespace members
