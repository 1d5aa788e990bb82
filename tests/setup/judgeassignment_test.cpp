// Judge assignments: the venues offered per category, ticking and dates, and
// 执行 writing the judge's details and the ticked rows all or nothing.
#include "app/Session.h"
#include "db/Codes.h"
#include "setup/JudgeAssignmentDialog.h"
#include "setup/JudgeAssignmentRows.h"
#include "support/TestDatabase.h"
#include "support/Typing.h"
#include "ui/CellGrid.h"
#include "ui/Dialogs.h"
#include "ui/GbkLineEdit.h"
#include "ui/ReportList.h"

#include <QPushButton>
#include <QtTest>
#include <memory>

using setup::JudgeAssignmentDialog;

namespace {
// The judge whose assignments the dialog edits. "cp2" in init is a second judge whose rows must
// stay untouched.
const QString kJudge = QStringLiteral("cp1");

db::Connection* conn() { return app::loginConnection(); }

// A failed QVERIFY2 returns from this helper, not from the calling test. The failure is still
// recorded, and the message carries the server error and the statement.
void exec(const QString& sql, const QVariantList& values = {})
{
    db::SqlStatus st = conn()->exec(sql, values);
    QVERIFY2(st.ok, qPrintable(st.error.message + QStringLiteral(" in ") + sql));
}

// Adds a venue for a category with two flags. init and categoryListsTheServedVenues show the
// dialog offers a venue when qzcs is 'Y', or qzcs is 'N' and sfcy is 'Y'. Empty or NULL qzcs is
// not offered.
void venue(const QString& unit, const QVariant& forced, const QVariant& optedIn, const QString& category = QStringLiteral("A"))
{
    exec(QStringLiteral("insert into zvk_mxjsdw (mxlb, dddw, qzcs, sfcy) values (?, ?, ?, ?)"),
         {category, unit, forced, optedIn});
}

// Adds an assignment with the old name '旧名', scope 总裁判 and co-judges 甲, 乙, 丙. Start and end may be
// dates, strings or NULL.
void assignment(const QString& judge, const QString& category, const QString& unit, const QVariant& start,
                const QVariant& end)
{
    exec(QStringLiteral("insert into zvk_cpzc (yhm, xm, zclb, zcdw, zcfw, hzcp1, hzcp2, hzcp3, zcqsrq, zcjsrq, qyf) "
                        "values (?, '旧名', ?, ?, '总裁判', '甲', '乙', '丙', ?, ?, 'Y')"),
         {judge, category, unit, start, end});
}

// Every assignment row and the judge's account, as comparable text.
QStringList snapshot()
{
    QStringList out;
    // The fixed order makes two snapshots comparable. ifnull writes '-' for NULL dates because
    // MySQL's concat_ws skips NULL arguments, which would shift the fields.
    db::ResultSet r = conn()->query(QStringLiteral(
        "select concat_ws('/', yhm, xm, zclb, zcdw, zcfw, hzcp1, hzcp2, hzcp3, ifnull(zcqsrq, '-'), "
        "ifnull(zcjsrq, '-'), qyf) as t from zvk_cpzc order by yhm, zclb, zcdw"));
    for (r.seekRow(0); !r.atEnd(); r.nextRow())
        out << r.readText(QStringLiteral("t"));
    db::ResultSet a = conn()->query(
        QStringLiteral("select concat_ws('/', xm, gzdw, lxdh) as t from zvk_yhb where yhm=?"), {kJudge});
    // The account line goes last, where executeWritesTheTickedRowsAndTheJudge reads it with
    // last().
    out << a.readText(QStringLiteral("t"));
    return out;
}

QStringList assignmentsOf(const QString& judge, const QString& category)
{
    QStringList out;
    // Only one judge and category, ordered by venue, with the name included so renames can be
    // checked.
    db::ResultSet r = conn()->query(
        QStringLiteral("select concat_ws('/', xm, zcdw, zcfw, hzcp1, hzcp2, hzcp3, ifnull(zcqsrq, '-'), "
                       "ifnull(zcjsrq, '-'), qyf) as t from zvk_cpzc where yhm=? and zclb=? order by zcdw"),
        {judge, category});
    for (r.seekRow(0); !r.atEnd(); r.nextRow())
        out << r.readText(QStringLiteral("t"));
    return out;
}
}  // namespace

class JudgeAssignmentTest : public QObject {
    Q_OBJECT

