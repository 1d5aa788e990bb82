/*
 * A fixed-layout login window whose start-up work is done in onLoginDialogCreated, which the
 * caller runs after construction: connect, set the character set, start the keep-alive timer, read
 * the server clock, compare the program version, read the settings row and list the notices. Later
 * steps use the connection and the session state kept by app::loginState(), not members of the
 * dialog. A successful login copies the checked account into that state and accepts the dialog.
 */
#include "admin/LoginDialog.h"

#include "admin/AccountApplicationDialog.h"
#include "admin/LoginCheck.h"
#include "admin/NoticeReaderWindow.h"
#include "admin/NoticeStore.h"
#include "app/Captions.h"
#include "app/ClientConfiguration.h"
#include "app/Session.h"
#include "db/Codes.h"
#include "ui/Dialogs.h"
#include "ui/GbkLineEdit.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

namespace admin {

namespace {
// Each notice entry carries its number in this role; onLoginNoticeDoubleClicked reads it back.
constexpr int kNoticeNumberRole = Qt::UserRole;

QLabel* addLabel(QWidget* parent, const QString& text, const QRect& geometry)
{
    auto* label = new QLabel(text, parent);
    label->setGeometry(geometry);
    return label;
}

QPushButton* addButton(QWidget* parent, const QString& name, const QString& text, const QRect& geometry)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setGeometry(geometry);
    return button;
}
}  // namespace

LoginDialog::LoginDialog(QWidget* parent) : QDialog(parent)
{
    setFixedSize(460, 314);
    setWindowTitle(app::programCaption(QString(), app::loginState().programVersion));

    QFont titleFont(QStringLiteral("黑体"));
    titleFont.setPixelSize(24);
    titleFont.setBold(true);
    title1_ = addLabel(this, QStringLiteral("Velmora科技体育竞赛"), QRect(0, 9, 456, 48));
    title1_->setObjectName(QStringLiteral("标题1"));
    title1_->setAlignment(Qt::AlignCenter);
    title1_->setFont(titleFont);
    QLabel* title2 = addLabel(this, QStringLiteral("Tarvix"), QRect(0, 44, 456, 48));
    title2->setObjectName(QStringLiteral("标题2"));
    title2->setAlignment(Qt::AlignCenter);
    title2->setFont(titleFont);

    addLabel(this, QStringLiteral("用户名："), QRect(20, 112, 60, 24));
    userNameBox_ = new ui::GbkLineEdit(0, this);
    userNameBox_->setObjectName(QStringLiteral("登录_编辑框1"));
    userNameBox_->setGeometry(82, 112, 150, 24);
    addLabel(this, QStringLiteral("密  码："), QRect(20, 148, 60, 24));
    passwordBox_ = new ui::GbkLineEdit(0, this);
    passwordBox_->setObjectName(QStringLiteral("密码_编辑框2"));
    passwordBox_->setEchoMode(QLineEdit::Password);
    passwordBox_->setGeometry(82, 148, 150, 24);
    addLabel(this, QStringLiteral("类  型："), QRect(20, 184, 60, 24));
    typeBox_ = new QComboBox(this);
    typeBox_->setObjectName(QStringLiteral("类型_组合框1"));
    // The order of these entries is the role code: onLoginClicked sends the 1-based position as
    // the role.
    typeBox_->addItems({db::roleText(db::UserRole::Unit), db::roleText(db::UserRole::Judge),
                        db::roleText(db::UserRole::Super)});
    typeBox_->setGeometry(82, 184, 150, 24);

    QPushButton* loginButton = addButton(this, QStringLiteral("超级按钮1"), QStringLiteral("登录"), QRect(20, 228, 64, 28));
    QPushButton* registerButton =
        addButton(this, QStringLiteral("超级按钮2"), QStringLiteral("注册"), QRect(94, 228, 64, 28));
    QPushButton* exitButton = addButton(this, QStringLiteral("超级按钮3"), QStringLiteral("退出"), QRect(168, 228, 64, 28));
    // Enter triggers login; the other buttons have auto-default off so that focus on them does not
    // take Enter over.
    loginButton->setDefault(true);
    registerButton->setAutoDefault(false);
    exitButton->setAutoDefault(false);

    addLabel(this, QStringLiteral("通知"), QRect(252, 94, 196, 18));
    noticeList_ = new QListWidget(this);
    noticeList_->setObjectName(QStringLiteral("列表框1"));
    noticeList_->setGeometry(252, 114, 196, 160);
    connectionLabel_ = addLabel(this, QString(), QRect(252, 284, 196, 22));
    connectionLabel_->setObjectName(QStringLiteral("透明标签4"));
    connectionLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // Not started here: onLoginDialogCreated starts it once the connection is open.
    keepAlive_ = new QTimer(this);
    keepAlive_->setObjectName(QStringLiteral("时钟1"));

    connect(loginButton, &QPushButton::clicked, this, &LoginDialog::onLoginClicked);
    connect(registerButton, &QPushButton::clicked, this, &LoginDialog::onLoginRegisterClicked);
    connect(exitButton, &QPushButton::clicked, this, &LoginDialog::onLoginExitClicked);
    connect(noticeList_, &QListWidget::itemDoubleClicked, this, &LoginDialog::onLoginNoticeDoubleClicked);
    connect(keepAlive_, &QTimer::timeout, this, &LoginDialog::onLoginKeepAliveTick);
}

