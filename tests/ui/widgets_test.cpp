// The dialog seam, browser launch, GBK edit boxes, the grid adapters and
// the scrolling of pages and tall dialogs.
#include "db/Database.h"
#include "ui/CellGrid.h"
#include "ui/Dialogs.h"
#include "ui/GbkLineEdit.h"
#include "ui/PageTabWidget.h"
#include "ui/ReadOnlyGrid.h"
#include "ui/ReportList.h"
#include "ui/ScrolledPage.h"
#include "support/Typing.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QWheelEvent>
#include <QtTest>

// Qt Test fixture: each private slot runs as one test case, and a slot whose name ends in _data
// supplies rows to the slot of the same name without the suffix, which reads them with QFETCH once
// per row.
class WidgetsTest : public QObject {
    Q_OBJECT
private slots:
    void scriptAnswersEveryDialog()
    {
        // The script lives on the stack for the whole test; the ui dialog calls below take their
        // answers from it in the order they were queued. So the first confirm gets true and the
        // second gets false.
        ui::DialogScript script;
        script.answerConfirm(true);
        script.answerConfirm(false);
        script.answerPassword(QStringLiteral("pw"));
        script.answerSaveFile(QStringLiteral("/tmp/x.xls"));
        // A plain message needs no queued answer; the script only records its text, which
        // messages() returns afterwards.
        ui::showMessage(nullptr, QStringLiteral("保存成功"));
        QVERIFY(ui::confirm(nullptr, QStringLiteral("确定删除？")));
        QVERIFY(!ui::confirm(nullptr, QStringLiteral("确定删除？")));
        // askPassword returns a wrapper read with value(); here it holds the queued "pw".
        QCOMPARE(ui::askPassword(nullptr, QStringLiteral("请输入密码")).value(), QStringLiteral("pw"));
        QCOMPARE(ui::chooseSaveFile(nullptr, QStringLiteral("导出"), QStringLiteral("*.xls")),
                 QStringLiteral("/tmp/x.xls"));
        QCOMPARE(script.messages(), QStringList{QStringLiteral("保存成功")});
        QCOMPARE(script.questions().size(), 3);
        // Without a title of their own the boxes carry the default one.
        QCOMPARE(script.lastShown().title, ui::defaultMessageTitle());
        QCOMPARE(script.lastShown().kind, ui::MessageKind::Information);
        QCOMPARE(script.questionTitles(), QStringList(3, ui::defaultMessageTitle()));
        // An empty unexpected() list shows that every prompt so far found a queued answer of its
        // own kind.
        QVERIFY(script.unexpected().isEmpty());
        // A question nobody answered counts as cancelled and is recorded.
        QVERIFY(!ui::confirm(nullptr, QStringLiteral("清空？")));
        QCOMPARE(script.unexpected(), QStringList{QStringLiteral("清空？")});
    }

