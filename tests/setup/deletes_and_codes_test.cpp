// Deleting a category or an item that registrations still name is refused,
// saying what holds it, so that a category or item made later under the same
// code cannot take last season's rows over; judges' assignments go with a
// deleted category. Codes are stored without surrounding blanks, and one
// stored with them can still be corrected.
#include "app/Session.h"
#include "db/Codes.h"
#include "setup/HostUnitsPage.h"
#include "setup/ItemManagementPage.h"
#include "support/TestDatabase.h"
#include "support/Typing.h"
#include "ui/Dialogs.h"
#include "ui/ReportList.h"
#include "setup/SetupPageDriving.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QtTest>
#include <memory>

using namespace setuptest;

namespace {
const QString kEntry = QStringLiteral(
    "insert into zvk_xsbm (yhm, lbdm, sfzh, mxxm, xsxm, xb) values ('u1', 'AB', '0001', 'A1', '选手甲', '男')");
const QString kScore = QStringLiteral(
    "insert into zvk_cjb (yhm, sfzh, lbdm, mxxm, xsxm, cj1, cj2) values ('u1', '0001', 'AB', 'A1', '选手甲', 7, 9)");
const QString kForm = QStringLiteral("insert into zvk_bmxxb (yhm, mxlb, xx, dddw) values ('u1', 'AB', '实验小学', '一中')");
}  // namespace

class DeletesAndCodesTest : public QObject {
    Q_OBJECT
    app::ClientConfiguration config_;
    db::ConnectionPtr root_;
    std::unique_ptr<setup::ItemManagementPage> page_;

    QWidget* page() { return page_.get(); }
    ui::ReportList* categoryList() { return named<ui::ReportList>(page(), "模型类别_超级列表框1"); }
    ui::ReportList* itemList() { return named<ui::ReportList>(page(), "类别项目_超级列表框2"); }
    QLineEdit* codeBox() { return named<QLineEdit>(page(), "编辑框5"); }
    void click(const char* button) { named<QPushButton>(page(), button)->click(); }

    void exec(const QString& sql, const QVariantList& values = {})
    {
        const db::SqlStatus st = root_->exec(sql, values);
        QVERIFY2(st.ok, qPrintable(st.error.message + QStringLiteral(" in ") + sql));
    }
    void seedCategory(const QString& code)
    {
        exec(QStringLiteral("insert into zvk_mxlb (lbdm, lbmc, sfqy, qsrq, jsrq, zdxzxm, hyz, scrq) "
                            "values (?, '航空模型', 'Y', '2026-03-01', '2026-04-30', 4, 'N', '2026-01-02')"),
             {code});
        exec(QStringLiteral("insert into zvk_mxjsdw (mxlb, dddw, qzcs) values (?, '一中', 'Y')"), {code});
    }
    void seedItem(const QString& category, const QString& code)
    {
        exec(QStringLiteral("insert into zvk_mxxm (lbdm, lbmc, mxxm, xmmc, xmdyzb, cjs, lc, lrfs, cjbt, cjgs, pmfs, "
                            "jjbl1, jjbl2, jjbl3, sftt) values (?, '航空模型', ?, '手掷', 7, 1, 1, 1, '成绩|总分', 'cj1', "
                            "'cj11 DESC', 10, 30, 60, 'N')"),
             {category, code});
    }
    void reload() { page_->load(); }
    void chooseCategory(const QString& code) { chooseRow(categoryList(), 0, code); }
    void chooseItem(const QString& code) { chooseRow(itemList(), 2, code); }
    QStringList registrationRows()
    {
        return rows(root_.get(), QStringLiteral("select yhm, mxlb from zvk_bmxxb order by yhm, mxlb")) +
               rows(root_.get(), QStringLiteral("select yhm, lbdm, mxxm from zvk_xsbm order by yhm, lbdm, mxxm")) +
               rows(root_.get(), QStringLiteral("select yhm, lbdm, mxxm, cj1, cj2 from zvk_cjb order by yhm, lbdm, mxxm"));
    }

private slots:
    void initTestCase()
    {
        config_ = testdb::freshDatabase();
        testdb::openLoginConnection(config_);
        root_ = testdb::rootConnection(config_.databaseName);
    }
    void init()
    {
        testdb::resetTables(config_);
        addHostUnits(root_.get());
        testdb::addAccount(root_.get(), QStringLiteral("admin"), QStringLiteral("pw-0"), db::UserRole::Super, true);
        testdb::setLoggedIn(QStringLiteral("admin"), db::UserRole::Super);
        page_ = std::make_unique<setup::ItemManagementPage>();
    }
    void cleanup() { page_.reset(); }

    // ================================================================ deletes