bool LoginDialog::onLoginDialogCreated()
{
    app::LoginState& state = app::loginState();
    // Set before the version comparison and before the caption is rebuilt with it.
    state.programVersion = QStringLiteral("1.0");

    db::DbError connectError;
    // A null connection only changes the label here; the later steps still run through
    // app::loginConnection().
    state.dbConnection = db::connectDatabase(app::clientConfiguration().connectionParams(), &connectError);
    connectionLabel_->setText(state.dbConnection ? QStringLiteral("网站服务器连接成功！")
                                                 : QStringLiteral("网站服务器连接失败！"));
    // A refused encrypted connection is a setting to mend, not a passing
    // network fault: say which.
    if (connectError.kind == db::ErrorKind::NotSecure)
        ui::showMessage(this, connectError.userMessage(), ui::MessageKind::Warning);
    // Sets the connection's character set to GBK; the keep-alive tick sends the same statement
    // again.
    db::runSql(app::loginConnection(), QStringLiteral("set names 'GBK' "));
    keepAlive_->start(app::kKeepAliveIntervalMs);
    // The server time read here is what recordLoginDate later stores.
    app::readServerClock(app::loginConnection());

    // When the version row cannot be read, the start-up goes on; only a readable row with a
    // different latest version ends it.
    if (app::loadVersionInfo(app::loginConnection()) && app::versionInfo().latestVersion != state.programVersion) {
        ui::showMessage(this, QStringLiteral("当前Tarvix已有更新，请重新至协会网站下载后使用！"));
        // Only a web address is handed to the browser; anything else in the
        // version row is ignored.
        ui::openWebAddress(app::versionInfo().downloadAddress);
        return false;
    }

    // The first role entry is preselected.
    typeBox_->setCurrentIndex(0);

    // Without a readable settings row the caption and first title keep the texts set in the
    // constructor.
    if (app::loadSystemSettings(app::loginConnection())) {
        setWindowTitle(app::programCaption(app::systemSettings().titlePrefix, state.programVersion));
        title1_->setText(app::systemSettings().titlePrefix);
    }

    fillLoginNoticeList();
    return true;
}

void LoginDialog::onLoginClicked()
{
    app::LoginState& state = app::loginState();
    // The role is the entry's position plus one, for example "2" for the second entry.
    state.currentUserRole = QString::number(typeBox_->currentIndex() + 1);
    const login::LoginOutcome outcome =
        login::checkLogin(app::loginConnection(), state.currentUserRole, userNameBox_->text(), passwordBox_->text(),
                          app::systemSettings().unitLoginOpen);
    if (!outcome.ok) {
        // A refused login is a warning to the person at the keyboard.
        ui::showMessage(this, outcome.message, ui::MessageKind::Warning);
        return;
    }
    // The hash stored here is the one after a possible upgrade in checkLogin.
    state.currentUserName = outcome.userName;
    state.currentUserPasswordHash = outcome.passwordHash;
    state.currentUserUnit = outcome.unit;
    state.loggedInAccount = outcome.identity;
    // The login date is written before accept() closes the dialog.
    login::recordLoginDate(app::loginConnection(), outcome.userName, state.serverNow);
    accept();
}

void LoginDialog::onLoginRegisterClicked()
{
    // Only an explicit No closes registration; any other value opens the application dialog.
    if (app::systemSettings().selfRegistrationOpen == db::YesNoFlag::No) {
        ui::showMessage(this, QStringLiteral("当前系统已设置了禁止申请用户"));
        return;
    }
    AccountApplicationDialog dialog(this);
    dialog.exec();
}

void LoginDialog::onLoginExitClicked() { reject(); }

// Cleared first, so a failed read leaves an empty list rather than stale entries.
void LoginDialog::fillLoginNoticeList()
{
    noticeList_->clear();
    const auto headings = notices::listNotices(app::loginConnection());
    if (!headings)
        return;
    for (const notices::NoticeHeading& heading : *headings) {
        auto* item = new QListWidgetItem(heading.title, noticeList_);
        item->setData(kNoticeNumberRole, heading.number);
    }
}

void LoginDialog::onLoginNoticeDoubleClicked()
{
    QListWidgetItem* item = noticeList_->currentItem();
    // A double click that leaves no selected item opens nothing.
    if (!item || !item->isSelected())
        return;
    // The entry keeps its notice number, so a notice published or deleted
    // meanwhile by another client cannot put a different notice behind it.
    const auto notice = notices::readNotice(app::loginConnection(), item->data(kNoticeNumberRole).toInt());
    // A notice that cannot be read opens no reader.
    if (!notice)
        return;
    NoticeReaderWindow reader(*notice, this);
    reader.exec();
}

// Each tick sends a light statement over the login connection so that it does not sit idle.
void LoginDialog::onLoginKeepAliveTick() { db::runSql(app::loginConnection(), QStringLiteral("set names 'GBK' ")); }

}  // namespace admin
