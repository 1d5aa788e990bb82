/*
 * Shows and saves the logged-in account's own details and holds the two own-unit tabs below them.
 * load reads the account into the boxes and keeps it in shown_, then loads the tabs; a save checks
 * the form, hashes the password and writes with shown_ as the read snapshot, rereading the boxes
 * when the row changed meanwhile. After a successful save shown_ takes the saved values, so the
 * next save compares against them.
 */
#include "admin/PersonalInfoPage.h"

#include "admin/AccountForm.h"
#include "admin/AccountRowCheck.h"
#include "admin/AccountStore.h"
#include "admin/CheckedWrite.h"
#include "admin/OwnEntrantUnitPage.h"
#include "admin/OwnHostUnitPage.h"
#include "app/Access.h"
#include "app/AccountWriteCheck.h"
#include "app/Session.h"
#include "db/DateText.h"
#include "db/PasswordHash.h"
#include "ui/Dialogs.h"
#include "ui/GbkLineEdit.h"
#include "ui/ReadFailure.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace admin {

namespace {
// Fixed width of every single-line box and of the remark box.
constexpr int kBoxWidth = 200;

struct FormGrid {
    QWidget* owner;
    QGridLayout* grid;

    // Places label, field and (for required fields) the "*" mark in the
    // given row and column pair.
    void place(int row, int column, const QString& label, QWidget* field, bool required, int rowSpan = 1)
    {
        // Each form column uses three grid columns: label at 3c, field at 3c+1 and the mark at
        // 3c+2, so form column 1 takes grid columns 3, 4 and 5. A label beside a field spanning
        // rows aligns to its top.
        grid->addWidget(new QLabel(label, owner), row, column * 3,
                        Qt::AlignRight | (rowSpan > 1 ? Qt::AlignTop : Qt::AlignVCenter));
        grid->addWidget(field, row, column * 3 + 1, rowSpan, 1);
        if (required) {
            auto* star = new QLabel(QStringLiteral("*"), owner);
            star->setStyleSheet(QStringLiteral("color: red"));
            grid->addWidget(star, row, column * 3 + 2);
        }
    }
};

ui::GbkLineEdit* fixedWidthEdit(QWidget* owner, const QString& name, int maxBytes)
{
    // maxBytes is handed to namedGbkEdit together with the object name.
    auto* e = ui::namedGbkEdit(name, maxBytes, owner);
    e->setFixedWidth(kBoxWidth);
    return e;
}

QLineEdit* makeReadOnly(QWidget* owner, const QString& name)
{
    auto* e = new QLineEdit(owner);
    e->setObjectName(name);
    e->setReadOnly(true);
    e->setFixedWidth(kBoxWidth);
    return e;
}
}  // namespace

