// The venue picker: which units it lists, the bound ("强制竞赛") column that
// follows the choice, select all, and what 确定 and 取消 hand to the page.
#include "app/Session.h"
#include "db/Codes.h"
#include "setup/CategoryStore.h"
#include "setup/ItemManagementPage.h"
#include "setup/VenuePickerDialog.h"
#include "support/TestDatabase.h"
#include "ui/Dialogs.h"
#include "ui/ReportList.h"
#include "setup/SetupPageDriving.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QtTest>

using namespace setuptest;
using setup::ItemManagementPage;
using setup::VenuePickerDialog;

namespace {
const QColor kGrey(240, 240, 240);
}

class VenuePickerTest : public QObject {
    Q_OBJECT
    app::ClientConfiguration config_;
    db::ConnectionPtr root_;

    void seedCategoryAB()
    {
        QVERIFY(root_->exec(QStringLiteral("insert into zvk_mxlb (lbdm, lbmc, sfqy, zdxzxm) values ('AB','航空模型','Y',3)")).ok);
        // 一中 is bound; 三中 is still a venue though no account runs it.
        QVERIFY(root_->exec(QStringLiteral("insert into zvk_mxjsdw (mxlb, dddw, qzcs, sfcy) values "
                                           "('AB','一中','Y',''), ('AB','三中','N','Y'), ('EF','二中','Y','')"))
                    .ok);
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
        seedCategoryAB();
        testdb::setLoggedIn(QStringLiteral("admin"), db::UserRole::Super);
    }

    void takenUpRule_data()
    {
        QTest::addColumn<QString>("qzcs");
        QTest::addColumn<QString>("sfcy");
        QTest::addColumn<bool>("takenUp");
        QTest::newRow("bound") << "Y" << "" << true;
        QTest::newRow("bound, declined") << "Y" << "N" << true;
        QTest::newRow("free, taking part") << "N" << "Y" << true;
        QTest::newRow("no bound letter, taking part") << "" << "Y" << true;
        QTest::newRow("free, declined") << "N" << "N" << false;
        QTest::newRow("free, undecided") << "N" << "" << false;
        QTest::newRow("nothing") << "" << "" << false;
        QTest::newRow("small letter") << "y" << "y" << false;
    }
    void takenUpRule()
    {
        QFETCH(QString, qzcs);
        QFETCH(QString, sfcy);
        QFETCH(bool, takenUp);
        QCOMPARE(setup::isVenueTakenUp(qzcs, sfcy), takenUp);
    }

    void listsLinkedUnitsWithTheStoredVenues()
    {
        // The code as typed in the code box, in small letters.
        VenuePickerDialog picker(QStringLiteral("ab"));
        QCOMPARE(picker.windowTitle(), QStringLiteral("选择竞赛单位"));
        QCOMPARE(picker.size(), QSize(499, 332));
        auto* grid = named<ui::CellGrid>(&picker, "高级表格1");
        QCOMPARE(grid->size(), QSize(480, 248));
        QCOMPARE(grid->gridRows(), 3);  // title row, 一中, 二中
        QCOMPARE(grid->cellText(0, 1), QStringLiteral("竞赛单位"));
        QCOMPARE(grid->cellText(0, 3), QStringLiteral("强制竞赛"));
        QCOMPARE(pickerRow(grid, QStringLiteral("三中")), -1);
        QCOMPARE(pickerRow(grid, QStringLiteral("四中")), -1);
        QCOMPARE(pickerRow(grid, QStringLiteral("五中")), -1);

        const int first = pickerRow(grid, QStringLiteral("一中"));
        const int second = pickerRow(grid, QStringLiteral("二中"));
        QVERIFY(first > 0 && second > 0);
        QCOMPARE(grid->cellText(first, 0), QString::number(first));
        QVERIFY(grid->isCellLocked(first, 0));
        QVERIFY(grid->isCellLocked(first, 1));
        QVERIFY(grid->isChecked(first, 2));
        QVERIFY(grid->isChecked(first, 3));
        QVERIFY(!grid->isCellLocked(first, 3));
        QCOMPARE(grid->cellBackground(first, 3), QColor(Qt::white));
        // 二中 holds another category only: not chosen, its bound box locked.
        QVERIFY(!grid->isChecked(second, 2));
        QVERIFY(!grid->isChecked(second, 3));
        QVERIFY(grid->isCellLocked(second, 3));
        QCOMPARE(grid->cellBackground(second, 3), kGrey);
    }

