// Rights that another super user takes away while an account is logged in:
// a super user deleted, demoted or no longer approved writes nothing more
// (not a clean-up, not a new account), while one whose account stands goes
// on; and a deleted judge takes its assignments along, so that a later
// account of the same name inherits none.
#include "AdminTestSupport.h"
#include "admin/PermissionsPage.h"
#include "admin/UserEditDialog.h"
#include "admin/UserEditDialogParams.h"
#include "app/AccountWriteCheck.h"
#include "app/Session.h"
#include "db/Codes.h"
#include "scoring/EntryScope.h"
#include "support/TestDatabase.h"
#include "ui/Dialogs.h"
#include "ui/ReportList.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using admintest::countRows;

namespace {
// This is the line expected after the failure prefix ("操作失败！" for the clean-up, "申请失败！" for a new
// account) when the logged-in account lost its rights before the write.
const QString kRevokedLine = QStringLiteral("当前登录的帐户已被删除、取消审核或更改了权限，本次操作未执行，请重新登录。");

// The forms a judge named userName would see and score.
qint64 formsInJudgeScope(db::Connection* c, const QString& userName)
{
    // The judge scope is built with an empty third argument. Its condition text is appended to a
    // count over zvk_bmxxb, and its values are bound, so the count equals the forms that judge
    // would see.
    const scoring::SqlCondition scope = scoring::entryScopeOf(db::UserRole::Judge, userName, QString()).condition();
    return c->query(QStringLiteral("select count(*) as n from zvk_bmxxb where ") + scope.text, scope.values).readInt("n");
}
}  // namespace

// Each test starts from fresh tables with "admin" logged in. The user edit dialog parameters are
// global, so init resets them before any test sets a mode or list kind.
class AccountRightsTest : public QObject {
    Q_OBJECT
    app::ClientConfiguration config_;

    // The program's login connection is the one the pages write through. root() opens a separate
    // connection that plays the other super user and reads results independently of the login.
    db::Connection* conn() { return app::loginConnection(); }
    db::ConnectionPtr root() { return testdb::rootConnection(config_.databaseName); }

private slots:
    void initTestCase()
    {
        // The database and login connection are made once; init wipes the tables before every
        // test.
        config_ = testdb::freshDatabase();
        testdb::openLoginConnection(config_);
    }
    void init()
    {
        admintest::startAsAdmin(config_);
        admin::userEditDialogParams() = admin::UserEditDialogParams();
    }

