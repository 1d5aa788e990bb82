#include "admin/DataCleanupGroup.h"

#include "app/Access.h"
#include "app/Session.h"
#include "ui/Dialogs.h"

#include <QGridLayout>

DataCleanupGroup::DataCleanupGroup(QWidget* parent) : QGroupBox(QStringLiteral("数据管理"), parent)
{
    auto* grid = new QGridLayout(this);
    int index = 0;
    auto place = [&](QPushButton* b) {
        b->setMinimumHeight(44);
        grid->addWidget(b, index / 4, index % 4);
        ++index;
    };
    for (const cleanup::TargetInfo& t : cleanup::targets()) {
        auto* b = new QPushButton(t.caption, this);
        b->setObjectName(t.buttonName);
        const cleanup::Target target = t.target;
        connect(b, &QPushButton::clicked, this, [this, target] { clearTable(target); });
        place(b);
    }
    // Notices and messages are kept: these two buttons have no action.
    for (const auto& [name, caption] : {std::pair{QStringLiteral("超级按钮9"), QStringLiteral("清空通知信息")},
                                        std::pair{QStringLiteral("超级按钮10"), QStringLiteral("清空留言数据")}}) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        place(b);
    }
    auto* warning = new QLabel(QStringLiteral("* 以上数据请谨慎删除，一旦删除将无法恢复。"), this);
    warning->setObjectName(QStringLiteral("标签47"));
    warning->setStyleSheet(QStringLiteral("color: red"));
    grid->addWidget(warning, index / 4 + 1, 0, 1, 4);
    grid->setRowStretch(index / 4 + 2, 1);
}

void DataCleanupGroup::clearTable(cleanup::Target target)
{
    if (!roles::requireSuperUser(this))
        return;
    db::Connection* conn = loginConnection();
    const std::optional<qint64> count = cleanup::countRows(conn, target);
    QString typed;
    if (count) {
        typed = ui::askPassword(this, cleanup::passwordPrompt(*count), QStringLiteral("输入密码")).value_or(QString());
        if (target == cleanup::Target::UnitAccounts)
            if (auto* b = findChild<QPushButton*>(cleanup::info(target).buttonName))
                b->setText(cleanup::unitAccountsCaption(*count));
    }
    // The password of the login, as it was then: a change made since on the
    // personal page does not count until the next login.
    if (!cleanup::confirmsLoginPassword(loginState().currentUserPasswordHash, typed)) {
        ui::showMessage(this, QStringLiteral("您录入的密码错误！"));
        return;
    }
    if (!ui::confirm(this, QStringLiteral("您真的要清空该数据吗？")))
        return;
    const db::SqlStatus st = cleanup::clearRows(conn, target);
    if (!st.ok) {
        ui::showWriteFailure(this, st.error, QStringLiteral("操作失败！"));
        return;
    }
    ui::showMessage(this, QStringLiteral("清空数据成功"));
}
