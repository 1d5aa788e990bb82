// Self-registration from the login dialog and the audit status list.
#include "admin/AccountApplicationDialog.h"
#include "admin/AuditStatusWindow.h"
#include "admin/LoginCheck.h"
#include "app/Session.h"
#include "db/Codes.h"
#include "db/PasswordHash.h"
#include "support/TestDatabase.h"
#include "support/Typing.h"
#include "ui/Dialogs.h"
#include "ui/ReportList.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using admin::AccountApplicationDialog;
using admin::AuditStatusWindow;

namespace {
// The ten single-line boxes of the dialog, by object name, in the order that fillIn's defaults
// follow. The remark box is a QPlainTextEdit and is handled apart. Tests that loop over this list
// (emptied after success, emptied by reset, one refusal row each) cover exactly these ten boxes.
const QStringList kBoxes = {"用户名_编辑框1",   "密码_编辑框2",     "确认密码_编辑框3", "姓名_编辑框4",
                            "联系电话_编辑框8", "工作单位_编辑框5", "单位地址_编辑框6", "单位电话_编辑框7",
                            "电子邮件_编辑框9", "QQ号码_编辑框10"};

// findChild returns null when no child of that name and type exists, so a box renamed in the
// dialog makes callers dereference null instead of failing a check.
QLineEdit* box(QWidget* dialog, const QString& name) { return dialog->findChild<QLineEdit*>(name); }

// Fills every box; values overrides some by box name.
void fillIn(QWidget* dialog, const QMap<QString, QString>& values = {})
{
    // Paired with kBoxes by index. The password and its confirmation are equal so that a fill-in
    // without overrides passes every check, and the later tests compare the stored row against
    // these values.
    const QStringList defaults = {"xinxiao", "pw123456", "pw123456", "王老师", "13800000000",
                                  "新区实验小学", "新区路8号", "0411-888", "wang@example.org", "10001"};
    // Each box is cleared before typing so the typed text replaces what an earlier fill-in left
    // instead of being appended to it.
    for (int i = 0; i < kBoxes.size(); ++i) {
        QLineEdit* b = box(dialog, kBoxes.at(i));
        b->clear();
        // An override wins over the default even when it is an empty QString, and typing nothing
        // leaves the box empty; that is how each "empty" row of refusals_data blanks its box.
        testui::typeText(b, values.value(kBoxes.at(i), defaults.at(i)));
    }
    // The remark is set directly rather than typed. Without an override, values.value yields an
    // empty QString, so the remark starts empty unless a test names it.
    auto* remark = dialog->findChild<QPlainTextEdit*>(QStringLiteral("备注_编辑框11"));
    remark->setPlainText(values.value(QStringLiteral("备注_编辑框11")));
}

void pressApply(QWidget* dialog) { dialog->findChild<QPushButton*>(QStringLiteral("超级按钮1"))->click(); }
}  // namespace

// Each test starts from reset tables and a freshly opened login connection (see init). root_ seeds
// and reads tables directly, apart from the connection the dialog uses.
class ApplicationTest : public QObject {
    Q_OBJECT
    app::ClientConfiguration config_;
    // Opened once for the whole run. Checks read through it, so they see only what the dialog
    // actually wrote.
    db::ConnectionPtr root_;

    // Counts every account row, seeded ones included. For example, refusals expects 1 because
    // judge1 is seeded before the dialog runs.
    qint64 accountCount()
    {
        return root_->query(QStringLiteral("select count(*) from zvk_yhb")).readInt("count(*)");
    }

private slots:
    // One fresh database per run; config_ is kept so that init can reset the tables between tests.
    void initTestCase()
    {
        config_ = testdb::freshDatabase();
        root_ = testdb::rootConnection(config_.databaseName);
    }
    // Session state is reset before the login connection is reopened.
    // withoutConnectionTheApplicationFails drops that connection, so each test needs a new one.
    void init()
    {
        app::resetSessionState();
        testdb::resetTables(config_);
        testdb::openLoginConnection(config_);
    }

