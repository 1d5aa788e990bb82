// The dialog seam, browser launch, GBK edit boxes and the grid adapters.
#include "db/Database.h"
#include "ui/CellGrid.h"
#include "ui/Dialogs.h"
#include "ui/GbkLineEdit.h"
#include "ui/ReportList.h"
#include "support/Typing.h"

#include <QHeaderView>
#include <QSignalSpy>
#include <QtTest>

class WidgetsTest : public QObject {
    Q_OBJECT
private slots:
    void scriptAnswersEveryDialog()
    {
        ui::DialogScript script;
        script.answerConfirm(true);
        script.answerConfirm(false);
        script.answerPassword(QStringLiteral("pw"));
        script.answerSaveFile(QStringLiteral("/tmp/x.xls"));
        ui::showMessage(nullptr, QStringLiteral("保存成功"));
        QVERIFY(ui::confirm(nullptr, QStringLiteral("确定删除？")));
        QVERIFY(!ui::confirm(nullptr, QStringLiteral("确定删除？")));
        QCOMPARE(ui::askPassword(nullptr, QStringLiteral("请输入密码")).value(), QStringLiteral("pw"));
        QCOMPARE(ui::chooseSaveFile(nullptr, QStringLiteral("导出"), QStringLiteral("*.xls")),
                 QStringLiteral("/tmp/x.xls"));
        QCOMPARE(script.messages(), QStringList{QStringLiteral("保存成功")});
        QCOMPARE(script.questions().size(), 3);
        QVERIFY(script.unexpected().isEmpty());
        // A question nobody answered counts as cancelled and is recorded.
        QVERIFY(!ui::confirm(nullptr, QStringLiteral("清空？")));
        QCOMPARE(script.unexpected(), QStringList{QStringLiteral("清空？")});
    }

    void onlyWebAddressesAreOpened_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("opened");
        QTest::newRow("http") << QStringLiteral("http://www.example.org/down.exe") << true;
        QTest::newRow("https") << QStringLiteral(" https://example.org ") << true;
        QTest::newRow("file") << QStringLiteral("file:///etc/passwd") << false;
        QTest::newRow("program") << QStringLiteral("C:\\setup.exe") << false;
        QTest::newRow("javascript") << QStringLiteral("javascript:alert(1)") << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("no host") << QStringLiteral("http://") << false;
    }
    void onlyWebAddressesAreOpened()
    {
        QFETCH(QString, address);
        QFETCH(bool, opened);
        ui::DialogScript script;
        QCOMPARE(ui::openWebAddress(address), opened);
        QCOMPARE(script.openedAddresses().size(), opened ? 1 : 0);
    }

    void writeFailureNamesTheBadCharacter()
    {
        ui::DialogScript script;
        db::DbError e;
        e.kind = db::ErrorKind::NotGbk;
        e.offendingText = QStringLiteral("€");
        ui::showWriteFailure(nullptr, e, QStringLiteral("修改失败！"));
        QVERIFY(script.lastMessage().contains(QStringLiteral("€")));
        e.kind = db::ErrorKind::Statement;
        ui::showWriteFailure(nullptr, e, QStringLiteral("修改失败！"));
        QCOMPARE(script.lastMessage(), QStringLiteral("修改失败！"));
    }

    void editBoxCountsGbkBytes()
    {
        ui::GbkLineEdit box(5);
        box.show();
        testui::typeText(&box, QStringLiteral("中学abc"));
        QCOMPARE(box.text(), QStringLiteral("中学a"));
        box.clear();
        testui::typeText(&box, QStringLiteral("a€b") + QString::fromUtf8("\xF0\x9F\x98\x80"));
        QCOMPARE(box.text(), QStringLiteral("ab"));
    }

    void reportListRowsAndTitles()
    {
        ui::ReportList list;
        list.setColumns({{QStringLiteral("代码"), 60}, {QStringLiteral("名称"), 100}, {QStringLiteral("yhm"), 0}});
        QVERIFY(list.isColumnHidden(2));
        list.addRow({QStringLiteral("A"), QStringLiteral("航模"), QStringLiteral("u1")});
        list.addRow({QStringLiteral("B"), QStringLiteral("车模"), QStringLiteral("u2")});
        QCOMPARE(list.rowCount(), 2);
        QCOMPARE(list.selectedRow(), -1);
        QSignalSpy selected(&list, &ui::ReportList::rowSelected);
        list.selectRow(1);
        QCOMPARE(list.selectedRow(), 1);
        QCOMPARE(selected.last().at(0).toInt(), 1);
        QCOMPARE(list.text(1, 2), QStringLiteral("u2"));
        QSignalSpy titles(&list, &ui::ReportList::columnTitleClicked);
        emit list.header()->sectionClicked(1);
        QCOMPARE(titles.size(), 1);
    }

    void cellGridCountsTheTitleRow()
    {
        ui::CellGrid grid;
        grid.setGridColumns(3);
        grid.setColumn(0, QStringLiteral("选择"), 36, ui::CellGrid::CellKind::CheckBox);
        grid.setColumn(1, QStringLiteral("单位"), 200);
        grid.setColumn(2, QStringLiteral("日期"), 100, ui::CellGrid::CellKind::Date);
        grid.setGridRows(1);
        QCOMPARE(grid.gridRows(), 1);
        QCOMPARE(grid.cellText(0, 1), QStringLiteral("单位"));
        const int r = grid.appendRow();
        QCOMPARE(r, 1);
        QCOMPARE(grid.gridRows(), 2);
        grid.setCellText(1, 1, QStringLiteral("一中"));
        grid.setCellDate(1, 2, QDate(2026, 5, 1));
        QCOMPARE(grid.cellText(1, 2), QStringLiteral("2026年5月1日"));
        QCOMPARE(grid.cellDate(1, 2), QDate(2026, 5, 1));
        grid.setCellDate(1, 2, QDate(100, 1, 1));
        QCOMPARE(grid.cellText(1, 2), QString());

        QSignalSpy toggled(&grid, &ui::CellGrid::gridCheckToggled);
        QVERIFY(!grid.isChecked(1, 0));
        grid.item(0, 0)->setCheckState(Qt::Checked);  // as a click does
        QVERIFY(grid.isChecked(1, 0));
        QCOMPARE(toggled.size(), 1);
        QCOMPARE(toggled.first().at(0).toInt(), 1);
        grid.setChecked(1, 0, false);  // from code: no signal
        QCOMPARE(toggled.size(), 1);

        grid.setCellLocked(1, 1, true);
        QVERIFY(grid.isCellLocked(1, 1));
        QVERIFY(!(grid.item(0, 1)->flags() & Qt::ItemIsEditable));
        grid.setCellLocked(1, 1, false);
        QVERIFY(grid.item(0, 1)->flags() & Qt::ItemIsEditable);
        grid.setFixedColumns(2);
        grid.appendRow();
        QVERIFY(grid.isCellLocked(2, 1));
        QVERIFY(!grid.isCellLocked(2, 2));

        // Blocks that reach past the end stop there; empty blocks are ignored.
        grid.mergeCells(1, 1, 5, 9);
        QCOMPARE(grid.rowSpan(0, 1), 2);
        QCOMPARE(grid.columnSpan(0, 1), 2);
        grid.mergeCells(1, 0, 0, 2);
        grid.mergeCells(-3, 0, 1, 1);
        grid.clearGrid();
        QCOMPARE(grid.cellText(1, 1), QString());
        QCOMPARE(grid.cellText(0, 1), QStringLiteral("单位"));
    }
};

QTEST_MAIN(WidgetsTest)
#include "widgets_test.moc"