    void aSuperUserWhoseRightsWereTakenWritesNothing_data()
    {
        // Per the expected results, deletion, a role change, cancelled approval, re-creation under
        // the same name in either letter case, and a new work unit all stop writes. A new
        // telephone or password does not.
        QTest::addColumn<QString>("change");  // run by another super user after the login
        QTest::addColumn<bool>("writes");
        QTest::newRow("account as it logged in") << QString() << true;
        QTest::newRow("deleted") << QStringLiteral("delete from zvk_yhb where yhm='boss'") << false;
        QTest::newRow("made a judge") << QStringLiteral("update zvk_yhb set yhlx='2' where yhm='boss'") << false;
        QTest::newRow("made a unit account") << QStringLiteral("update zvk_yhb set yhlx='1' where yhm='boss'") << false;
        QTest::newRow("approval cancelled") << QStringLiteral("update zvk_yhb set sfsh='N' where yhm='boss'") << false;
        // Statements apart by ";".
        const QString madeAgain = QStringLiteral("delete from zvk_yhb where yhm='boss';"
                                                 "insert into zvk_yhb (yhm, mm, yhlx, xm, gzdw, sfsh, sqrq) values "
                                                 "('%1', 'x', '3', '新', '协会', 'Y', now())");
        // The remade row has the same name, role "3", unit "协会" and approval as before. Only its
        // sqrq (now()) differs from the older time set above.
        QTest::newRow("deleted and made again") << madeAgain.arg(QStringLiteral("boss")) << false;
        QTest::newRow("deleted and made again in other letters") << madeAgain.arg(QStringLiteral("BOSS")) << false;
        QTest::newRow("work unit changed") << QStringLiteral("update zvk_yhb set gzdw='协会二部' where yhm='boss'") << false;
        QTest::newRow("telephone changed") << QStringLiteral("update zvk_yhb set lxdh='13911112222' where yhm='boss'")
                                           << true;
        QTest::newRow("password changed") << QStringLiteral("update zvk_yhb set mm='x' where yhm='boss'") << true;
    }
    void aSuperUserWhoseRightsWereTakenWritesNothing()
    {
        QFETCH(QString, change);
        QFETCH(bool, writes);
        testdb::addAccount(conn(), QStringLiteral("boss"), QStringLiteral("bosspw"), db::UserRole::Super, true,
                           QStringLiteral("协会"));
        // Made some time ago, as an account that has been logged in with.
        QVERIFY(conn()->exec(QStringLiteral("update zvk_yhb set sqrq='2025-09-01 08:00:00' where yhm='boss'")).ok);
        // Two item rows give the clean-up something to delete: 0 remain when it writes, 2 when it
        // is refused.
        QVERIFY(conn()->exec(QStringLiteral("insert into zvk_mxxm (lbdm, mxxm, xmmc) values ('A1', 'X1', '手掷'), "
                                            "('A1', 'X2', '弹射')"))
                    .ok);
        // The login is recorded and checkWritesOfLoggedInAccount runs before the change, so the
        // change happens under a live login as the data column says.
        testdb::setLoggedIn(QStringLiteral("boss"), db::UserRole::Super, QStringLiteral("协会"));
        app::checkWritesOfLoggedInAccount();
        const db::ConnectionPtr other = root();
        // Multi-statement rows are split at ";" and run one by one, and each must succeed.
        // SkipEmptyParts drops the empty piece an empty change would give.
        for (const QString& statement : change.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            QVERIFY(other->exec(statement).ok);

        // 清空模型项目 with the password of the login.
        admin::PermissionsPage page;
        // The script answers the password prompt with the login's own password and the
        // confirmation with yes. lastMessage is then compared; unexpected is required to be empty
        // at the end.
        ui::DialogScript script;
        script.answerPassword(QStringLiteral("bosspw"));
        script.answerConfirm(true);
        admintest::child<QPushButton>(&page, "超级按钮6")->click();
        QCOMPARE(script.lastMessage(),
                 writes ? QStringLiteral("清空数据成功") : QStringLiteral("操作失败！\n") + kRevokedLine);
        // Rows are counted through the root connection, so the result does not depend on what the
        // login connection sees.
        QCOMPARE(countRows(root().get(), "zvk_mxxm"), writes ? 0 : 2);

        // A new approved super user.
        admin::userEditDialogParams().userEditMode = admin::UserEditDialogParams::Add;
        admin::userEditDialogParams().userEditListKind = 2;
        admin::UserEditDialog d;
        // Every text box of the form is filled so that only the rights check can refuse the save.
        const QList<std::pair<const char*, QString>> boxes = {
            {"用户名_编辑框1", "newboss"}, {"密码_编辑框2", "pw"},           {"确认密码_编辑框3", "pw"},
            {"姓名_编辑框4", "新"},        {"学校_编辑框5", "协会"},         {"学校地址_编辑框6", "路1号"},
            {"学校电话_编辑框7", "0571"},  {"个人电话_编辑框8", "139"}};
        for (const auto& [name, text] : boxes)
            admintest::child<QLineEdit>(&d, name)->setText(text);
        // The third entry of the type box is selected.
        admintest::child<QComboBox>(&d, "组合框1")->setCurrentIndex(2);
        admintest::child<QRadioButton>(&d, "单选框1")->click();
        admintest::child<QPushButton>(&d, "增加修改按钮")->click();
        QCOMPARE(script.lastMessage(), writes ? QStringLiteral("申请成功！") : QStringLiteral("申请失败！\n") + kRevokedLine);
        // newboss exists only when the save was allowed.
        QCOMPARE(countRows(root().get(), "zvk_yhb", " where yhm='newboss'"), writes ? 1 : 0);
        QVERIFY(script.unexpected().isEmpty());
    }

    // A super user who gives the own account a new work unit in the account
    // dialog goes on writing: the next save passes the account check.
    void anOwnNewWorkUnitKeepsTheRights()
    {
        // Two saves through the account dialog follow: first the own work unit, then the
        // telephone. The second one shows that the rights check accepts the unit the first save
        // stored.
        testdb::addAccount(conn(), QStringLiteral("boss"), QStringLiteral("bosspw"), db::UserRole::Super, true,
                           QStringLiteral("协会"));
        testdb::setLoggedIn(QStringLiteral("boss"), db::UserRole::Super, QStringLiteral("协会"));
        app::checkWritesOfLoggedInAccount();
        ui::DialogScript script;
        for (const auto& [box, text] : {std::pair{"学校_编辑框5", QStringLiteral("协会秘书处")},
                                        std::pair{"个人电话_编辑框8", QStringLiteral("13911112222")}}) {
            // The global parameters are set before each dialog is built, so both passes open
            // boss's own account in modify mode.
            admin::userEditDialogParams().userEditMode = admin::UserEditDialogParams::Modify;
            admin::userEditDialogParams().userEditListKind = admin::UserEditDialogParams::OfficialAccounts;
            admin::userEditDialogParams().userEditUserName = QStringLiteral("boss");
            admin::UserEditDialog d;
            // Required boxes that the loaded account leaves blank get "1" so that the form check
            // passes. Boxes that already hold text are not overwritten.
            for (const char* required : {"学校地址_编辑框6", "学校电话_编辑框7", "个人电话_编辑框8"})
                if (admintest::child<QLineEdit>(&d, required)->text().isEmpty())
                    admintest::child<QLineEdit>(&d, required)->setText(QStringLiteral("1"));
            admintest::child<QLineEdit>(&d, box)->setText(text);
            admintest::child<QPushButton>(&d, "增加修改按钮")->click();
            QCOMPARE(script.lastMessage(), QStringLiteral("修改成功！"));
        }
        // Both saves reached the table.
        QCOMPARE(admintest::accountColumn(root().get(), QStringLiteral("boss"), QStringLiteral("gzdw")),
                 QStringLiteral("协会秘书处"));
        QCOMPARE(admintest::accountColumn(root().get(), QStringLiteral("boss"), QStringLiteral("lxdh")),
                 QStringLiteral("13911112222"));
        // As the login read it, for the rest of the run.
        QCOMPARE(app::loginState().currentUserUnit, QStringLiteral("协会"));
        QVERIFY(script.unexpected().isEmpty());
    }

    // Judge assignments are rights of the account: deleting it from the list
    // removes them in the same step, so a new judge of the same name (in any
    // letter case), never assigned, sees no form at the old venue.
    void aDeletedJudgeTakesItsAssignmentsAlong()
    {
        // The judge is approved, and named in lower case so that the later "CP1" differs only in
        // letter case.
        admintest::UnitAccount judge{QStringLiteral("cp1"), QStringLiteral("裁判"), QStringLiteral("体校")};
        judge.role = db::UserRole::Judge;
        judge.audit = QStringLiteral("Y");
        admintest::insertAccount(conn(), judge);
        // Two venues of 一中, two forms of u1 at 一中 under A1 and A2, and assignments of cp1 to both
        // plus cp2 to A1.
        for (const QString& sql :
             {QStringLiteral("insert into zvk_mxjsdw (mxlb, dddw, qzcs) values ('A1', '一中', 'Y'), ('A2', '一中', 'Y')"),
              QStringLiteral("insert into zvk_bmxxb (yhm, mxlb, xx, dddw) values ('u1', 'A1', '一小', '一中'), "
                             "('u1', 'A2', '一小', '一中')"),
              QStringLiteral("insert into zvk_cpzc (yhm, xm, zclb, zcdw, qyf) values ('cp1', '裁判', 'A1', '一中', 'Y'), "
                             "('cp1', '裁判', 'A2', '一中', 'Y'), ('cp2', '别的', 'A1', '一中', 'Y')")})
            QVERIFY(conn()->exec(sql).ok);
        // Before the deletion, cp1's scope covers both forms.
        QCOMPARE(formsInJudgeScope(conn(), QStringLiteral("cp1")), 2);

        // The check is taken with "admin" from init still logged in, so the deletion is allowed.
        app::checkWritesOfLoggedInAccount();
        admin::PermissionsPage page;
        page.load();
        auto* list = admintest::child<ui::ReportList>(&page, "用户管理_超级列表框2");
        int row = -1;
        // The row is found by the user name in column 1; the last match is kept.
        for (int r = 0; r < list->rowCount(); ++r)
            if (list->text(r, 1) == QLatin1String("cp1"))
                row = r;
        QVERIFY(row >= 0);
        list->selectRow(row);
        ui::DialogScript script;
        script.answerConfirm(true);
        // This button is the delete on the selected account; the scripted yes answers its
        // confirmation.
        admintest::child<QPushButton>(&page, "按钮27")->click();
        QCOMPARE(script.lastMessage(), QStringLiteral("删除成功！"));
        QCOMPARE(countRows(root().get(), "zvk_yhb", " where yhm='cp1'"), 0);
        // The deletion removes cp1's assignments together with the account, while cp2's assignment
        // is left in place.
        QCOMPARE(countRows(root().get(), "zvk_cpzc", " where yhm='cp1'"), 0);
        QCOMPARE(countRows(root().get(), "zvk_cpzc", " where yhm='cp2'"), 1);

        judge.userName = QStringLiteral("CP1");
        admintest::insertAccount(conn(), judge);
        // The new "CP1" was never assigned and sees no form. cp2 still sees its one form under A1.
        QCOMPARE(formsInJudgeScope(conn(), QStringLiteral("CP1")), 0);
        QCOMPARE(formsInJudgeScope(conn(), QStringLiteral("cp2")), 1);
    }
};

// A full QApplication is created because the test builds pages and dialogs.
QTEST_MAIN(AccountRightsTest)
#include "account_rights_test.moc"