    void applicationWritesAnUnapprovedUnitAccount()
    {
        // The script records each message box instead of letting it block. Comparing the whole
        // list checks that exactly one message was shown.
        ui::DialogScript script;
        AccountApplicationDialog dialog;
        QCOMPARE(dialog.size(), QSize(568, 485));
        fillIn(&dialog);
        pressApply(&dialog);
        QCOMPARE(script.messages(), QStringList{"申请成功！"});
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // A successful application leaves every one of the ten boxes empty.
        for (const QString& name : kBoxes)
            QVERIFY2(box(&dialog, name)->text().isEmpty(), qPrintable(name));

        db::ResultSet r = root_->query(QStringLiteral("select * from zvk_yhb where yhm='xinxiao'"));
        QCOMPARE(r.rowCount(), 1);
        QCOMPARE(r.readText("yhlx"), QStringLiteral("1"));
        QCOMPARE(r.readText("sfsh"), QStringLiteral("N"));
        QCOMPARE(r.readText("xm"), QStringLiteral("王老师"));
        QCOMPARE(r.readText("lxdh"), QStringLiteral("13800000000"));
        QCOMPARE(r.readText("gzdw"), QStringLiteral("新区实验小学"));
        QCOMPARE(r.readText("dwdz"), QStringLiteral("新区路8号"));
        QCOMPARE(r.readText("dwdh"), QStringLiteral("0411-888"));
        QCOMPARE(r.readText("dzyj"), QStringLiteral("wang@example.org"));
        QCOMPARE(r.readText("qq"), QStringLiteral("10001"));
        // An empty remark is stored as an empty string, not as NULL.
        QVERIFY(!r.isNull("bz"));
        QCOMPARE(r.readText("bz"), QString());
        // The application date is the server time held in the login state, not the local clock.
        QCOMPARE(r.readDateTime("sqrq"), app::loginState().serverNow);
        // The password is stored as a hash: it differs from the typed text but verifies against
        // it.
        const QString stored = r.readText("mm");
        QVERIFY(stored != QStringLiteral("pw123456"));
        QCOMPARE(db::passwords::verifyPassword(stored, QStringLiteral("pw123456")), db::passwords::Check::Match);
    }

    void newAccountLogsInOnlyAfterApproval()
    {
        ui::DialogScript script;
        AccountApplicationDialog dialog;
        fillIn(&dialog, {{"备注_编辑框11", "第一次申请"}});
        pressApply(&dialog);
        QCOMPARE(script.lastMessage(), QStringLiteral("申请成功！"));
        QCOMPARE(root_->query(QStringLiteral("select bz from zvk_yhb")).readText("bz"), QStringLiteral("第一次申请"));

        // A unit account that is not yet approved is refused with its own message. It logs in once
        // sfsh is set to 'Y', and the unit it logs in with is the one typed in the application.
        admin::login::LoginOutcome o = admin::login::checkLogin(
            app::loginConnection(), db::UserRole::Unit, QStringLiteral("xinxiao"), QStringLiteral("pw123456"),
            QStringLiteral("Y"));
        QVERIFY(!o.ok);
        QCOMPARE(o.message, QStringLiteral("您的用户名还未审核，暂时不能登录。"));
        QVERIFY(root_->exec(QStringLiteral("update zvk_yhb set sfsh='Y' where yhm='xinxiao'")).ok);
        o = admin::login::checkLogin(app::loginConnection(), db::UserRole::Unit, QStringLiteral("xinxiao"),
                                     QStringLiteral("pw123456"), QStringLiteral("Y"));
        QVERIFY(o.ok);
        QCOMPARE(o.unit, QStringLiteral("新区实验小学"));
    }