    app::ClientConfiguration config_;
    std::unique_ptr<JudgeAssignmentDialog> dialog_;

    // Widgets are found by object name through the dialog, so the names below must match the
    // dialog's own.
    template <typename T>
    T* child(const char* name)
    {
        return testui::findNamed<T>(dialog_.get(), QString::fromUtf8(name));
    }
    ui::CellGrid* grid() { return child<ui::CellGrid>("高级表格1"); }
    ui::ReportList* categories() { return child<ui::ReportList>("超级列表框1"); }
    void execute() { child<QPushButton>("按钮1")->click(); }

    // Assigning a new dialog destroys the previous one, so a reopen reads the database afresh.
    void open() { dialog_ = std::make_unique<JudgeAssignmentDialog>(kJudge); }

    void chooseCategory(const QString& code)
    {
        // Matches the category code in column 0. QFAIL returns only from this helper, as in exec.
        for (int i = 0; i < categories()->rowCount(); ++i)
            if (categories()->text(i, 0) == code) {
                categories()->selectRow(i);
                return;
            }
        QFAIL("category not listed");
    }

    int rowOf(const QString& unit)
    {
        // Grid row 0 holds the column titles, so venues start at row 1; -1 means the venue is not
        // listed.
        for (int r = 1; r < grid()->gridRows(); ++r)
            if (grid()->cellText(r, 1) == unit)
                return r;
        return -1;
    }

    // As a click on the check box does.
    void tick(int row, bool ticked)
    {
        // item() counts data rows without the title row, hence row - 1: grid row 1 is item row 0.
        grid()->item(row - 1, 0)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    }

    // The trigger comes from executeIsAllOrNothing and needs the root connection. It is dropped
    // before and after each test so a failed test cannot leave it blocking inserts.
    void dropTrigger()
    {
        testdb::rootConnection(config_.databaseName)->exec(QStringLiteral("drop trigger if exists refuse_venue"));
    }

private slots:
    void initTestCase()
    {
        // One fresh database for the whole class; init resets its tables before each test.
        config_ = testdb::freshDatabase();
        testdb::openLoginConnection(config_);
    }

    void init()
    {
        dropTrigger();
        testdb::resetTables(config_);
        // Runs as a super user; executeChecksFirst lowers the role to see the refusal.
        testdb::setLoggedIn(QStringLiteral("admin"), db::UserRole::Super);
        testdb::addAccount(conn(), kJudge, QStringLiteral("pw-1"), db::UserRole::Judge, true, QStringLiteral("裁判协会"));
        exec(QStringLiteral("update zvk_yhb set xm='王裁判', lxdh='13900001111' where yhm=?"), {kJudge});
        testdb::addAccount(conn(), QStringLiteral("cp2"), QStringLiteral("pw-2"), db::UserRole::Judge, true);
        // Inserted as B, C, A, with B disabled. openingShowsTheJudgeAndCategories expects the
        // dialog to list them as A, C, B.
        exec(QStringLiteral("insert into zvk_mxlb (lbdm, lbmc, sfqy) values ('B', '车模', 'N'), ('C', '船模', 'Y'), "
                            "('A', '航模', 'Y')"));
        venue(QStringLiteral("甲校"), QStringLiteral("Y"), QString(""));
        venue(QStringLiteral("乙校"), QStringLiteral("N"), QStringLiteral("Y"));
        venue(QStringLiteral("庚校"), QStringLiteral("Y"), QStringLiteral("N"));
        venue(QStringLiteral("丙校"), QStringLiteral("N"), QStringLiteral("N"));
        venue(QStringLiteral("丁校"), QStringLiteral("N"), QString(""));
        venue(QStringLiteral("戊校"), QString(""), QStringLiteral("Y"));
        venue(QStringLiteral("己校"), QVariant(), QStringLiteral("Y"));
        // 甲校 has real dates. 乙校 stores the old empty date 0100-01-01. 丙校 is assigned although the
        // venue is not offered. The C row has no offered venue, and cp2's row must survive every
        // execute.
        assignment(kJudge, QStringLiteral("A"), QStringLiteral("甲校"), QDate(2026, 5, 1), QDate(2026, 5, 3));
        assignment(kJudge, QStringLiteral("A"), QStringLiteral("乙校"), QStringLiteral("0100-01-01"),
                   QStringLiteral("0100-01-01"));
        assignment(kJudge, QStringLiteral("A"), QStringLiteral("丙校"), QVariant(), QVariant());  // venue opted out
        assignment(kJudge, QStringLiteral("C"), QStringLiteral("甲校"), QVariant(), QVariant());
        assignment(QStringLiteral("cp2"), QStringLiteral("A"), QStringLiteral("甲校"), QVariant(), QVariant());
    }