    // The real file dialogs open in the home folder, then in the folder of
    // the file chosen last, never in the folder the program was started in.
    void fileDialogsStartAtHomeThenTheLastFolder()
    {
        // Three separate temporary folders stand for the home folder, the start folder and the
        // folder a file is later chosen in. Each is removed when it goes out of scope.
        QTemporaryDir home, started, other;
        const QByteArray oldHome = qgetenv("HOME");
        const QString oldCurrent = QDir::currentPath();
        // On Unix, QDir::homePath follows HOME, so the dialogs should open in the temporary home
        // rather than in the real one.
        qputenv("HOME", home.path().toUtf8());
        QDir::setCurrent(started.path());
        // Answers the next file dialog: notes where it opened, then picks
        // chosen (or cancels when chosen is empty).
        QString openedIn;
        // chooseSaveFile and chooseOpenFile block until their dialog closes. The zero-delay timer
        // is therefore queued before each call and fires inside the dialog's own modal event loop,
        // where it can inspect the dialog and close it.
        auto answerWith = [&openedIn](const QString& chosen) {
            QTimer::singleShot(0, [&openedIn, chosen] {
                // activeModalWidget is the dialog just opened by the call. A QVERIFY failing
                // inside this inner lambda returns only from the lambda.
                auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                QVERIFY(dialog);
                openedIn = dialog->directory().absolutePath();
                if (chosen.isEmpty()) {
                    dialog->reject();
                    return;
                }
                dialog->selectFile(chosen);
                static_cast<QDialog*>(dialog)->accept();  // public through QDialog
            });
        };
        const QString filter = QStringLiteral("表格 (*.xls)");
        // First dialog: nothing has been chosen yet, so it opens in home, and cancelling makes
        // chooseSaveFile return an empty string.
        answerWith({});
        QCOMPARE(ui::chooseSaveFile(nullptr, QStringLiteral("导出"), filter, QStringLiteral("会员.xls"),
                                    QStringLiteral("xls")),
                 QString());
        QCOMPARE(openedIn, QDir(home.path()).absolutePath());

        const QString chosen = QDir(other.path()).filePath(QStringLiteral("会员.xls"));
        // A cancel does not set a remembered folder, so this dialog also opens in home. Choosing a
        // file in the other folder is what makes that folder the last one.
        answerWith(chosen);
        QCOMPARE(ui::chooseSaveFile(nullptr, QStringLiteral("导出"), filter, QStringLiteral("会员.xls")), chosen);
        QCOMPARE(openedIn, QDir(home.path()).absolutePath());

        answerWith({});
        // Open dialogs share the remembered folder with save dialogs, so this one starts in the
        // other folder even though it is the first open dialog.
        QCOMPARE(ui::chooseOpenFile(nullptr, QStringLiteral("导入"), filter), QString());
        QCOMPARE(openedIn, QDir(other.path()).absolutePath());
        // A later cancel leaves the remembered folder as it was, and a different suggested file
        // name does not move the start folder either.
        answerWith({});
        ui::chooseSaveFile(nullptr, QStringLiteral("导出"), filter, QStringLiteral("成绩.xls"), QStringLiteral("xls"));
        QCOMPARE(openedIn, QDir(other.path()).absolutePath());

        // The working folder and HOME are put back so that later tests run with the process state
        // they started with.
        QDir::setCurrent(oldCurrent);
        qputenv("HOME", oldHome);
    }