    // One row for each of the ten boxes left empty, all expecting the fill-in message. Then three
    // more rows: a differing confirmation, and a name that clashes with the seeded judge1 account
    // either exactly or in other letter case. Only the confirmation row expects the password boxes
    // to be emptied.
    void refusals_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("passwordsEmptied");
        for (const QString& name : kBoxes)
            QTest::newRow(qPrintable(name + " empty")) << name << QString() << "带*号的请填写完整!" << false;
        QTest::newRow("confirmation differs") << "确认密码_编辑框3" << "pw123457" << "确认密码错误！" << true;
        QTest::newRow("name of a judge") << "用户名_编辑框1" << "judge1" << "用户名已存在！请换名。" << false;
        // The name check ignores letter case, so JUDGE1 clashes with judge1.
        QTest::newRow("name differs only in case") << "用户名_编辑框1" << "JUDGE1" << "用户名已存在！请换名。" << false;
    }
    void refusals()
    {
        QFETCH(QString, box);
        QFETCH(QString, value);
        QFETCH(QString, message);
        QFETCH(bool, passwordsEmptied);
        // An approved judge account gives the name rows something to clash with. An account count
        // of 1 afterwards means the refusal wrote nothing.
        testdb::addAccount(root_.get(), QStringLiteral("judge1"), QStringLiteral("x"), db::UserRole::Judge, true);
        ui::DialogScript script;
        AccountApplicationDialog dialog;
        fillIn(&dialog, {{box, value}});
        pressApply(&dialog);
        QCOMPARE(script.messages(), QStringList{message});
        QVERIFY(dialog.result() != QDialog::Accepted);
        QCOMPARE(accountCount(), 1);
        // Only a differing confirmation empties the two password boxes.
        const bool passwordBox = box == QStringLiteral("密码_编辑框2") || box == QStringLiteral("确认密码_编辑框3");
        QCOMPARE(::box(&dialog, QStringLiteral("密码_编辑框2"))->text().isEmpty(),
                 passwordsEmptied || box == QStringLiteral("密码_编辑框2"));
        QCOMPARE(::box(&dialog, QStringLiteral("确认密码_编辑框3"))->text().isEmpty(),
                 passwordsEmptied || box == QStringLiteral("确认密码_编辑框3"));
        // Refusals that are not about the passwords keep what was typed, whether empty or a
        // clashing name.
        if (!passwordBox)
            QCOMPARE(::box(&dialog, box)->text(), value);
        // A second box must keep its default: the work-unit box, or the address box when the
        // work-unit box is the one under test.
        const QString other = box == QStringLiteral("工作单位_编辑框5") ? QStringLiteral("单位地址_编辑框6")
                                                                        : QStringLiteral("工作单位_编辑框5");
        QVERIFY(!::box(&dialog, other)->text().isEmpty());
    }

    // An account deleted earlier leaves its forms and members under its
    // name: a new applicant of another unit may not take that name over,
    // the same unit applying again gets its data back.
    void aNameWhoseDataBelongsToAnotherUnitIsTaken_data()
    {
        QTest::addColumn<QString>("typedName");
        QTest::addColumn<QString>("formUnit");    // xx of a form under "xinxiao"; "-": no form
        QTest::addColumn<QString>("memberUnit");  // dw of a member owned by "xinxiao"; "-": none
        QTest::addColumn<QString>("typedUnit");
        QTest::addColumn<bool>("taken");
        // The name is taken when any form or owned member under it names a unit other than the
        // typed one, even if other data matches the unit.
        QTest::newRow("a form of another school") << "xinxiao" << "第一中学" << "-" << "新区实验小学" << true;
        QTest::newRow("a member of another school") << "xinxiao" << "-" << "第一中学" << "新区实验小学" << true;
        QTest::newRow("the name in other letters") << "XinXiao" << "第一中学" << "-" << "新区实验小学" << true;
        QTest::newRow("forms of the school, a member of another") << "xinxiao" << "新区实验小学" << "第一中学"
                                                                  << "新区实验小学" << true;
        QTest::newRow("the same school again") << "xinxiao" << "新区实验小学" << "新区实验小学" << "新区实验小学" << false;
        // The unit texts differ only in letter case and a trailing space, yet count as the same
        // unit, so the name is free.
        QTest::newRow("the same school as the server compares") << "xinxiao" << "Xinqu School" << "XINQU SCHOOL"
                                                                << "xinqu school " << false;
        // Data whose unit is empty makes no claim here. Compare the entries case, where a form
        // naming no unit does not free the name.
        QTest::newRow("data that names no unit") << "xinxiao" << "" << "" << "新区实验小学" << false;
        QTest::newRow("no data under the name") << "xinxiao" << "-" << "-" << "新区实验小学" << false;
    }
    void aNameWhoseDataBelongsToAnotherUnitIsTaken()
    {
        QFETCH(QString, typedName);
        QFETCH(QString, formUnit);
        QFETCH(QString, memberUnit);
        QFETCH(QString, typedUnit);
        QFETCH(bool, taken);
        // Seeded data always sits under "xinxiao" whatever name is typed, so the XinXiao row tests
        // a match that ignores case.
        if (formUnit != QLatin1String("-"))
            QVERIFY(root_->exec(QStringLiteral("insert into zvk_bmxxb (yhm, mxlb, xx) values ('xinxiao', 'A1', ?)"),
                                {formUnit})
                        .ok);
        // The member belongs to the name through user3; its dw gives the unit it claims.
        if (memberUnit != QLatin1String("-"))
            QVERIFY(root_->exec(QStringLiteral("insert into zvk_hyb (hyh, sfzh, xm, dw, user3) values "
                                               "('110101201001011234', '110101201001011234', '小明', ?, 'xinxiao')"),
                                {memberUnit})
                        .ok);
        // A member another account owns says nothing about this name.
        QVERIFY(root_->exec(QStringLiteral("insert into zvk_hyb (hyh, sfzh, xm, dw, user3) values "
                                           "('110101201001015678', '110101201001015678', '小红', '第九中学', 'other')"))
                    .ok);
        ui::DialogScript script;
        AccountApplicationDialog dialog;
        fillIn(&dialog, {{"用户名_编辑框1", typedName}, {"工作单位_编辑框5", typedUnit}});
        pressApply(&dialog);
        QCOMPARE(script.messages(), QStringList{taken ? QStringLiteral("用户名已存在！请换名。") : QStringLiteral("申请成功！")});
        // A taken name writes no account; a free one writes exactly one.
        QCOMPARE(accountCount(), taken ? 0 : 1);
        // The data stays as it is, either way.
        QCOMPARE(root_->query(QStringLiteral("select count(*) from zvk_bmxxb where yhm='xinxiao'")).readInt("count(*)"),
                 formUnit == QLatin1String("-") ? 0 : 1);
        // The count includes the member of "other", hence 1 or 2.
        QCOMPARE(root_->query(QStringLiteral("select count(*) from zvk_hyb")).readInt("count(*)"),
                 memberUnit == QLatin1String("-") ? 1 : 2);
    }

    // Entries carry no unit of their own: left under a name with no form
    // or member of the applicant's unit (forms cleared, the account cleared),
    // they are another school's athletes, and the name is taken. Entries
    // cleared too free it; score records alone hold nothing.
    void aNameWithEntriesLeftIsTaken_data()
    {
        QTest::addColumn<QString>("typedName");
        QTest::addColumn<bool>("entry");         // an athlete entry under "xinxiao"
        QTest::addColumn<bool>("score");         // a score record under "xinxiao"
        QTest::addColumn<QString>("formUnit");   // xx of a form under "xinxiao"; "-": no form
        QTest::addColumn<QString>("memberUnit"); // dw of a member owned by "xinxiao"; "-": none
        QTest::addColumn<bool>("taken");
        // Entries under the name make it taken unless a form or member of the applicant's unit is
        // also there. A form naming another unit, or no unit at all, does not free it.
        QTest::newRow("entries and scores only") << "xinxiao" << true << true << "-" << "-" << true;
        QTest::newRow("entries only, the name in other letters") << "XinXiao" << true << false << "-" << "-" << true;
        QTest::newRow("entries and a form of the school") << "xinxiao" << true << true << "新区实验小学" << "-" << false;
        QTest::newRow("entries and a form of the school as the server compares")
            << "xinxiao" << true << false << "新区实验小学 " << "-" << false;
        QTest::newRow("entries and a member of the school") << "xinxiao" << true << false << "-" << "新区实验小学" << false;
        QTest::newRow("entries and a form of another school") << "xinxiao" << true << false << "第一中学" << "-" << true;
        QTest::newRow("entries and a form that names no unit") << "xinxiao" << true << false << "" << "-" << true;
        // Score records alone never take the name.
        QTest::newRow("entries cleared, scores left") << "xinxiao" << false << true << "-" << "-" << false;
    }
    void aNameWithEntriesLeftIsTaken()
    {
        QFETCH(QString, typedName);
        QFETCH(bool, entry);
        QFETCH(bool, score);
        QFETCH(QString, formUnit);
        QFETCH(QString, memberUnit);
        QFETCH(bool, taken);
        if (entry)
            QVERIFY(root_->exec(QStringLiteral("insert into zvk_xsbm (yhm, lbdm, sfzh, xsxm, mxxm) values "
                                               "('xinxiao', 'TK', '330100201001011234', '甲学生', 'T01')"))
                        .ok);
        if (score)
            QVERIFY(root_->exec(QStringLiteral("insert into zvk_cjb (yhm, xsxm, sfzh, lbdm, mxxm, cj1) values "
                                               "('xinxiao', '甲学生', '330100201001011234', 'TK', 'T01', 9.5)"))
                        .ok);
        // The form's mxlb matches the entry's lbdm, and the member shares the entry's sfzh.
        if (formUnit != QLatin1String("-"))
            QVERIFY(root_->exec(QStringLiteral("insert into zvk_bmxxb (yhm, mxlb, xx) values ('xinxiao', 'TK', ?)"),
                                {formUnit})
                        .ok);
        if (memberUnit != QLatin1String("-"))
            QVERIFY(root_->exec(QStringLiteral("insert into zvk_hyb (hyh, sfzh, xm, dw, user3) values "
                                               "('330100201001011234', '330100201001011234', '甲学生', ?, 'xinxiao')"),
                                {memberUnit})
                        .ok);
        // Entries of another account say nothing about this name.
        QVERIFY(root_->exec(QStringLiteral("insert into zvk_xsbm (yhm, lbdm, sfzh, xsxm, mxxm) values "
                                           "('other', 'TK', '330100201001015678', '乙学生', 'T01')"))
                    .ok);
        ui::DialogScript script;
        AccountApplicationDialog dialog;
        fillIn(&dialog, {{"用户名_编辑框1", typedName}});
        pressApply(&dialog);
        QCOMPARE(script.messages(), QStringList{taken ? QStringLiteral("用户名已存在！请换名。") : QStringLiteral("申请成功！")});
        QCOMPARE(accountCount(), taken ? 0 : 1);
        // The entries stay as they are, either way.
        QCOMPARE(root_->query(QStringLiteral("select count(*) from zvk_xsbm")).readInt("count(*)"), entry ? 2 : 1);
    }

    // Both boxes limit length by GBK bytes, and each of these characters takes two bytes. The name
    // box keeps 15 of the 20 typed, which is 30 bytes. The password keeps "a" plus 9, which is 19
    // bytes; a tenth character would take it past its limit.
    void boxesCountGbkBytes()
    {
        AccountApplicationDialog dialog;
        QLineEdit* name = box(&dialog, QStringLiteral("用户名_编辑框1"));
        testui::typeText(name, QString(20, QChar(0x4e2d)));
        QCOMPARE(name->text(), QString(15, QChar(0x4e2d)));
        QLineEdit* password = box(&dialog, QStringLiteral("密码_编辑框2"));
        testui::typeText(password, QStringLiteral("a") + QString(12, QChar(0x4e2d)));
        QCOMPARE(password->text(), QStringLiteral("a") + QString(9, QChar(0x4e2d)));
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        QCOMPARE(box(&dialog, QStringLiteral("确认密码_编辑框3"))->echoMode(), QLineEdit::Password);
    }

    // Reset empties all ten boxes and the remark as well.
    void resetEmptiesEveryBox()
    {
        AccountApplicationDialog dialog;
        fillIn(&dialog, {{"备注_编辑框11", "备注"}});
        dialog.findChild<QPushButton*>(QStringLiteral("超级按钮2"))->click();
        for (const QString& name : kBoxes)
            QVERIFY(box(&dialog, name)->text().isEmpty());
        QVERIFY(dialog.findChild<QPlainTextEdit*>(QStringLiteral("备注_编辑框11"))->toPlainText().isEmpty());
    }

    // Cancel rejects the dialog and writes no account.
    void cancelWritesNothing()
    {
        AccountApplicationDialog dialog;
        fillIn(&dialog);
        dialog.findChild<QPushButton*>(QStringLiteral("超级按钮3"))->click();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(accountCount(), 0);
    }

    // With the session connection dropped, the application shows one message that is not the
    // success text. It writes nothing and leaves the boxes filled in.
    void withoutConnectionTheApplicationFails()
    {
        app::loginState().dbConnection.reset();
        ui::DialogScript script;
        AccountApplicationDialog dialog;
        fillIn(&dialog);
        pressApply(&dialog);
        QCOMPARE(script.messages().size(), 1);
        QVERIFY(script.lastMessage() != QStringLiteral("申请成功！"));
        QCOMPARE(box(&dialog, QStringLiteral("工作单位_编辑框5"))->text(), QStringLiteral("新区实验小学"));
        QCOMPARE(accountCount(), 0);
    }

    void auditListPutsUnapprovedFirst()
    {
        // Inserts account rows straight into the table, bypassing the dialog.
        const auto add = [this](const QString& user, const QString& role, const QString& unit, const QString& approved,
                                const QVariant& appliedAt) {
            QVERIFY(root_->exec(QStringLiteral("insert into zvk_yhb (yhm, mm, yhlx, gzdw, sfsh, sqrq) "
                                               "values (?, 'x', ?, ?, ?, ?)"),
                                {user, role, unit, approved, appliedAt})
                        .ok);
        };
        // Every row gets the same time of day, so only the day decides the order.
        const auto at = [](int day) { return QVariant(QDateTime(QDate(2026, 2, day), QTime(9, 30, 0))); };
        add("a", "1", "甲校", "Y", at(1));
        add("b", "1", "乙校", "N", at(2));
        add("c", "1", "丙校", "Y", at(5));
        add("d", "1", "丁校", "N", at(4));
        // A row with role "2" is not a unit account and does not appear in the list.
        add("e", "2", "裁判单位", "N", at(9));  // not a unit account
        // A row with no application date is still listed, with an empty date cell.
        add("f", "1", "戊校", "Y", QVariant());  // no application date
        ui::DialogScript script;
        AccountApplicationDialog dialog;
        QStringList rows;
        QString caption;
        // Queued with zero delay, so it runs once the modal window's event loop is running. It
        // reads the rows and closes the window, which lets click() return.
        QTimer::singleShot(0, [&] {
            auto* window = qobject_cast<AuditStatusWindow*>(QApplication::activeModalWidget());
            QVERIFY(window);
            caption = window->windowTitle();
            ui::ReportList* list = window->findChild<ui::ReportList*>(QStringLiteral("超级列表框1"));
            for (int i = 0; i < list->rowCount(); ++i)
                rows << list->rowTexts(i).join('|');
            window->close();
        });
        dialog.findChild<QPushButton*>(QStringLiteral("超级按钮4"))->click();
        QCOMPARE(caption, QStringLiteral("审核情况"));
        // Unapproved rows come first, then approved ones. Within each group rows run from latest
        // date to earliest, and the row without a date comes last. The first column counts from 1,
        // and dates show only the day.
        QCOMPARE(rows, (QStringList{"1|丁校|N|2026-02-04", "2|乙校|N|2026-02-02", "3|丙校|Y|2026-02-05",
                                    "4|甲校|Y|2026-02-01", "5|戊校|Y|"}));
    }

    void auditListShowsAFreshApplication()
    {
        // An approved unit account of another school, already in place before the application.
        testdb::addAccount(root_.get(), QStringLiteral("old"), QStringLiteral("x"), db::UserRole::Unit, true,
                           QStringLiteral("老校"));
        // A fixed server time makes the stored application date known in advance.
        app::loginState().serverNow = QDateTime(QDate(2026, 5, 6), QTime(7, 8, 9));
        ui::DialogScript script;
        AccountApplicationDialog dialog;
        fillIn(&dialog);
        pressApply(&dialog);
        // Built directly, with no modal loop; its list is filled when the window is constructed.
        AuditStatusWindow window;
        ui::ReportList* list = window.list();
        QCOMPARE(list->rowTexts(0), (QStringList{"1", "新区实验小学", "N", "2026-05-06"}));
        // The fresh, unapproved application is listed above the approved account.
        QCOMPARE(list->text(1, 1), QStringLiteral("老校"));
        QCOMPARE(list->headerItem()->text(3), QStringLiteral("申请日期"));
    }
};

// QTEST_MAIN creates the QApplication that the widgets and modal dialogs need, then runs every
// private slot.
QTEST_MAIN(ApplicationTest)
#include "application_test.moc"