    void cleanup()
    {
        dialog_.reset();
        dropTrigger();
    }

    // ------------------------------------------------------------ plain rules

    void dates()
    {
        // A null date and a year-100 date both store as NULL and show as an empty date; a real
        // date passes through both ways.
        QCOMPARE(setup::judging::storedDate(QDate()), QVariant());
        QCOMPARE(setup::judging::storedDate(QDate(100, 1, 1)), QVariant());
        QCOMPARE(setup::judging::storedDate(QDate(2026, 5, 1)), QVariant(QDate(2026, 5, 1)));
        QCOMPARE(setup::judging::shownDate(QDateTime()), QDate());
        QCOMPARE(setup::judging::shownDate(QDateTime(QDate(100, 1, 1), QTime(0, 0))), QDate());
        QCOMPARE(setup::judging::shownDate(QDateTime(QDate(2026, 5, 1), QTime(0, 0))), QDate(2026, 5, 1));
    }

    // Column numbers 2 to 5 are scope and the three co-judges. A Chinese character counts as two
    // bytes, so the co-judge limit is 50 bytes and the scope limit is 100.
    void textLengths_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("chosen");
        QTest::addColumn<bool>("refused");
        const QString fifty = QString(25, QChar(0x88C1));  // 25 Chinese characters: 50 bytes
        QTest::newRow("co-judge at the limit") << 3 << fifty << true << false;
        QTest::newRow("co-judge one byte over") << 4 << fifty + QStringLiteral("a") << true << true;
        QTest::newRow("scope at the limit") << 2 << fifty + fifty << true << false;
        QTest::newRow("scope over") << 2 << fifty + fifty + QStringLiteral("a") << true << true;
        // The co-judge three column holds 100 bytes, over its 50-byte limit, but an unticked row
        // is not checked.
        QTest::newRow("unticked rows are not written") << 5 << fifty + fifty << false << false;
    }
    void textLengths()
    {
        QFETCH(int, column);
        QFETCH(QString, text);
        QFETCH(bool, chosen);
        QFETCH(bool, refused);
        setup::judging::AssignmentRow row;
        row.chosen = chosen;
        // Maps grid columns 2 to 5 onto the row's text fields.
        QString* cells[] = {&row.scope, &row.coJudge1, &row.coJudge2, &row.coJudge3};
        *cells[column - 2] = text;
        // An empty row goes first so the faulty one is reported as 第2行, counting from 1.
        const QString problem = setup::judging::overlongText({setup::judging::AssignmentRow{}, row});
        QCOMPARE(!problem.isEmpty(), refused);
        if (refused) {
            QVERIFY(problem.contains(QStringLiteral("第2行")));
            QVERIFY(problem.contains(setup::judging::assignmentColumns().at(column).title));
        }
    }

    // ------------------------------------------------------------ the dialog

    void openingShowsTheJudgeAndCategories()
    {
        // Name, unit and phone come from the judge's account; 编辑框4 starts empty. The grid holds
        // only its title row until a category is chosen.
        open();
        QCOMPARE(dialog_->windowTitle(), QStringLiteral("裁判执裁维护"));
        QCOMPARE(child<ui::GbkLineEdit>("编辑框1")->text(), QStringLiteral("王裁判"));
        QCOMPARE(child<ui::GbkLineEdit>("编辑框2")->text(), QStringLiteral("裁判协会"));
        QCOMPARE(child<ui::GbkLineEdit>("编辑框3")->text(), QStringLiteral("13900001111"));
        QCOMPARE(child<ui::GbkLineEdit>("编辑框4")->text(), QString());
        QCOMPARE(categories()->rowCount(), 3);
        QCOMPARE(categories()->rowTexts(0), (QStringList{QStringLiteral("A"), QStringLiteral("航模"), QStringLiteral("Y")}));
        QCOMPARE(categories()->text(1, 0), QStringLiteral("C"));
        QCOMPARE(categories()->text(2, 0), QStringLiteral("B"));
        QCOMPARE(grid()->gridRows(), 1);
        QCOMPARE(grid()->gridColumns(), 8);
        const QStringList titles{QStringLiteral("选择"),       QStringLiteral("执裁定点单位"), QStringLiteral("执裁范围"),
                                 QStringLiteral("合作裁判一"), QStringLiteral("合作裁判二"),   QStringLiteral("合作裁判三"),
                                 QStringLiteral("启用日期"),   QStringLiteral("结束日期")};
        const QList<int> widths{36, 200, 60, 65, 65, 65, 100, 100};
        for (int c = 0; c < 8; ++c) {
            QCOMPARE(grid()->cellText(0, c), titles.at(c));
            QCOMPARE(grid()->columnWidth(c), widths.at(c));
        }
        QCOMPARE(grid()->columnKind(0), ui::CellGrid::CellKind::CheckBox);
        QCOMPARE(grid()->columnKind(7), ui::CellGrid::CellKind::Date);
    }

    void categoryListsTheServedVenues()
    {
        open();
        chooseCategory(QStringLiteral("A"));
        // Three offered venues plus the title row. 丙校, though assigned, is not offered and is not
        // shown.
        QCOMPARE(grid()->gridRows(), 4);
        QStringList units;
        for (int r = 1; r < grid()->gridRows(); ++r)
            units << grid()->cellText(r, 1);
        units.sort();
        QStringList expected{QStringLiteral("甲校"), QStringLiteral("乙校"), QStringLiteral("庚校")};
        expected.sort();
        QCOMPARE(units, expected);

        const int first = rowOf(QStringLiteral("甲校"));
        QVERIFY(grid()->isChecked(first, 0));
        QCOMPARE(grid()->cellText(first, 2), QStringLiteral("总裁判"));
        QCOMPARE(grid()->cellText(first, 3), QStringLiteral("甲"));
        QCOMPARE(grid()->cellText(first, 5), QStringLiteral("丙"));
        QCOMPARE(grid()->cellText(first, 6), QStringLiteral("2026年5月1日"));
        QCOMPARE(grid()->cellText(first, 7), QStringLiteral("2026年5月3日"));
        // The venue column stays locked; on a ticked row the other cells are editable.
        QVERIFY(grid()->isCellLocked(first, 1));
        QVERIFY(!grid()->isCellLocked(first, 2));
        QVERIFY(!grid()->isCellLocked(first, 7));

        // The stored 0100-01-01 shows as empty dates.
        const int old = rowOf(QStringLiteral("乙校"));  // the old empty date shows empty
        QVERIFY(grid()->isChecked(old, 0));
        QCOMPARE(grid()->cellText(old, 6), QString());
        QCOMPARE(grid()->cellText(old, 7), QString());

        // An offered venue without an assignment is unticked, and its cells are empty and locked.
        const int free = rowOf(QStringLiteral("庚校"));
        QVERIFY(!grid()->isChecked(free, 0));
        QCOMPARE(grid()->cellText(free, 2), QString());
        for (int c = 1; c <= 7; ++c)
            QVERIFY(grid()->isCellLocked(free, c));

        // Another category: the grid is laid out anew.
        chooseCategory(QStringLiteral("B"));
        QCOMPARE(grid()->gridRows(), 1);
        QCOMPARE(grid()->gridColumns(), 8);
    }

    // Unticking empties and locks columns 2 to 7. Ticking again unlocks them but does not bring
    // back the old values.
    void tickingUnlocksAndUntickingEmpties()
    {
        open();
        chooseCategory(QStringLiteral("A"));
        const int r = rowOf(QStringLiteral("甲校"));
        tick(r, false);
        for (int c = 2; c <= 7; ++c) {
            QVERIFY(grid()->isCellLocked(r, c));
            QCOMPARE(grid()->cellText(r, c), QString());
        }
        QCOMPARE(grid()->cellText(r, 1), QStringLiteral("甲校"));
        tick(r, true);
        for (int c = 2; c <= 7; ++c) {
            QVERIFY(!grid()->isCellLocked(r, c));
            QCOMPARE(grid()->cellText(r, c), QString());
        }
        QVERIFY(grid()->isCellLocked(r, 1));
    }

    // Execute rewrites this judge's rows for the chosen category from the ticked rows and updates
    // the account from the three boxes. The new name lands on 甲校 too, though that row was not
    // edited.
    void executeWritesTheTickedRowsAndTheJudge()
    {
        ui::DialogScript script;
        open();
        chooseCategory(QStringLiteral("A"));
        tick(rowOf(QStringLiteral("乙校")), false);
        const int r = rowOf(QStringLiteral("庚校"));
        tick(r, true);
        grid()->setCellText(r, 2, QStringLiteral("副裁判"));
        grid()->setCellText(r, 4, QStringLiteral("孙"));
        grid()->setCellText(r, 6, QStringLiteral("2026年6月2日"));
        child<ui::GbkLineEdit>("编辑框1")->clear();
        testui::typeText(child<ui::GbkLineEdit>("编辑框1"), QStringLiteral("王新名"));
        child<ui::GbkLineEdit>("编辑框2")->setText(QStringLiteral("新单位"));
        child<ui::GbkLineEdit>("编辑框3")->setText(QStringLiteral("800"));
        execute();
        QCOMPARE(script.messages(), QStringList{QStringLiteral("执行成功！")});

        // Dates are stored with a midnight time. The end date left empty on 庚校 is stored as NULL,
        // shown here as '-'.
        QStringList expected{
            QStringLiteral("王新名/甲校/总裁判/甲/乙/丙/2026-05-01 00:00:00/2026-05-03 00:00:00/Y"),
            QStringLiteral("王新名/庚校/副裁判//孙//2026-06-02 00:00:00/-/Y"),
        };
        QStringList stored = assignmentsOf(kJudge, QStringLiteral("A"));
        stored.sort();
        expected.sort();
        QCOMPARE(stored, expected);  // 乙校 unticked, 丙校 no longer a served venue
        // Other categories and other judges are not touched.
        QCOMPARE(assignmentsOf(kJudge, QStringLiteral("C")).size(), 1);
        QCOMPARE(assignmentsOf(QStringLiteral("cp2"), QStringLiteral("A")).size(), 1);
        QCOMPARE(snapshot().last(), QStringLiteral("王新名/新单位/800"));

        // Shown again: the empty end date stays empty.
        open();
        chooseCategory(QStringLiteral("A"));
        const int again = rowOf(QStringLiteral("庚校"));
        QVERIFY(grid()->isChecked(again, 0));
        QCOMPARE(grid()->cellText(again, 6), QStringLiteral("2026年6月2日"));
        QCOMPARE(grid()->cellText(again, 7), QString());
        QVERIFY(!grid()->isChecked(rowOf(QStringLiteral("乙校")), 0));
    }

    // C has no offered venues, so execute with an empty grid deletes the judge's C row and leaves
    // the three A rows.
    void executeWithoutServedVenuesRemovesTheCategorysRows()
    {
        ui::DialogScript script;
        open();
        chooseCategory(QStringLiteral("C"));
        QCOMPARE(grid()->gridRows(), 1);
        execute();
        QCOMPARE(script.messages(), QStringList{QStringLiteral("执行成功！")});
        QVERIFY(assignmentsOf(kJudge, QStringLiteral("C")).isEmpty());
        QCOMPARE(assignmentsOf(kJudge, QStringLiteral("A")).size(), 3);
    }

    void executeChecksFirst_data()
    {
        QTest::addColumn<bool>("chooseOne");
        QTest::addColumn<QString>("emptyBox");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("message");
        // The role column carries db::UserRole values as text; the last row keeps a category and
        // filled boxes, so only the role can cause the refusal.
        QTest::newRow("no category") << false << QString() << db::UserRole::Super
                                     << QStringLiteral("在执行前，请选择竞赛类别！！！");
        QTest::newRow("no name") << true << QStringLiteral("编辑框1") << db::UserRole::Super
                                 << QStringLiteral("请填写裁判姓名、单位、联系电话！");
        QTest::newRow("no unit") << true << QStringLiteral("编辑框2") << db::UserRole::Super
                                 << QStringLiteral("请填写裁判姓名、单位、联系电话！");
        QTest::newRow("no phone") << true << QStringLiteral("编辑框3") << db::UserRole::Super
                                  << QStringLiteral("请填写裁判姓名、单位、联系电话！");
        QTest::newRow("not a super user") << true << QString() << db::UserRole::Judge
                                          << QStringLiteral("只有超级用户才能进行此操作！");
    }
    // Unticking 甲校 means any write would change the database, so an unchanged snapshot shows
    // nothing was written. Each case also expects exactly one message.
    void executeChecksFirst()
    {
        QFETCH(bool, chooseOne);
        QFETCH(QString, emptyBox);
        QFETCH(QString, role);
        QFETCH(QString, message);
        ui::DialogScript script;
        const QStringList before = snapshot();
        open();
        if (chooseOne) {
            chooseCategory(QStringLiteral("A"));
            tick(rowOf(QStringLiteral("甲校")), false);
        }
        if (!emptyBox.isEmpty())
            dialog_->findChild<ui::GbkLineEdit*>(emptyBox)->clear();
        // The role is lowered after the dialog opens, so the check happens when 执行 is pressed.
        app::loginState().currentUserRole = role;
        execute();
        QCOMPARE(script.messages(), QStringList{message});
        QCOMPARE(snapshot(), before);
    }

    // Each fault is on 庚校: the trigger refuses only that venue's insert, the emoji sits in
    // co-judge one, and 26 Chinese characters are 52 bytes in co-judge three. Earlier rows of the
    // same execute must be undone too.
    void executeIsAllOrNothing_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("reason");  // the second line; empty: none
        QTest::newRow("an insert refused by the server") << QStringLiteral("trigger") << QString();
        // For the emoji row, the expected reason is the character itself, found in the second
        // line.
        QTest::newRow("a character GBK cannot hold") << QStringLiteral("emoji") << QString::fromUtf8("\xF0\x9F\x8F\x81");
        QTest::newRow("text too long") << QStringLiteral("long") << QStringLiteral("的内容过长");
        // The judge's account gone meanwhile: see the stale saves test.
    }
    void executeIsAllOrNothing()
    {
        QFETCH(QString, fault);
        QFETCH(QString, reason);
        ui::DialogScript script;
        open();
        chooseCategory(QStringLiteral("A"));
        tick(rowOf(QStringLiteral("乙校")), false);
        const int r = rowOf(QStringLiteral("庚校"));
        tick(r, true);
        grid()->setCellText(r, 2, QStringLiteral("副裁判"));
        // A new name that must not reach the account if the execute fails.
        child<ui::GbkLineEdit>("编辑框1")->setText(QStringLiteral("不该写入"));
        if (fault == QStringLiteral("trigger")) {
            db::SqlStatus st = testdb::rootConnection(config_.databaseName)
                                   ->exec(QStringLiteral("create trigger refuse_venue before insert on zvk_cpzc for each row "
                                                         "begin if new.zcdw = '庚校' then signal sqlstate '45000' "
                                                         "set message_text = 'refused'; end if; end"));
            QVERIFY2(st.ok, qPrintable(st.error.message));
        } else if (fault == QStringLiteral("emoji")) {
            grid()->setCellText(r, 3, QStringLiteral("赵") + QString::fromUtf8("\xF0\x9F\x8F\x81"));
        } else {
            grid()->setCellText(r, 5, QString(26, QChar(0x88C1)));
        }
        // Taken after the trigger is created and the grid edited, just before execute.
        const QStringList before = snapshot();
        execute();
        QCOMPARE(script.messages().size(), 1);
        const QString shown = script.lastMessage();
        // The first line is always 执行失败！; a server refusal shows only that line.
        QCOMPARE(shown.section('\n', 0, 0), QStringLiteral("执行失败！"));
        if (reason.isEmpty())
            QCOMPARE(shown, QStringLiteral("执行失败！"));
        else
            QVERIFY2(shown.section('\n', 1).contains(reason), qPrintable(shown));
        QVERIFY(!script.messages().contains(QStringLiteral("执行成功！")));
        QCOMPARE(snapshot(), before);
        // The dialog keeps what was entered.
        QVERIFY(grid()->isChecked(r, 0));
        QCOMPARE(grid()->cellText(r, 2), QStringLiteral("副裁判"));
    }

    // 按钮2 closes with Rejected and writes nothing, even with 甲校 unticked.
    void closeSavesNothing()
    {
        const QStringList before = snapshot();
        open();
        chooseCategory(QStringLiteral("A"));
        tick(rowOf(QStringLiteral("甲校")), false);
        child<QPushButton>("按钮2")->click();
        QCOMPARE(dialog_->result(), int(QDialog::Rejected));
        QCOMPARE(snapshot(), before);
    }
};

// QTEST_MAIN creates an application object, which the dialog's widgets need.
QTEST_MAIN(JudgeAssignmentTest)
#include "judgeassignment_test.moc"