    void categoryDeleteRefusedWhileRegistrationsNameIt_data()
    {
        QTest::addColumn<QStringList>("data");
        QTest::addColumn<QString>("message");
        // Entries and score records of items deleted before they were refused.
        QTest::newRow("form") << QStringList{kForm} << QStringLiteral("该模型类别已有报名表，不能删除！");
        QTest::newRow("entry") << QStringList{kEntry} << QStringLiteral("该模型类别已有参赛选手，不能删除！");
        QTest::newRow("score record") << QStringList{kScore} << QStringLiteral("该模型类别已有成绩记录，不能删除！");
        QTest::newRow("all three") << QStringList{kForm, kEntry, kScore}
                                   << QStringLiteral("该模型类别已有报名表、参赛选手、成绩记录，不能删除！");
        // Fee settings and payments do not hold it, and stay.
        QTest::newRow("fee setting and payment")
            << QStringList{QStringLiteral("insert into zvk_hyxmsf (sflb, sffs, sfje) values ('AB', 1, '20.00')"),
                           QStringLiteral("insert into zvk_hyjfmx (hyh, jflb, jfje) values ('1', 'AB', '20.00')")}
            << QStringLiteral("删除成功!");
        // Judges' assignments go with it.
        QTest::newRow("judge assignment")
            << QStringList{QStringLiteral("insert into zvk_cpzc (yhm, zclb, zcdw) values ('cp1', 'AB', '一中'), "
                                          "('cp1', 'EF', '一中')")}
            << QStringLiteral("删除成功!");
    }
    void categoryDeleteRefusedWhileRegistrationsNameIt()
    {
        QFETCH(QStringList, data);
        QFETCH(QString, message);
        seedCategory(QStringLiteral("AB"));
        for (const QString& sql : data)
            exec(sql);
        const QStringList registrations = registrationRows();
        const QStringList fees = rows(root_.get(), QStringLiteral("select sflb from zvk_hyxmsf")) +
                                 rows(root_.get(), QStringLiteral("select jflb from zvk_hyjfmx"));
        reload();
        chooseCategory(QStringLiteral("AB"));
        ui::DialogScript script;
        click("模型类别删除_按钮10");
        QCOMPARE(script.messages(), QStringList{message});
        const bool deleted = message == QStringLiteral("删除成功!");
        QCOMPARE(rows(root_.get(), QStringLiteral("select count(*) from zvk_mxlb")),
                 QStringList{deleted ? QStringLiteral("0") : QStringLiteral("1")});
        QCOMPARE(rows(root_.get(), QStringLiteral("select count(*) from zvk_mxjsdw")),
                 QStringList{deleted ? QStringLiteral("0") : QStringLiteral("1")});
        QCOMPARE(registrationRows(), registrations);
        QCOMPARE(rows(root_.get(), QStringLiteral("select sflb from zvk_hyxmsf")) +
                     rows(root_.get(), QStringLiteral("select jflb from zvk_hyjfmx")),
                 fees);
        QCOMPARE(rows(root_.get(), QStringLiteral("select zclb from zvk_cpzc")),
                 data.first().contains(QStringLiteral("zvk_cpzc")) ? QStringList{QStringLiteral("EF")} : QStringList{});
        QCOMPARE(categoryList()->rowCount(), deleted ? 0 : 1);
    }

    void categoryCodeStoredWithABlankCanBeCorrected_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("codes");  // the stored codes afterwards, bracketed
        const QString done = QStringLiteral("修改成功！");
        const QString taken = QStringLiteral("当前类别代码已存在,不可重名!");
        QTest::newRow("trailing blank dropped") << "B " << "B" << done << "[B][C]";
        QTest::newRow("small letter") << "B " << "b" << done << "[B][C]";
        QTest::newRow("retyped with the blank") << "B " << "B " << done << "[B][C]";
        QTest::newRow("leading blank dropped") << " B" << "b" << done << "[B][C]";
        QTest::newRow("another category's code") << "B " << "c " << taken << "[B ][C]";
    }
    void categoryCodeStoredWithABlankCanBeCorrected()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, codes);
        seedCategory(stored);
        seedCategory(QStringLiteral("C"));
        reload();
        chooseCategory(stored);
        codeBox()->setText(typed);
        ui::DialogScript script;
        click("模型类别修改_按钮11");
        QCOMPARE(script.messages(), QStringList{message});
        QCOMPARE(rows(root_.get(), QStringLiteral("select concat('[', lbdm, ']') from zvk_mxlb order by lbdm")).join(QString()),
                 codes);
        if (message == QStringLiteral("修改成功！")) {
            QCOMPARE(rows(root_.get(), QStringLiteral("select concat('[', mxlb, ']') from zvk_mxjsdw order by mxlb")),
                     (QStringList{"[B]", "[C]"}));
        }
    }

    // A code the server takes as the same names the same rows: one in use
    // can be corrected, and its items stay listed under it.
    void codeInUseCorrectedToTheSameCode()
    {
        seedCategory(QStringLiteral("B "));
        seedItem(QStringLiteral("B "), QStringLiteral("A1"));
        reload();
        chooseCategory(QStringLiteral("B "));
        codeBox()->setText(QStringLiteral("B"));
        ui::DialogScript script;
        click("模型类别修改_按钮11");
        QCOMPARE(script.messages(), QStringList{QStringLiteral("修改成功！")});
        QCOMPARE(rows(root_.get(), QStringLiteral("select concat('[', lbdm, ']') from zvk_mxlb")), QStringList{"[B]"});
        reload();
        chooseCategory(QStringLiteral("B"));
        QCOMPARE(itemList()->rowCount(), 1);
        QCOMPARE(itemList()->text(0, 2), QStringLiteral("A1"));
    }
};

QTEST_MAIN(DeletesAndCodesTest)
#include "deletes_and_codes_test.moc"
