/*
 * Lays out a fixed-size dialog that adds or modifies one account. Its mode, list kind and user
 * name come from the function-static UserEditDialogParams, read once in the constructor through
 * onUserEditDialogCreated, so callers fill them before makeUserEditDialog. Adding checks the form
 * and that the name is free, hashes the password and inserts with the server's clock. Modifying
 * saves only over the account held in read_, through updateAccountOverRead, and reads the boxes
 * again when the stored row changed. Role and audit flag live in userEditRole_ and
 * userEditAuditFlag_, set by the type box and the radio clicks, not read from the controls at save
 * time.
 */
#include "admin/UserEditDialog.h"

#include "admin/AccountRowCheck.h"
#include "admin/AccountStore.h"
#include "admin/CheckedWrite.h"
#include "admin/UserEditDialogParams.h"
#include "app/Access.h"
#include "app/AccountWriteCheck.h"
#include "app/Session.h"
#include "db/DateText.h"
#include "db/PasswordHash.h"
#include "ui/Dialogs.h"
#include "ui/GbkLineEdit.h"
#include "ui/ReadDialog.h"
#include "ui/ReadFailure.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QRadioButton>

namespace admin {

// One instance lasts for the whole run: the list pages fill it, the dialog reads it when built,
// and cancel resets it.
UserEditDialogParams& userEditDialogParams()
{
    static UserEditDialogParams params;
    return params;
}

namespace {
// Rows sit 30 pixels apart starting at y 15, so row 3 lies at y 105, and every control is 22
// pixels high.
constexpr int kRowTop = 15;
constexpr int kRowStep = 30;
constexpr int kRowHeight = 22;
constexpr int kLeftLabelX = 10;
constexpr int kLeftEditX = 85;
constexpr int kRightLabelX = 290;
constexpr int kRightEditX = 365;
constexpr int kLabelWidth = 72;
constexpr int kEditWidth = 170;

int rowY(int row) { return kRowTop + row * kRowStep; }

QLabel* addLabel(QWidget* parent, const QString& text, int x, int row)
{
    auto* l = new QLabel(text, parent);
    l->setGeometry(x, rowY(row), kLabelWidth, kRowHeight);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

void addRequiredMark(QWidget* parent, int editX, int row)
{
    // The red star sits 3 pixels right of the edit: for the left column at x 85 that is 85 + 170 +
    // 3 = 258.
    auto* star = new QLabel(QStringLiteral("*"), parent);
    star->setStyleSheet(QStringLiteral("color: red"));
    star->setGeometry(editX + kEditWidth + 3, rowY(row), 10, kRowHeight);
}

ui::GbkLineEdit* addEdit(QWidget* parent, const QString& objectName, int maxBytes, int x, int row)
{
    auto* e = new ui::GbkLineEdit(maxBytes, parent);
    e->setObjectName(objectName);
    e->setGeometry(x, rowY(row), kEditWidth, kRowHeight);
    return e;
}

const QString kRequiredText = QStringLiteral("带*必须填写!");
const QString kMismatchText = QStringLiteral("确认密码不正确，请重输。");
}  // namespace

UserEditDialog::UserEditDialog(QWidget* parent) : QDialog(parent)
{
    buildControls();
    onUserEditDialogCreated();
}

std::unique_ptr<UserEditDialog> makeUserEditDialog(QWidget* parent)
{
    // Add and any other mode construct the dialog directly; Modify builds it through
    // dialogAfterReads on the login connection, because the constructor reads the stored account.
    if (userEditDialogParams().userEditMode != UserEditDialogParams::Modify)
        return std::make_unique<UserEditDialog>(parent);
    return ui::dialogAfterReads<UserEditDialog>(parent, app::loginConnection(), parent);
}

void UserEditDialog::buildControls()
{
    setFixedSize(560, 361);

    addLabel(this, QStringLiteral("用户名："), kLeftLabelX, 0);
    userName_ = addEdit(this, QStringLiteral("用户名_编辑框1"), 30, kLeftEditX, 0);
    addRequiredMark(this, kLeftEditX, 0);
    addLabel(this, QStringLiteral("密  码："), kLeftLabelX, 1);
    password_ = addEdit(this, QStringLiteral("密码_编辑框2"), accounts::kPasswordMaxBytes, kLeftEditX, 1);
    password_->setEchoMode(QLineEdit::Password);
    addRequiredMark(this, kLeftEditX, 1);
    addLabel(this, QStringLiteral("确认密码："), kLeftLabelX, 2);
    confirmation_ = addEdit(this, QStringLiteral("确认密码_编辑框3"), accounts::kPasswordMaxBytes, kLeftEditX, 2);
    confirmation_->setEchoMode(QLineEdit::Password);
    addRequiredMark(this, kLeftEditX, 2);
    addLabel(this, QStringLiteral("用户类型："), kLeftLabelX, 3);
    type_ = new QComboBox(this);
    type_->setObjectName(QStringLiteral("组合框1"));
    type_->addItems(accounts::accountTypeNames());
    type_->setGeometry(kLeftEditX, rowY(3), kEditWidth, kRowHeight);
    addRequiredMark(this, kLeftEditX, 3);
    addLabel(this, QStringLiteral("申请日期："), kLeftLabelX, 4);
    appliedDate_ = new QLineEdit(this);
    appliedDate_->setObjectName(QStringLiteral("申请日期_编辑框2"));
    appliedDate_->setReadOnly(true);
    appliedDate_->setGeometry(kLeftEditX, rowY(4), kEditWidth, kRowHeight);
    addLabel(this, QStringLiteral("备注信息："), kLeftLabelX, 5);
    details_.remark = new QPlainTextEdit(this);
    details_.remark->setObjectName(QStringLiteral("备注_编辑框11"));
    // The remark box spans rows 5 to 8: rowY(8) - rowY(5) + 22 = 255 - 165 + 22 = 112 pixels high.
    details_.remark->setGeometry(kLeftEditX, rowY(5), kEditWidth, rowY(8) - rowY(5) + kRowHeight);

    addLabel(this, QStringLiteral("姓  名："), kRightLabelX, 0);
    details_.name = addEdit(this, QStringLiteral("姓名_编辑框4"), 8, kRightEditX, 0);
    addRequiredMark(this, kRightEditX, 0);
    addLabel(this, QStringLiteral("任职单位："), kRightLabelX, 1);
    details_.unit = addEdit(this, QStringLiteral("学校_编辑框5"), 30, kRightEditX, 1);
    addRequiredMark(this, kRightEditX, 1);
    addLabel(this, QStringLiteral("单位地址："), kRightLabelX, 2);
    details_.unitAddress = addEdit(this, QStringLiteral("学校地址_编辑框6"), 40, kRightEditX, 2);
    addRequiredMark(this, kRightEditX, 2);
    addLabel(this, QStringLiteral("单位电话："), kRightLabelX, 3);
    details_.unitPhone = addEdit(this, QStringLiteral("学校电话_编辑框7"), 15, kRightEditX, 3);
    addRequiredMark(this, kRightEditX, 3);
    addLabel(this, QStringLiteral("个人电话："), kRightLabelX, 4);
    details_.phone = addEdit(this, QStringLiteral("个人电话_编辑框8"), 11, kRightEditX, 4);
    addRequiredMark(this, kRightEditX, 4);
    addLabel(this, QStringLiteral("电子邮件："), kRightLabelX, 5);
    details_.email = addEdit(this, QStringLiteral("电子邮件_编辑框9"), 40, kRightEditX, 5);
    addLabel(this, QStringLiteral("QQ号码："), kRightLabelX, 6);
    details_.qq = addEdit(this, QStringLiteral("QQ号码_编辑框10"), 15, kRightEditX, 6);

    addLabel(this, QStringLiteral("是否审核："), kRightLabelX, 7);
    audited_ = new QRadioButton(QStringLiteral("已审核"), this);
    audited_->setObjectName(QStringLiteral("单选框1"));
    audited_->setGeometry(kRightEditX, rowY(7), 80, kRowHeight);
    unaudited_ = new QRadioButton(QStringLiteral("未审核"), this);
    unaudited_->setObjectName(QStringLiteral("单选框2"));
    unaudited_->setGeometry(kRightEditX + 85, rowY(7), 80, kRowHeight);
    auto* auditGroup = new QButtonGroup(this);
    auditGroup->addButton(audited_);
    auditGroup->addButton(unaudited_);

    save_ = new QPushButton(this);
    save_->setObjectName(QStringLiteral("增加修改按钮"));
    save_->setGeometry(170, 315, 90, 28);
    // As the default button, save is pressed by Enter.
    save_->setDefault(true);
    cancel_ = new QPushButton(QStringLiteral("取消"), this);
    cancel_->setObjectName(QStringLiteral("取消"));
    cancel_->setGeometry(300, 315, 90, 28);

    // Any change of the entry counts as a choice (click, keys or wheel).
    connect(type_, &QComboBox::currentIndexChanged, this, &UserEditDialog::onUserEditTypeSelected);
    connect(audited_, &QRadioButton::clicked, this, &UserEditDialog::onUserEditAuditedClicked);
    connect(unaudited_, &QRadioButton::clicked, this, &UserEditDialog::onUserEditUnauditedClicked);
    connect(save_, &QPushButton::clicked, this, &UserEditDialog::onUserEditSaveClicked);
    connect(cancel_, &QPushButton::clicked, this, &UserEditDialog::onUserEditCancelClicked);
}

void UserEditDialog::onUserEditDialogCreated()
{
    const UserEditDialogParams& params = userEditDialogParams();
    // Mode and name are copied at creation; later changes to the shared params do not reach this
    // dialog.
    mode_ = params.userEditMode;
    modifiedUserName_ = params.userEditUserName;
    if (mode_ == UserEditDialogParams::Modify)
        prepareForModify(params.userEditListKind);
    else
        prepareForAdd(params.userEditListKind);
}

void UserEditDialog::prepareForAdd(int listKind)
{
    setWindowTitle(QStringLiteral("增加用户"));
    save_->setText(QStringLiteral("增加用户"));
    userName_->setReadOnly(false);
    userName_->setStyleSheet(QStringLiteral("background-color: rgb(255, 255, 255)"));
    appliedDate_->setText(db::dateText(QDate::currentDate()));
    unaudited_->setChecked(true);
    // A new account starts unaudited, with the flag matching the checked button.
    userEditAuditFlag_ = QStringLiteral("N");
    // From the unit account list a new account gets role "1", with type index 0 fixed and the box
    // disabled; from any other list it gets role "2" and index 1, and the type can be changed.
    if (listKind == UserEditDialogParams::UnitAccounts) {
        userEditRole_ = QStringLiteral("1");
        type_->setCurrentIndex(0);
        type_->setEnabled(false);
    } else {
        userEditRole_ = QStringLiteral("2");
        type_->setCurrentIndex(1);
        type_->setEnabled(true);
    }
}

void UserEditDialog::prepareForModify(int listKind)
{
    setWindowTitle(QStringLiteral("修改用户"));
    save_->setText(QStringLiteral("修改用户"));
    userName_->setReadOnly(true);
    userName_->setStyleSheet(QStringLiteral("background-color: rgb(209, 209, 209)"));
    type_->setEnabled(listKind != UserEditDialogParams::UnitAccounts);
    // Index -1 empties the type box, so a failed read shows no type.
    type_->setCurrentIndex(-1);
    // An account that cannot be read leaves the boxes empty, and they are
    // not saved.
    showStoredAccount();
}

bool UserEditDialog::showStoredAccount()
{
    // read_ is cleared first, so a failed read or re-read leaves it empty and blocks the save.
    read_.reset();
    const auto account = accounts::readAccount(app::loginConnection(), modifiedUserName_);
    // An account that comes back with an empty user name counts as not found.
    if (!account || account->userName.isEmpty())
        return false;
    read_ = account;
    userName_->setText(account->userName);
    details_.show(*account);
    // This fires onUserEditTypeSelected, so userEditRole_ becomes roleForTypeIndex of the index
    // found for the stored role, not account->role itself.
    type_->setCurrentIndex(accounts::typeIndexForRole(account->role));
    appliedDate_->setText(db::dateText(account->appliedAt.date()));
    userEditAuditFlag_ = account->auditFlag;
    if (account->auditFlag == QLatin1String("Y")) {
        audited_->setChecked(true);
    } else if (account->auditFlag == QLatin1String("N")) {
        unaudited_->setChecked(true);
    } else {
        // Any other flag checks neither (a click made before a re-read included).
        QButtonGroup* group = audited_->group();
        // An exclusive group does not let its checked button be unchecked, so exclusivity is off
        // only while both buttons are cleared.
        group->setExclusive(false);
        audited_->setChecked(false);
        unaudited_->setChecked(false);
        group->setExclusive(true);
    }
    return true;
}

void UserEditDialog::onUserEditTypeSelected(int index)
{
    userEditRole_ = accounts::roleForTypeIndex(index);
}

void UserEditDialog::onUserEditAuditedClicked()
{
    // The flag changes only when the click leaves the button checked; the unaudited handler below
    // does the same for "N".
    if (audited_->isChecked())
        userEditAuditFlag_ = QStringLiteral("Y");
}

void UserEditDialog::onUserEditUnauditedClicked()
{
    if (unaudited_->isChecked())
        userEditAuditFlag_ = QStringLiteral("N");
}

void UserEditDialog::onUserEditCancelClicked()
{
    // Only cancel resets the shared mode to Closed and clears the name; a save leaves the params
    // as they were.
    userEditDialogParams().userEditMode = UserEditDialogParams::Closed;
    userEditDialogParams().userEditUserName.clear();
    reject();
}

void UserEditDialog::onUserEditSaveClicked()
{
    if (!app::roles::requireSuperUser(this))
        return;
    if (mode_ == UserEditDialogParams::Modify)
        saveChangedAccount();
    else
        saveNewAccount();
}

accounts::AccountFormInput UserEditDialog::formInput() const
{
    accounts::AccountFormInput in;
    in.userName = userName_->text();
    in.password = password_->text();
    in.confirmation = confirmation_->text();
    in.typeIndex = type_->currentIndex();
    details_.readInto(in);
    return in;
}

bool UserEditDialog::checkForm(const accounts::AccountFormRules& rules)
{
    // Any result not handled by a case falls through to the final false.
    switch (accounts::checkAccountForm(formInput(), rules)) {
    case accounts::FormCheck::Ok:
        return true;
    case accounts::FormCheck::MissingRequired:
        ui::showMessage(this, kRequiredText);
        return false;
    case accounts::FormCheck::PasswordMismatch:
        ui::showMessage(this, kMismatchText);
        // Both password boxes are emptied on a mismatch, so both must be typed again.
        password_->clear();
        confirmation_->clear();
        return false;
    }
    return false;
}

accounts::AccountDetails UserEditDialog::detailsToStore(const QString& userName) const
{
    accounts::AccountDetails a;
    a.userName = userName;
    a.role = userEditRole_;
    a.auditFlag = userEditAuditFlag_;
    details_.readInto(a);
    return a;
}

void UserEditDialog::saveNewAccount()
{
    // Adding needs a user name, a type and a password.
    if (!checkForm({.userNameRequired = true, .typeRequired = true, .passwordRequired = true}))
        return;
    const QString failure = QStringLiteral("申请失败！");
    db::Connection* conn = app::loginConnection();
    db::DbError countError;
    // None means the count failed; countError then carries the cause shown with the failure text.
    const auto existing = accounts::countAccountsNamed(conn, userName_->text(), &countError);
    if (!existing) {
        ui::showWriteFailure(this, countError, failure);
        return;
    }
    if (*existing != 0) {
        ui::showMessage(this, QStringLiteral("用户名已存在！请换名。"));
        return;
    }
    // A name whose old forms, members or entries belong to another unit is taken too.
    const auto held =
        accounts::nameHeldByAnotherUnit(conn, userName_->text(), detailsToStore(userName_->text()).unit, &countError);
    if (!held) {
        ui::showWriteFailure(this, countError, failure);
        return;
    }
    if (*held) {
        ui::showMessage(this, QStringLiteral("用户名已存在！请换名。"));
        return;
    }
    const QString hash = db::passwords::hashPassword(password_->text());
    // An empty hash counts as a failure, and nothing is inserted.
    if (hash.isEmpty()) {
        ui::showMessage(this, failure);
        return;
    }
    // The application date is the server's moment of this insert.
    app::readServerClock(conn);
    const accounts::AccountDetails account = detailsToStore(userName_->text());
    const db::SqlStatus st = accounts::insertAccount(conn, account, hash, app::loginState().serverNow);
    if (!st.ok) {
        ui::showWriteFailure(this, st.error, failure);
        return;
    }
    ui::showMessage(this, QStringLiteral("申请成功！"));
    accept();
}

void UserEditDialog::saveChangedAccount()
{
    // Boxes no read filled would store their blanks and an unset audit flag.
    if (!read_) {
        ui::showMessage(this, ui::kFormNotRead, ui::MessageKind::Warning);
        return;
    }
    // The user name box is read-only when modifying and the password may stay empty, so neither is
    // required here.
    if (!checkForm({.userNameRequired = false, .typeRequired = true, .passwordRequired = false}))
        return;
    const QString failure = QStringLiteral("修改失败！");
    std::optional<QString> newHash;
    // A new hash is made only when a password was typed; otherwise none is passed to the update.
    if (accounts::passwordTyped(formInput())) {
        newHash = db::passwords::hashPassword(password_->text());
        if (newHash->isEmpty()) {
            ui::showMessage(this, failure);
            return;
        }
    }
    // The name stored is the one read, not the text of the read-only box.
    const accounts::AccountDetails account = detailsToStore(read_->userName);
    const CheckedWrite saved = accounts::updateAccountOverRead(app::loginConnection(), *read_, account, newHash);
    if (!reportCheckedWrite(this, saved, failure)) {
        // The boxes show the account as it is now.
        if (saved.outcome == CheckedOutcome::Changed)
            ui::runReads(this, app::loginConnection(), [this] { showStoredAccount(); });
        return;
    }
    // A super user who changed the own account's work unit keeps the
    // session's rights; another account whose unit changed logs in again.
    if (read_->userName == app::loginState().currentUserName)
        app::rememberOwnWorkUnit(account.unit);
    ui::showMessage(this, QStringLiteral("修改成功！"));
    accept();
}

}  // namespace admin