    void boundColumnFollowsTheChoice()
    {
        VenuePickerDialog picker(QStringLiteral("AB"));
        auto* grid = named<ui::CellGrid>(&picker, "高级表格1");
        const int first = pickerRow(grid, QStringLiteral("一中"));
        const int second = pickerRow(grid, QStringLiteral("二中"));

        clickCheckCell(grid, second, 2, true);
        QVERIFY(!grid->isCellLocked(second, 3));
        QCOMPARE(grid->cellBackground(second, 3), QColor(Qt::white));
        clickCheckCell(grid, second, 3, true);
        // Unchoosing locks the bound box and leaves its tick.
        clickCheckCell(grid, second, 2, false);
        QVERIFY(grid->isCellLocked(second, 3));
        QCOMPARE(grid->cellBackground(second, 3), kGrey);
        QVERIFY(grid->isChecked(second, 3));
        // Choosing again starts the unit as not bound.
        clickCheckCell(grid, second, 2, true);
        QVERIFY(!grid->isChecked(second, 3));
        clickCheckCell(grid, first, 2, false);
        clickCheckCell(grid, first, 2, true);
        QVERIFY(!grid->isChecked(first, 3));

        // Only the chosen units come back, bound or not as their box says;
        // the unchosen unit's stale tick counts for nothing.
        clickCheckCell(grid, first, 3, true);
        clickCheckCell(grid, second, 3, true);
        clickCheckCell(grid, second, 2, false);
        grid->setChecked(second, 3, true);
        named<QPushButton>(&picker, "按钮1")->click();
        QCOMPARE(picker.result(), int(QDialog::Accepted));
        const QList<setup::VenueChoice> chosen = picker.chosenVenues();
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen.at(0).unit, QStringLiteral("一中"));
        QVERIFY(chosen.at(0).forced);
    }

    void selectAll()
    {
        VenuePickerDialog picker(QStringLiteral("AB"));
        auto* grid = named<ui::CellGrid>(&picker, "高级表格1");
        auto* all = named<QCheckBox>(&picker, "选择框1");
        const int first = pickerRow(grid, QStringLiteral("一中"));
        const int second = pickerRow(grid, QStringLiteral("二中"));

        all->click();
        for (int row : {first, second}) {
            QVERIFY(grid->isChecked(row, 2));
            QVERIFY(!grid->isCellLocked(row, 3));
            QCOMPARE(grid->cellBackground(row, 3), QColor(Qt::white));
        }
        QVERIFY(grid->isChecked(first, 3));  // keeps its tick
        QVERIFY(!grid->isChecked(second, 3));

        all->click();
        for (int row : {first, second}) {
            QVERIFY(!grid->isChecked(row, 2));
            QVERIFY(!grid->isChecked(row, 3));
            QVERIFY(grid->isCellLocked(row, 3));
            QCOMPARE(grid->cellBackground(row, 3), kGrey);
        }
        named<QPushButton>(&picker, "按钮1")->click();
        QVERIFY(picker.chosenVenues().isEmpty());
    }

    void pageListFollowsConfirmNotCancel()
    {
        ItemManagementPage page;
        page.load();
        auto* categories = named<ui::ReportList>(&page, "模型类别_超级列表框1");
        auto* venues = named<ui::ReportList>(&page, "竞赛地点_超级列表框1");
        categories->selectRow(0);
        // A venue whose unit runs no account is listed from the database ...
        QCOMPARE(venues->rowCount(), 2);

        // ... 取消 leaves the list as it was ...
        withVenuePicker(&page, [](VenuePickerDialog* picker) {
            auto* grid = named<ui::CellGrid>(picker, "高级表格1");
            clickCheckCell(grid, pickerRow(grid, QStringLiteral("二中")), 2, true);
            named<QPushButton>(picker, "按钮2")->click();
            QCOMPARE(picker->result(), int(QDialog::Rejected));
        });
        QCOMPARE(venues->rowCount(), 2);

        // ... while 确定 replaces it with the picker's choice, which drops it,
        // and the next change deletes its venue row.
        chooseVenues(&page, {{QStringLiteral("一中"), true}, {QStringLiteral("二中"), false}});
        QStringList listed{venues->rowTexts(0).join('|'), venues->rowTexts(1).join('|')};
        listed.sort();
        QCOMPARE(listed, (QStringList{"一中|Y", "二中|N"}));
        ui::DialogScript script;
        named<QPushButton>(&page, "模型类别修改_按钮11")->click();
        QCOMPARE(script.messages(), QStringList{QStringLiteral("修改成功！")});
        QStringList stored = rows(root_.get(), QStringLiteral("select dddw, qzcs from zvk_mxjsdw where mxlb='AB'"));
        stored.sort();
        QCOMPARE(stored, (QStringList{"一中|Y", "二中|N"}));

        // The picker shows what is stored, not the unsaved list: after an
        // unsaved 确定 with nothing chosen, it ticks the stored venues again.
        chooseVenues(&page, {});
        QCOMPARE(venues->rowCount(), 0);
        withVenuePicker(&page, [](VenuePickerDialog* picker) {
            auto* grid = named<ui::CellGrid>(picker, "高级表格1");
            QVERIFY(grid->isChecked(pickerRow(grid, QStringLiteral("一中")), 2));
            QVERIFY(grid->isChecked(pickerRow(grid, QStringLiteral("二中")), 2));
        });
        script.clear();
        named<QPushButton>(&page, "模型类别修改_按钮11")->click();
        QCOMPARE(script.messages(), QStringList{QStringLiteral("修改项或竞赛地点不能为空！")});
    }
};

QTEST_MAIN(VenuePickerTest)
#include "venue_picker_test.moc"