PersonalInfoPage::PersonalInfoPage(QWidget* parent) : QWidget(parent)
{
    auto* group = new QGroupBox(QStringLiteral("我的个人信息"), this);
    auto* grid = new QGridLayout;
    FormGrid form{group, grid};

    auto* userName = fixedWidthEdit(group, QStringLiteral("用户名_编辑框1"), 30);
    userName->setReadOnly(true);
    // Shown grey and read-only; a save never takes the row to write from this box.
    userName->setStyleSheet(QStringLiteral("background-color: rgb(209, 209, 209)"));
    userName_ = userName;
    password_ = fixedWidthEdit(group, QStringLiteral("密码_编辑框2"), accounts::kPasswordMaxBytes);
    password_->setEchoMode(QLineEdit::Password);
    confirmation_ = fixedWidthEdit(group, QStringLiteral("确认密码_编辑框3"), accounts::kPasswordMaxBytes);
    confirmation_->setEchoMode(QLineEdit::Password);
    appliedDate_ = makeReadOnly(group, QStringLiteral("申请日期_编辑框2"));
    lastLoginDate_ = makeReadOnly(group, QStringLiteral("登录日期_编辑框1"));
    details_.remark = new QPlainTextEdit(group);
    details_.remark->setObjectName(QStringLiteral("备注_编辑框11"));
    details_.remark->setFixedSize(kBoxWidth, 52);
    details_.name = fixedWidthEdit(group, QStringLiteral("姓名_编辑框4"), 8);
    details_.unit = fixedWidthEdit(group, QStringLiteral("学校_编辑框5"), 30);
    details_.unitAddress = fixedWidthEdit(group, QStringLiteral("学校地址_编辑框6"), 40);
    details_.unitPhone = fixedWidthEdit(group, QStringLiteral("学校电话_编辑框7"), 12);
    details_.phone = fixedWidthEdit(group, QStringLiteral("个人电话_编辑框8"), 12);
    details_.email = fixedWidthEdit(group, QStringLiteral("电子邮件_编辑框9"), 30);
    details_.qq = fixedWidthEdit(group, QStringLiteral("QQ号码_编辑框10"), 12);

    // Three columns of five rows: the group leaves the lower half of the
    // page to the own units.
    form.place(0, 0, QStringLiteral("用户名："), userName_, true);
    form.place(1, 0, QStringLiteral("密  码："), password_, true);
    form.place(2, 0, QStringLiteral("确认密码："), confirmation_, true);
    form.place(3, 0, QStringLiteral("申请日期："), appliedDate_, false);
    form.place(4, 0, QStringLiteral("上次登录："), lastLoginDate_, false);
    form.place(0, 1, QStringLiteral("姓  名："), details_.name, true);
    form.place(1, 1, QStringLiteral("任职单位："), details_.unit, true);
    form.place(2, 1, QStringLiteral("单位地址："), details_.unitAddress, true);
    form.place(3, 1, QStringLiteral("单位电话："), details_.unitPhone, true);
    form.place(4, 1, QStringLiteral("个人电话："), details_.phone, true);
    form.place(0, 2, QStringLiteral("电子邮件："), details_.email, false);
    form.place(1, 2, QStringLiteral("QQ号码："), details_.qq, false);
    form.place(2, 2, QStringLiteral("备注信息："), details_.remark, false, 2);
    // Grid columns 2 and 5 hold the marks of form columns 0 and 1 and keep a minimum width.
    grid->setColumnMinimumWidth(2, 16);
    grid->setColumnMinimumWidth(5, 16);
    // Column 9, past the last form column, takes all spare width so the form stays packed to the
    // left.
    grid->setColumnStretch(9, 1);
    grid->setVerticalSpacing(3);

    auto* save = new QPushButton(QStringLiteral("修改"), group);
    save->setObjectName(QStringLiteral("修改个人信息_按钮8"));
    // "取消" has no action.
    auto* cancel = new QPushButton(QStringLiteral("取消"), group);
    cancel->setObjectName(QStringLiteral("按钮9"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    buttons->addStretch();
    // Row 4, grid columns 7 and 8: below the third form column's remark box, which spans rows 2
    // and 3.
    grid->addLayout(buttons, 4, 7, 1, 2);

    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addLayout(grid);

    ownUnitsGroup_ = new QGroupBox(QStringLiteral("定点单位设置（你校为参赛单位）"), this);
    ownUnitsGroup_->setObjectName(QStringLiteral("分组框2"));
    ownUnitTabs_ = new QTabWidget(ownUnitsGroup_);
    ownUnitTabs_->setObjectName(QStringLiteral("高级选择夹3"));
    // Created without a parent; addTab hands them to the tab widget.
    ownHostUnit_ = new OwnHostUnitPage;
    ownEntrantUnit_ = new OwnEntrantUnitPage;
    ownUnitTabs_->addTab(ownHostUnit_, QStringLiteral("本校作为定点单位"));
    ownUnitTabs_->addTab(ownEntrantUnit_, QStringLiteral("本校作为参赛单位"));
    auto* ownLayout = new QVBoxLayout(ownUnitsGroup_);
    ownLayout->addWidget(ownUnitTabs_);

    layout_ = new QVBoxLayout(this);
    layout_->addWidget(group);
    layout_->addWidget(ownUnitsGroup_, 1);
    layout_->setContentsMargins(6, 4, 6, 4);
    layout_->setSpacing(4);

    connect(save, &QPushButton::clicked, this, &PersonalInfoPage::onSavePersonalInfoClicked);
}

void PersonalInfoPage::load()
{
    // An account that could not be read leaves the page as it was.
    ui::ReadCheck check(app::loginConnection());
    loadPersonalInfo();
    if (check.failed(this))
        return;
    // The own units are read only after the account read passed the check; the second check
    // reports a failure of the own-unit reads.
    loadOwnUnits();
    check.failed(this);
}

void PersonalInfoPage::loadOwnUnits()
{
    // The session runs a host unit when its host-unit name is set; only then is tab 0 shown and
    // loaded, otherwise the entrant tab is made current. The entrant tab loads in either case.
    const bool runsHostUnit = !app::loginState().hostUnitName.isEmpty();
    ownUnitsGroup_->setTitle(runsHostUnit ? QStringLiteral("定点单位设置（你校为定点单位）")
                                          : QStringLiteral("定点单位设置（你校为参赛单位）"));
    ownUnitTabs_->setTabVisible(0, runsHostUnit);
    if (runsHostUnit)
        ownHostUnit_->loadOwnHostUnitPage();
    else
        ownUnitTabs_->setCurrentIndex(1);
    ownEntrantUnit_->loadOwnEntrantUnitPage();
}

void PersonalInfoPage::loadPersonalInfo()
{
    const auto account = accounts::readAccount(app::loginConnection(), app::loginState().currentUserName);
    // Cleared first, so a failed read leaves no snapshot and a later save is refused.
    shown_.reset();
    if (!account)
        return;
    // An account with an empty user name still fills the boxes but leaves shown_ empty, so it
    // cannot be saved.
    if (!account->userName.isEmpty())
        shown_ = account;
    userName_->setText(account->userName);
    details_.show(*account);
    appliedDate_->setText(db::dateText(account->appliedAt.date()));
    lastLoginDate_->setText(db::dateText(account->lastLoginAt.date()));
    // The stored password is never shown; since the form requires a password, every save sets it
    // anew from these boxes.
    password_->clear();
    confirmation_->clear();
}

void PersonalInfoPage::onSavePersonalInfoClicked()
{
    accounts::AccountFormInput in;
    in.userName = userName_->text();
    in.password = password_->text();
    in.confirmation = confirmation_->text();
    details_.readInto(in);
    // User name and password are required here, the account type is not; each of the three
    // outcomes has its own case.
    switch (accounts::checkAccountForm(in, {.userNameRequired = true, .typeRequired = false,
                                            .passwordRequired = true})) {
    case accounts::FormCheck::MissingRequired:
        ui::showMessage(this, QStringLiteral("带*项必须填写!"));
        return;
    case accounts::FormCheck::PasswordMismatch:
        ui::showMessage(this, QStringLiteral("确认密码不正确!"));
        return;
    case accounts::FormCheck::Ok:
        break;
    }
    if (!app::roles::requireLoggedIn(this))
        return;
    // Boxes no read filled would store what they happen to hold.
    if (!shown_) {
        ui::showMessage(this, ui::kFormNotRead, ui::MessageKind::Warning);
        return;
    }
    const QString failure = QStringLiteral("修改失败!");
    // An empty hash is taken as a failed hashing, and nothing is written.
    const QString hash = db::passwords::hashPassword(in.password);
    if (hash.isEmpty()) {
        ui::showMessage(this, failure);
        return;
    }
    accounts::AccountDetails a;
    // Always the logged-in account's own row, whatever the box shows.
    a.userName = app::loginState().currentUserName;
    details_.readInto(a);
    // The read snapshot *shown_ goes with the write; a Changed outcome rereads the boxes so the
    // user sees the current row, while any other failure leaves them as typed.
    const CheckedWrite saved = accounts::updateOwnAccountOverRead(app::loginConnection(), *shown_, a, hash);
    if (!reportCheckedWrite(this, saved, failure)) {
        if (saved.outcome == CheckedOutcome::Changed)
            ui::runReads(this, app::loginConnection(), [this] { loadPersonalInfo(); });
        return;
    }
    // Copying the saved box values into shown_ makes the next save check against this write rather
    // than the old read.
    details_.readInto(*shown_);  // what the row holds now
    // The session's own change of its work unit leaves its rights as they were.
    app::rememberOwnWorkUnit(a.unit);
    ui::showMessage(this, QStringLiteral("修改成功!"));
}

}  // namespace admin