    // Each row gives a text passed to openWebAddress and whether it should be accepted.
    void onlyWebAddressesAreOpened_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("opened");
        QTest::newRow("http") << QStringLiteral("http://www.example.org/down.exe") << true;
        // Spaces around an https address still count as a web address.
        QTest::newRow("https") << QStringLiteral(" https://example.org ") << true;
        // Other schemes, a bare program path and an empty text are all refused, as is an http
        // scheme with no host.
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
        // An accepted address is recorded by the script, exactly once. A refused one leaves the
        // recorded list empty.
        QCOMPARE(script.openedAddresses().size(), opened ? 1 : 0);
    }

    void writeFailureNamesTheBadCharacter()
    {
        ui::DialogScript script;
        // Only the error's kind and offending text are set, which is all showWriteFailure reads
        // for these two cases.
        db::DbError e;
        e.kind = db::ErrorKind::NotGbk;
        e.offendingText = QStringLiteral("€");
        ui::showWriteFailure(nullptr, e, QStringLiteral("修改失败！"));
        // section('\n', 0, 0) takes the text before the first line break, so the given headline
        // must come first.
        QCOMPARE(script.lastMessage().section('\n', 0, 0), QStringLiteral("修改失败！"));
        QVERIFY(script.lastMessage().section('\n', 1).contains(QStringLiteral("€")));
        // For any kind other than NotGbk, the message is the headline alone, with no second line.
        e.kind = db::ErrorKind::Statement;
        ui::showWriteFailure(nullptr, e, QStringLiteral("修改失败！"));
        QCOMPARE(script.lastMessage(), QStringLiteral("修改失败！"));
    }

    void editBoxCountsGbkBytes()
    {
        // The box holds at most 5 bytes in GBK. With "中学abc", the two Chinese characters take 2
        // bytes each and "a" takes 1, reaching 5. "b" and "c" would each make 6, so both are
        // refused.
        ui::GbkLineEdit box(5);
        box.show();
        testui::typeText(&box, QStringLiteral("中学abc"));
        QCOMPARE(box.text(), QStringLiteral("中学a"));
        box.clear();
        // The three non-ASCII characters typed here are all refused, while "a" and "b", one byte
        // each, are kept.
        testui::typeText(&box, QStringLiteral("a€b") + QChar(0xF8F5) + QString::fromUtf8("\xF0\x9F\x98\x80"));
        QCOMPARE(box.text(), QStringLiteral("ab"));
    }

    void reportListRowsAndTitles()
    {
        ui::ReportList list;
        // Each column is a title and a width. A width of 0 hides the column, but its cells can
        // still be read, as text(1, 2) shows below.
        list.setColumns({{QStringLiteral("代码"), 60}, {QStringLiteral("名称"), 100}, {QStringLiteral("yhm"), 0}});
        QVERIFY(list.isColumnHidden(2));
        list.addRow({QStringLiteral("A"), QStringLiteral("航模"), QStringLiteral("u1")});
        list.addRow({QStringLiteral("B"), QStringLiteral("车模"), QStringLiteral("u2")});
        QCOMPARE(list.rowCount(), 2);
        // Before any selection, selectedRow reports -1.
        QCOMPARE(list.selectedRow(), -1);
        QSignalSpy selected(&list, &ui::ReportList::rowSelected);
        list.selectRow(1);
        QCOMPARE(list.selectedRow(), 1);
        // selectRow emits rowSelected carrying the chosen row index.
        QCOMPARE(selected.last().at(0).toInt(), 1);
        QCOMPARE(list.text(1, 2), QStringLiteral("u2"));
        QSignalSpy titles(&list, &ui::ReportList::columnTitleClicked);
        // Emitting the header's sectionClicked signal, as a click on a title would, is passed on
        // as columnTitleClicked.
        emit list.header()->sectionClicked(1);
        QCOMPARE(titles.size(), 1);
    }

    // A list narrower than its columns: choosing a row by click or key keeps
    // the first column in view and still scrolls up and down to the row.
    void reportListScrollsOnlyUpAndDown()
    {
        ui::ReportList list;
        // Together the columns are 355 pixels wide, inside a list only 200 wide, so a horizontal
        // scroll range exists.
        list.setColumns({{QStringLiteral("项目码"), 55}, {QStringLiteral("模型子项目名称"), 300}});
        for (int i = 0; i < 30; ++i)
            list.addRow({QString::number(i), QStringLiteral("很长的项目名称%1").arg(i)});
        list.resize(200, 110);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QVERIFY(list.horizontalScrollBar()->maximum() > 0);

        const QRect nameCell = list.visualItemRect(list.topLevelItem(1));
        // x = 150 falls inside the name column, which starts at 55. The current index therefore
        // moves to column 1, yet the horizontal scroll stays at 0.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(150, nameCell.center().y()));
        QCOMPARE(list.selectedRow(), 1);
        QCOMPARE(list.currentIndex().column(), 1);
        QCOMPARE(list.horizontalScrollBar()->value(), 0);

        // Starting from row 1, 25 presses of Down reach row 26. A list only 110 high must then
        // scroll vertically to show that row, still without moving sideways.
        for (int i = 0; i < 25; ++i)
            QTest::keyClick(list.viewport(), Qt::Key_Down);
        QCOMPARE(list.selectedRow(), 26);
        QVERIFY(list.verticalScrollBar()->value() > 0);
        QVERIFY(list.viewport()->rect().contains(list.visualItemRect(list.topLevelItem(26)).center()));
        QCOMPARE(list.horizontalScrollBar()->value(), 0);
    }

    void cellGridCountsTheTitleRow()
    {
        ui::CellGrid grid;
        // Grid row 0 is the title row. setGridRows(1) leaves just the titles, and appendRow
        // returns 1 for the first data row.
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
        // Date cells show the date as Chinese year, month and day text and also keep the QDate
        // itself.
        grid.setCellDate(1, 2, QDate(2026, 5, 1));
        QCOMPARE(grid.cellText(1, 2), QStringLiteral("2026年5月1日"));
        QCOMPARE(grid.cellDate(1, 2), QDate(2026, 5, 1));
        // A date in year 100 gives an empty cell text.
        grid.setCellDate(1, 2, QDate(100, 1, 1));
        QCOMPARE(grid.cellText(1, 2), QString());

        QSignalSpy toggled(&grid, &ui::CellGrid::gridCheckToggled);
        QVERIFY(!grid.isChecked(1, 0));
        // item() uses table coordinates without the title row, so item(0, 0) is grid cell (1, 0).
        // A check-state change there emits gridCheckToggled with grid row 1.
        grid.item(0, 0)->setCheckState(Qt::Checked);  // as a click does
        QVERIFY(grid.isChecked(1, 0));
        QCOMPARE(toggled.size(), 1);
        QCOMPARE(toggled.first().at(0).toInt(), 1);
        grid.setChecked(1, 0, false);  // from code: no signal
        QCOMPARE(toggled.size(), 1);

        // Locking a cell clears ItemIsEditable on its item, and unlocking sets it again.
        grid.setCellLocked(1, 1, true);
        QVERIFY(grid.isCellLocked(1, 1));
        QVERIFY(!(grid.item(0, 1)->flags() & Qt::ItemIsEditable));
        grid.setCellLocked(1, 1, false);
        QVERIFY(grid.item(0, 1)->flags() & Qt::ItemIsEditable);
        // Rows appended after setFixedColumns(2) come with column 1 locked and column 2 still
        // editable.
        grid.setFixedColumns(2);
        grid.appendRow();
        QVERIFY(grid.isCellLocked(2, 1));
        QVERIFY(!grid.isCellLocked(2, 2));

        // Blocks that reach past the end stop there; empty blocks are ignored.
        grid.mergeCells(1, 1, 5, 9);
        // The grid has 2 data rows and 3 columns. A block starting at row 1, column 1 can
        // therefore reach only 2 rows and 2 columns, whatever larger counts are asked for.
        QCOMPARE(grid.rowSpan(0, 1), 2);
        QCOMPARE(grid.columnSpan(0, 1), 2);
        grid.mergeCells(1, 0, 0, 2);
        grid.mergeCells(-3, 0, 1, 1);
        // clearGrid empties the data cells and keeps the title row.
        grid.clearGrid();
        QCOMPARE(grid.cellText(1, 1), QString());
        QCOMPARE(grid.cellText(0, 1), QStringLiteral("单位"));
    }

    // Rows held as text in one buffer, read like a CellGrid; replacing the
    // rows keeps the columns as they were set.
    void readOnlyGridHoldsRowsOfText()
    {
        ui::ReadOnlyGrid grid;
        // The second list holds the widths. A width of 0 hides the user-name column.
        grid.setColumns({QStringLiteral("序号"), QStringLiteral("单位"), QStringLiteral("用户名")}, {30, 170, 0});
        QCOMPARE(grid.gridRows(), 1);
        QCOMPARE(grid.gridColumns(), 3);
        QCOMPARE(grid.cellText(0, 1), QStringLiteral("单位"));
        QVERIFY(grid.isColumnHidden(2));

        // TextRows(3) takes 3 cells per row, filled row by row. Nine appended cells make 3 rows,
        // and an empty string reads back as an empty cell.
        ui::TextRows rows(3);
        for (const char* cell : {"1", "一中", "u1", "2", "", "u2", "3", "第三实验小学", ""})
            rows.appendCell(QString::fromUtf8(cell));
        QCOMPARE(rows.rowCount(), 3);
        grid.setRows(std::move(rows));
        // gridRows counts the title row too, so 3 data rows give 4.
        QCOMPARE(grid.gridRows(), 4);
        QCOMPARE(grid.cellText(1, 1), QStringLiteral("一中"));
        QCOMPARE(grid.cellText(2, 1), QString());
        QCOMPARE(grid.cellText(2, 2), QStringLiteral("u2"));
        QCOMPARE(grid.cellText(3, 1), QStringLiteral("第三实验小学"));
        QCOMPARE(grid.cellText(3, 2), QString());
        // Asking for a row past the last one returns empty text.
        QCOMPARE(grid.cellText(4, 0), QString());  // past the last row
        // The model has no title row, so model row 2 is grid row 3. The model also reports its
        // items as not editable.
        QCOMPARE(grid.model()->data(grid.model()->index(2, 1)).toString(), QStringLiteral("第三实验小学"));
        QVERIFY(!(grid.model()->flags(grid.model()->index(0, 1)) & Qt::ItemIsEditable));
        grid.setRowBackground(3, Qt::yellow);
        // A row with no background set reports an invalid QColor.
        QCOMPARE(grid.cellBackground(3, 0), QColor(Qt::yellow));
        QVERIFY(!grid.cellBackground(1, 0).isValid());

        ui::TextRows fewer(3);
        for (const char* cell : {"1", "二中", "u9"})
            fewer.appendCell(QString::fromUtf8(cell));
        // Replacing the rows shrinks the grid to title plus one. The column widths and the hidden
        // column stay as setColumns set them.
        grid.setRows(std::move(fewer));
        QCOMPARE(grid.gridRows(), 2);
        QCOMPARE(grid.cellText(1, 1), QStringLiteral("二中"));
        QVERIFY(!grid.cellBackground(1, 0).isValid());
        QCOMPARE(grid.columnWidth(1), 170);
        QVERIFY(grid.isColumnHidden(2));
        // clearRows keeps the title row and the column widths.
        grid.clearRows();
        QCOMPARE(grid.gridRows(), 1);
        QCOMPARE(grid.columnWidth(0), 30);
    }

    // However a page is added, it ends up in a scroll area of its own, and
    // its tab keeps its text, tip and state.
    void everyAddedPageScrolls()
    {
        ui::PageTabWidget tabs(QSize(400, 300));
        QSignalSpy changed(&tabs, &QTabWidget::currentChanged);
        auto* first = new QWidget;
        auto* second = new QWidget;
        auto* between = new QWidget;
        QCOMPARE(tabs.addTab(first, QStringLiteral("一")), 0);
        QCOMPARE(tabs.addTab(second, QStringLiteral("二")), 1);
        // Inserting at 1 moves the second page to index 2. Every index still maps to its own
        // scroll area, the widget that was passed in and its title.
        QCOMPARE(tabs.insertTab(1, between, QStringLiteral("中")), 1);
        QCOMPARE(tabs.count(), 3);
        const QList<QWidget*> pages{first, between, second};
        const QStringList titles{"一", "中", "二"};
        for (int i = 0; i < 3; ++i) {
            QVERIFY(tabs.scrollArea(i));
            QCOMPARE(tabs.page(i), pages.at(i));
            QCOMPARE(tabs.scrollArea(i)->page(), pages.at(i));
            QCOMPARE(tabs.tabText(i), titles.at(i));
        }
        QCOMPARE(tabs.currentIndex(), 0);
        QCOMPARE(changed.size(), 1);  // the first page only, not the swaps
        tabs.setCurrentIndex(2);
        QCOMPARE(changed.size(), 2);
        QCOMPARE(changed.last().first().toInt(), 2);
        // The tab control's current widget is the scroll area, not the page inside it.
        QCOMPARE(tabs.currentWidget(), tabs.scrollArea(2));
    }

    // A page keeps its design size; a smaller tab control scrolls it, and a
    // page that asks for a smaller minimum of its own keeps that.
    void pagesKeepTheirDesignSize()
    {
        ui::PageTabWidget tabs(QSize(400, 300));
        auto* page = new QWidget;
        auto* lowest = new QPushButton(QStringLiteral("最下"), page);
        // The button reaches x 380 and y 264, inside the page's design size, so at 400 by 300 no
        // vertical bar is needed.
        lowest->setGeometry(300, 240, 80, 24);
        auto* own = new QWidget;
        own->setMinimumSize(100, 80);
        tabs.addTab(page, QStringLiteral("页"));
        tabs.addTab(own, QStringLiteral("自定"));
        tabs.resize(400, 300);
        tabs.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tabs));
        ui::ScrolledPage* area = tabs.scrollArea(0);
        QVERIFY(!area->verticalScrollBar()->isVisible());
        const QSize design = page->size();
        QCOMPARE(design, area->viewport()->size());
        // At this size, the page, the viewport and designSize all match.
        QCOMPARE(area->designSize(), design);

        // Shrinking the tabs leaves the page at its design size. Both scroll bars appear, and the
        // button keeps its position on the page.
        tabs.resize(250, 200);
        QApplication::processEvents();
        QCOMPARE(page->size(), design);
        QVERIFY(area->verticalScrollBar()->isVisible());
        QVERIFY(area->horizontalScrollBar()->isVisible());
        QCOMPARE(lowest->pos(), QPoint(300, 240));
        area->ensureWidgetVisible(lowest, 0, 0);
        QVERIFY(area->viewport()->rect().contains(QRect(lowest->mapTo(area->viewport(), QPoint()), lowest->size())));

        // The page with its own 100 by 80 minimum takes that as its design size, not the tab
        // control's size.
        QCOMPARE(tabs.scrollArea(1)->designSize(), QSize(100, 80));
        // Larger than the design, the page fills the room.
        tabs.resize(600, 500);
        QApplication::processEvents();
        QCOMPARE(page->size(), area->viewport()->size());
        QVERIFY(!area->verticalScrollBar()->isVisible());
    }

    // The wheel over a box that has no focus scrolls the page instead of
    // changing the box's value; a focused box takes it as usual.
    void wheelScrollsThePageNotTheBoxUnderIt()
    {
        ui::PageTabWidget tabs(QSize(400, 400));
        auto* page = new QWidget;
        // Qt gives combo and spin boxes wheel focus by default. Finding StrongFocus on both shows
        // the page has changed it, and for the spin box this is checked only after it is shown.
        auto* combo = new QComboBox(page);
        combo->addItems({QStringLiteral("1.按所有"), QStringLiteral("2.按定点单位"), QStringLiteral("3.按学校")});
        combo->setGeometry(10, 10, 150, 24);
        auto* later = new QSpinBox;
        later->setGeometry(10, 300, 80, 24);
        tabs.addTab(page, QStringLiteral("页"));
        // The spin box is parented only after addTab, so the page must also handle boxes added
        // later.
        later->setParent(page);  // a box added to a page already in place
        tabs.resize(400, 400);
        tabs.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tabs));
        // Shrinking to 200 high makes the vertical bar appear, with the spin box at y 300 below
        // the visible part.
        tabs.resize(300, 200);
        QApplication::processEvents();
        QCOMPARE(combo->focusPolicy(), Qt::StrongFocus);
        later->show();
        QCOMPARE(later->focusPolicy(), Qt::StrongFocus);

        QScrollBar* bar = tabs.scrollArea(0)->verticalScrollBar();
        QVERIFY(bar->isVisible());
        QCOMPARE(bar->value(), 0);
        // The event is one wheel notch down (an angle delta of -120), sent straight to the widget
        // at its local point (5, 5).
        auto turn = [](QWidget* w) {
            QWheelEvent down(QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                             Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(w, &down);
        };
        // With no focus, the combo keeps index 0 and the page scrolls instead. The spin box then
        // scrolls the page further and keeps value 0.
        turn(combo);
        QCOMPARE(combo->currentIndex(), 0);
        QVERIFY(bar->value() > 0);
        const int scrolled = bar->value();
        turn(later);
        QCOMPARE(later->value(), 0);
        QVERIFY(bar->value() > scrolled);

        // Keyboard focus is only real in the active window, so the window is activated before the
        // combo takes focus.
        tabs.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&tabs));
        combo->setFocus();
        QVERIFY(combo->hasFocus());
        bar->setValue(0);
        // Focused, the combo takes the notch, moving from index 0 to 1, and the page stays at 0.
        turn(combo);
        QCOMPARE(combo->currentIndex(), 1);
        QCOMPARE(bar->value(), 0);
    }

    void windowFitsTheFreeArea_data()
    {
        QTest::addColumn<QRect>("outer");      // the window's frame geometry now
        QTest::addColumn<QSize>("frame");      // what the frame adds to its size
        QTest::addColumn<QRect>("available");  // the screen's free area
        QTest::addColumn<QRect>("fitted");     // the frame geometry it takes
        const QRect laptop(0, 0, 1366, 768), underPanel(0, 0, 1366, 728);
        // For a window with no frame that already fits the 768-high screen, the result is its
        // geometry unchanged.
        QTest::newRow("laptop, no frame") << QRect(0, 0, 1040, 768) << QSize(0, 0) << laptop << QRect(0, 0, 1040, 768);
        // The full height would be 770 plus 25, giving 795. Already at 793, it is cut to the free
        // height of 768 while the width stays 1042.
        QTest::newRow("laptop, title bar known after the show")
            << QRect(0, 0, 1042, 793) << QSize(2, 25) << laptop << QRect(0, 0, 1042, 768);
        QTest::newRow("laptop with a task bar") << QRect(0, 0, 1042, 753) << QSize(2, 25) << underPanel << QRect(0, 0, 1042, 728);
        // A 728-high window placed at y 60 in a 728-high area is moved up to y 0, and x stays 100.
        QTest::newRow("placed lower: moved up into the area")
            << QRect(100, 60, 1042, 728) << QSize(2, 25) << underPanel << QRect(100, 0, 1042, 728);
        // On a large screen the window keeps the design client size plus the frame: 1040 by 770
        // plus 2 by 25 gives 1042 by 795.
        QTest::newRow("large screen: the design size")
            << QRect(200, 100, 1042, 795) << QSize(2, 25) << QRect(0, 0, 1920, 1040) << QRect(200, 100, 1042, 795);
        QTest::newRow("a smaller window keeps its size")
            << QRect(10, 10, 802, 625) << QSize(2, 25) << laptop << QRect(10, 10, 802, 625);
        // The free area starts at x 1366. Only the height is cut, from 770 to the free 740.
        QTest::newRow("second screen") << QRect(1366, 0, 1040, 770) << QSize(0, 0) << QRect(1366, 0, 1366, 740)
                                       << QRect(1366, 0, 1040, 740);
    }
    void windowFitsTheFreeArea()
    {
        QFETCH(QRect, outer);
        QFETCH(QSize, frame);
        QFETCH(QRect, available);
        QFETCH(QRect, fitted);
        // The third argument is the design client size. Every row above is measured against it.
        QCOMPARE(ui::fittedFrameGeometry(outer, frame, QSize(1040, 770), available), fitted);
    }

    void tallDialogsScroll()
    {
        QDialog shortOne;
        shortOne.setFixedSize(400, 600);
        // For the 400 by 600 dialog, makeScrollable returns null and the dialog keeps its size.
        QVERIFY(!ui::makeScrollable(&shortOne, QSize(400, 600)));
        QCOMPARE(shortOne.size(), QSize(400, 600));

        QDialog tall;
        tall.setObjectName(QStringLiteral("高对话框"));
        auto* top = new QPushButton(QStringLiteral("上"), &tall);
        top->setGeometry(10, 10, 80, 24);
        auto* bottom = new QPushButton(QStringLiteral("确定"), &tall);
        bottom->setGeometry(300, 860, 80, 24);
        auto* hidden = new QPushButton(QStringLiteral("隐"), &tall);
        hidden->hide();
        // The tall design of 500 by 900 gets a ScrolledPage, which now holds the dialog's
        // controls.
        ui::ScrolledPage* area = ui::makeScrollable(&tall, QSize(500, 900));
        QVERIFY(area);
        // The controls keep their design positions, now on the scrolled page.
        QCOMPARE(bottom->parentWidget(), area->page());
        QCOMPARE(bottom->geometry(), QRect(300, 860, 80, 24));
        QCOMPARE(area->page()->minimumSize(), QSize(500, 900));
        const QSize available = tall.screen()->availableGeometry().size();
        // The dialog takes the design size cut to the screen's free area.
        QCOMPARE(tall.size(), QSize(500, 900).boundedTo(available));
        tall.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tall));
        // QWidget::setParent leaves a moved widget hidden. These two checks show that visible
        // controls came back and the hidden one stayed hidden.
        QVERIFY(top->isVisible());
        QVERIFY(!hidden->isVisible());
        QVERIFY(tall.height() < 900);  // the test screen is smaller than the dialog
        QVERIFY(area->verticalScrollBar()->isVisible());
        area->ensureWidgetVisible(bottom, 0, 0);
        QVERIFY(area->viewport()->rect().contains(QRect(bottom->mapTo(area->viewport(), QPoint()), bottom->size())));
        QSignalSpy clicked(bottom, &QPushButton::clicked);
        // After scrolling, a click reaches the lowest button and emits clicked once.
        QTest::mouseClick(bottom, Qt::LeftButton);
        QCOMPARE(clicked.size(), 1);
    }
};

// QTEST_MAIN creates the application object and runs every slot. The included .moc file provides
// the meta-object code for the Q_OBJECT class defined in this source file.
QTEST_MAIN(WidgetsTest)
#include "widgets_test.moc"
