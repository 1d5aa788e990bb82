// Drawing the printable table: pages, orientation, scaling, lines, alignment
// and texts, checked on PDF files read back with poppler and on pictures.
#include "app/AppSetup.h"
#include "support/PdfText.h"
#include "support/PrintSamples.h"
#include "ui/PrintRenderer.h"
#include "ui/PrintTable.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <climits>

using namespace ui;
using namespace testprint;

namespace {

// 72 points to the inch and 254 tenths of a millimetre to the inch, so a 100-unit (10 mm) margin
// is about 28.35 points.
constexpr double kPointsPerUnit = 72.0 / 254.0;  // 0.1 mm in PDF points

// Dark pixels of a picture drawn at one pixel per 0.1 mm.
bool darkNear(const QImage& image, int x, int y, int reach = 1)
{
    // Searches a square of side 2*reach+1 around the point, 3 by 3 by default, so a line drawn one
    // pixel off still counts. Points off the image are skipped.
    for (int dx = -reach; dx <= reach; ++dx)
        for (int dy = -reach; dy <= reach; ++dy) {
            const QPoint p(x + dx, y + dy);
            if (image.rect().contains(p) && qGray(image.pixel(p)) < 100)
                return true;
        }
    return false;
}

// Joins every pixel with gray below 128 in the area into one bounding rectangle. It stays an empty
// QRect when nothing is dark, which the callers check.
QRect darkBox(const QImage& image, const QRect& area)
{
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                box |= QRect(x, y, 1, 1);
    return box;
}

// Draws page 0 at one pixel per 0.1 mm, the table 20 pixels in from the corner.
QImage picture(const PrintDataSource& s, QSize size = QSize(600, 400))
{
    // The plan gets the image size less 40 so that a 20-pixel border stays free on every side. The
    // translate then puts table point (0,0) at pixel (20,20), which is why the checks below add 20
    // to table coordinates.
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    const PrintPagePlan plan = planPrintPages(s, QSizeF(size.width() - 40, size.height() - 40));
    QPainter painter(&image);
    painter.translate(20, 20);
    paintPrintPage(painter, s, plan, 0);
    painter.end();
    return image;
}

}  // namespace

class PrintRenderTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir dir_;
    QString path(const QString& name) const { return dir_.filePath(name); }

private slots:
    void initTestCase()
    {
        app::setUpApplication(*qobject_cast<QApplication*>(QCoreApplication::instance()));
        QVERIFY(dir_.isValid());
    }

    void pageLayoutFollowsTheSettings()
    {
        // Margins are set in tenths of a millimetre: 150 becomes 15 mm. QMarginsF lists left, top,
        // right, bottom, so the result is (15, 10, 16, 12), and A4 leaves 210-31 by 297-22 mm to
        // paint on.
        PageSettings p;
        p.setNumber(PageSettings::kMarginTop, 100);
        p.setNumber(PageSettings::kMarginRight, 160);
        p.setNumber(PageSettings::kMarginBottom, 120);
        p.setNumber(PageSettings::kMarginLeft, 150);
        QPageLayout layout = printPageLayout(p);
        QCOMPARE(layout.orientation(), QPageLayout::Portrait);
        QCOMPARE(layout.pageSize().id(), QPageSize::A4);
        QCOMPARE(layout.margins(QPageLayout::Millimeter), QMarginsF(15, 10, 16, 12));
        QCOMPARE(layout.paintRect(QPageLayout::Millimeter).size(), QSizeF(210 - 31, 297 - 22));

        p.setNumber(PageSettings::kOrientation, 1);
        QCOMPARE(printPageLayout(p).orientation(), QPageLayout::Landscape);
        p.setNumber(PageSettings::kOrientation, 2);  // only 1 means landscape
        QCOMPARE(printPageLayout(p).orientation(), QPageLayout::Portrait);

        // Margins that would leave no paper are held to 80 mm; negative ones to 0.
        p.setNumber(PageSettings::kMarginLeft, 5000);
        // 5000 units (500 mm) are held to 80 mm and -30 to 0, which leaves 210-80 = 130 mm of
        // width.
        p.setNumber(PageSettings::kMarginRight, -30);
        layout = printPageLayout(p);
        QCOMPARE(layout.margins(QPageLayout::Millimeter).left(), 80.0);
        QCOMPARE(layout.margins(QPageLayout::Millimeter).right(), 0.0);
        QVERIFY(layout.paintRect(QPageLayout::Millimeter).width() > 100);
    }

    void sampleFormMatchesItsGoldenText()
    {
        const QString pdf = path(QStringLiteral("form.pdf"));
        QVERIFY(writePrintPdf(sampleForm(), pdf, QStringLiteral("报名表")));
        QCOMPARE(testpdf::foldedLines(pdf), goldenLines(QStringLiteral("entry_form.txt")));
        QCOMPARE(testpdf::pageCount(pdf), 1);
        // [1] = 1: A4 across (842 x 595 points).
        const QSizeF size = testpdf::pageSize(pdf);
        // The golden text alone would not catch a wrong orientation, so the page size is checked
        // in points with a tolerance of 1.
        QVERIFY2(qAbs(size.width() - 841.9) < 1 && qAbs(size.height() - 595.3) < 1,
                 qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));
    }

    void orientation_data()
    {
        // The value is written to page setting 1 by number. Only 1 makes the page wider than tall;
        // 0 and -1 both stay portrait.
        QTest::addColumn<int>("member1");
        QTest::addColumn<bool>("landscape");
        QTest::newRow("0 portrait") << 0 << false;
        QTest::newRow("1 landscape") << 1 << true;
        QTest::newRow("-1 portrait") << -1 << false;
    }
    void orientation()
    {
        QFETCH(int, member1);
        QFETCH(bool, landscape);
        // numberedRows takes a count, a row height in tenths of a millimetre and a rows-per-page
        // figure. Elsewhere 0 for that figure lets rows flow by height.
        PrintDataSource s = numberedRows(3, 80, 0);
        PageSettings p = getPageSettings(s);
        p.setNumber(1, member1);
        setPageSettings(s, p);
        const QString pdf = path(QStringLiteral("orientation.pdf"));
        QVERIFY(writePrintPdf(s, pdf));
        const QSizeF size = testpdf::pageSize(pdf);
        QCOMPARE(size.width() > size.height(), landscape);
        QCOMPARE(testpdf::foldedLines(pdf), (QStringList{QStringLiteral("第1行"), QStringLiteral("第2行"),
                                                          QStringLiteral("第3行")}));
    }

    void fixedRowsPerPage_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("perPage");
        QTest::addColumn<int>("pages");
        QTest::newRow("34 rows, 35 a page") << 34 << 35 << 1;
        QTest::newRow("35 rows") << 35 << 35 << 1;
        QTest::newRow("70 rows") << 70 << 35 << 2;
        QTest::newRow("71 rows") << 71 << 35 << 3;
        QTest::newRow("cards: 18 rows, 12 a page") << 18 << 12 << 2;
        QTest::newRow("one row a page") << 4 << 1 << 4;
    }
    void fixedRowsPerPage()
    {
        QFETCH(int, rows);
        QFETCH(int, perPage);
        QFETCH(int, pages);
        // Rows short enough that the height alone would put them all on one page.
        const PrintDataSource s = numberedRows(rows, 40, perPage);
        const QString pdf = path(QStringLiteral("fixed.pdf"));
        QVERIFY(writePrintPdf(s, pdf));
        QCOMPARE(testpdf::pageCount(pdf), pages);
        for (int page = 1; page <= pages; ++page) {
            const QStringList lines = testpdf::foldedLines(pdf, page);
            // Page p starts at row (p-1)*perPage+1 and ends at that plus perPage-1, clipped to the
            // row count. For 71 rows at 35, page 3 runs from row 71 to min(71, 105) = 71.
            const int first = (page - 1) * perPage + 1;
            QCOMPARE(lines.first(), QStringLiteral("第%1行").arg(first));
            QCOMPARE(lines.last(), QStringLiteral("第%1行").arg(qMin(rows, first + perPage - 1)));
        }
    }

    void fixedPagesTallerThanThePaperShrink()
    {
        // 35 rows of 92 are 322 mm; a portrait A4 page has 277 mm between margins.
        const PrintDataSource s = numberedRows(70, 92, 35);
        // The plan size is in tenths of a millimetre, 190 by 277 mm. A fixed page of 35*92 = 3220
        // units is too tall, so the scale becomes 2770/3220 (about 0.86) while the page count
        // stays two.
        const PrintPagePlan plan = planPrintPages(s, QSizeF(1900, 2770));
        QCOMPARE(plan.pages.size(), 2);
        QVERIFY(qAbs(plan.scale - 2770.0 / 3220.0) < 1e-9);

        const QString pdf = path(QStringLiteral("shrunk.pdf"));
        QVERIFY(writePrintPdf(s, pdf));
        QCOMPARE(testpdf::pageCount(pdf), 2);
        // 841.89 points is the A4 height, less the 10 mm bottom margin. Every word's box must end
        // above that line, within half a point.
        const double bottom = 841.89 - 100 * kPointsPerUnit;
        for (const testpdf::Word& w : testpdf::words(pdf))
            QVERIFY2(w.box.bottom() <= bottom + 0.5, qPrintable(w.text));
        QCOMPARE(testpdf::foldedLines(pdf, 2).last(), QStringLiteral("第70行"));
    }

    void rowsFlowByHeight()
    {
        // 100 rows of 10 mm on 277 mm: 27 a page.
        const PrintDataSource s = numberedRows(100, 100, 0);
        // 2770/100 = 27.7, so 27 whole rows a page: rows 1-27, 28-54, 55-81 and 82-100 make four
        // pages. Flowing never shrinks, so the scale stays 1.
        const PrintPagePlan plan = planPrintPages(s, QSizeF(1900, 2770));
        QCOMPARE(plan.scale, 1.0);
        QCOMPARE(plan.pages.size(), 4);
        QCOMPARE(plan.pages.at(0).lastRow, 27);
        QCOMPARE(plan.pages.at(3).firstRow, 82);
        QCOMPARE(plan.pages.at(3).lastRow, 100);

        const QString pdf = path(QStringLiteral("flow.pdf"));
        QVERIFY(writePrintPdf(s, pdf));
        QCOMPARE(testpdf::pageCount(pdf), 4);
        QCOMPARE(testpdf::foldedLines(pdf, 2).first(), QStringLiteral("第28行"));
    }

    void flowKeepsMergedBlocksTogether()
    {
        // Bands of eight rows like entry cards: a block over the band's first
        // seven rows, then a spacer row. 26 rows of 10 mm fit a page, but the
        // page may only end after row 7 of a band or after its spacer.
        PrintDataSource s = numberedRows(32, 100, 0);
        // mergePrintCells takes row, column, rows and columns. The blocks cover rows 1-7, 9-15,
        // 17-23 and 25-31 of column 2.
        for (int band = 0; band < 4; ++band)
            mergePrintCells(s, band * 8 + 1, 2, 7, 1);
        // 2600/100 = 26 rows would fit, but row 26 lies inside the block 25-31. The last allowed
        // break is after spacer row 24.
        PrintPagePlan plan = planPrintPages(s, QSizeF(1900, 2600));
        QCOMPARE(plan.pages.size(), 2);
        QCOMPARE(plan.pages.at(0).lastRow, 24);
        QCOMPARE(plan.pages.at(1).firstRow, 25);

        // A block taller than a page has to break; the rows still all print, once.
        mergePrintCells(s, 1, 1, 32, 1);
        // With 1000 units, 10 rows fit a page. The loop checks that pages follow on without gaps
        // or repeats, each holds 1 to 10 rows, and they end after row 32.
        plan = planPrintPages(s, QSizeF(1900, 1000));
        int next = 1;
        for (const PrintPage& page : plan.pages) {
            QCOMPARE(page.firstRow, next);
            QVERIFY(page.rowCount() >= 1 && page.rowCount() <= 10);
            next = page.lastRow + 1;
        }
        QCOMPARE(next, 33);

        // A single row taller than the page gets a page of its own.
        s = numberedRows(8, 100, 0);
        // Row 5 is made 500 mm tall on a 100 mm page, so the plan becomes rows 1-4, row 5 alone,
        // then rows 6-8.
        setPrintRowHeight(s, 5, 1, 5000);
        plan = planPrintPages(s, QSizeF(1900, 1000));
        QCOMPARE(plan.pages.size(), 3);
        QCOMPARE(plan.pages.at(1).firstRow, 5);
        QCOMPARE(plan.pages.at(1).lastRow, 5);
    }

    void wideTableIsScaledOntoThePage()
    {
        PrintDataSource s;
        setDocumentSettings(s, 0, 0);
        clearPrintData(s, 0, 0);
        setPrintRows(s, 2);
        setPrintColumns(s, 1, 3);
        // Three columns of 1500 units make 4500, against 1900 of paper, so everything is drawn at
        // 1900/4500, about 0.42.
        setPrintColumnWidth(s, 1, 3, 1500);  // 450 mm on 190 mm of paper
        setPrintCellText(s, 1, 1, QStringLiteral("首列"));
        setPrintCellText(s, 2, 3, QStringLiteral("末列"));
        setPrintAlignment(s, 2, 3, 1, 1, print_align::Right);
        setPrintBorders(s, 1, 1, 2, 3, print_border::All);
        const PrintPagePlan plan = planPrintPages(s, QSizeF(1900, 2770));
        QVERIFY(qAbs(plan.scale - 1900.0 / 4500.0) < 1e-9);

        const QString pdf = path(QStringLiteral("wide.pdf"));
        QVERIFY(writePrintPdf(s, pdf));
        QCOMPARE(testpdf::pageCount(pdf), 1);
        const QList<testpdf::Word> words = testpdf::words(pdf);
        QCOMPARE(words.size(), 2);
        // Both margins are 100 units (28.35 points), and 595.28 is the A4 width in points. The
        // words must stay between the margins, within half a point.
        const double left = 100 * kPointsPerUnit, right = 595.28 - 100 * kPointsPerUnit;
        QVERIFY(words.at(0).box.left() >= left - 0.5);
        QCOMPARE(words.at(1).text, QStringLiteral("末列"));
        QVERIFY2(words.at(1).box.right() <= right + 0.5, qPrintable(QString::number(words.at(1).box.right())));
        // Right-aligned in the last column: close to the table's right edge.
        QVERIFY(words.at(1).box.right() > right - 15);
    }

    void cardLinesCloseABox()
    {
        // Lines of a card: 7 on its first line, 5 on the middle, 13 on the last.
        PrintDataSource s;
        // Two rows are cleared in column count, three rows tall: heights 40, 60 and 30 give a box
        // from y 20 to 150. Column 1 runs from x 20 to 220 and column 2 from 220 to 420.
        clearPrintData(s, 3, 2);
        setPrintColumnWidth(s, 1, 2, 200);
        setPrintRowHeight(s, 1, 1, 40);
        setPrintRowHeight(s, 2, 1, 60);
        setPrintRowHeight(s, 3, 1, 30);
        setPrintBorders(s, 1, 1, 1, 1, 7);
        setPrintBorders(s, 2, 1, 1, 1, 5);
        setPrintBorders(s, 3, 1, 1, 1, 13);
        const QImage image = picture(s);
        // The box: both sides all the way down, the top and the bottom line.
        for (int y = 22; y < 148; y += 4) {
            // The sides are probed every 4 pixels, from just below the top line to just above the
            // bottom line.
            QVERIFY2(darkNear(image, 20, y), qPrintable(QString::number(y)));
            QVERIFY2(darkNear(image, 220, y), qPrintable(QString::number(y)));
        }
        for (int x = 22; x < 218; x += 4) {
            QVERIFY(darkNear(image, x, 20));
            QVERIFY(darkNear(image, x, 150));
            // y 60 and 120 are where rows 1/2 and 2/3 meet (20+40, then 20+40+60).
            QVERIFY(!darkNear(image, x, 60));   // no line between the card's lines
            QVERIFY(!darkNear(image, x, 120));
        }
        // The right half stays without lines.
        QVERIFY(!darkNear(image, 420, 80));
        QVERIFY(!darkNear(image, 320, 20));
    }

    void everyLineButNotInsideAMerge()
    {
        PrintDataSource s;
        clearPrintData(s, 3, 3);
        // Columns of 100 and rows of 50 put cell edges at x 20, 120, 220, 320 and y 20, 70, 120,
        // 170. The 2x2 merge at row 2, column 2 covers x 120-320, y 70-170.
        setPrintColumnWidth(s, 1, 3, 100);
        setPrintRowHeight(s, 1, 3, 50);
        mergePrintCells(s, 2, 2, 2, 2);
        setPrintBorders(s, 1, 1, 3, 3, print_border::All);
        const QImage image = picture(s);
        // Inner lines of the unmerged cells.
        QVERIFY(darkNear(image, 120, 45));   // between columns 1 and 2, row 1
        QVERIFY(darkNear(image, 45, 70));    // between rows 1 and 2, column 1
        QVERIFY(darkNear(image, 170, 70));   // top of the merged block
        QVERIFY(darkNear(image, 120, 145));  // left of the merged block
        QVERIFY(darkNear(image, 320, 145));  // right edge of the table
        QVERIFY(darkNear(image, 270, 170));  // bottom edge
        // Nothing inside the merged block.
        QVERIFY(!darkNear(image, 220, 110));  // between its columns
        QVERIFY(!darkNear(image, 270, 120));  // between its rows
    }

    // Each row sets a code and the horizontal and vertical place where the text must land in a 500
    // by 300 cell.
    void alignmentCodes_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("horizontal");  // 0 left, 1 centred, 2 right
        QTest::addColumn<int>("vertical");    // 0 top, 1 middle, 2 bottom
        QTest::newRow("4 left") << 4 << 0 << 1;
        QTest::newRow("5 centred") << 5 << 1 << 1;
        QTest::newRow("6 right") << 6 << 2 << 1;
        QTest::newRow("2 top right") << 2 << 2 << 0;
        QTest::newRow("0 top left") << 0 << 0 << 0;
        QTest::newRow("9 bottom centred") << 9 << 1 << 2;
    }
    void alignmentCodes()
    {
        QFETCH(int, code);
        QFETCH(int, horizontal);
        QFETCH(int, vertical);
        PrintDataSource s;
        clearPrintData(s, 1, 1);
        setPrintColumnWidth(s, 1, 1, 500);
        setPrintRowHeight(s, 1, 1, 300);
        // Font size 50 is 5 mm, small enough to leave room to tell left, centre and right apart in
        // a 500-unit cell.
        setPrintFontSize(s, 1, 1, 1, 1, 50);
        setPrintCellText(s, 1, 1, QStringLiteral("日期"));
        setPrintAlignment(s, 1, 1, 1, 1, code);
        const QImage image = picture(s);
        // The dark box is moved into cell coordinates. Left text must start 5 to 30 in and right
        // text end 5 to 30 short of 500, so some inner padding is expected at both sides.
        const QRect box = darkBox(image, QRect(20, 20, 500, 300)).translated(-20, -20);
        QVERIFY(!box.isEmpty());
        switch (horizontal) {
        case 0: QVERIFY2(box.left() >= 5 && box.left() < 30, qPrintable(QString::number(box.left()))); break;
        case 1: QVERIFY(qAbs(box.center().x() - 250) < 15); break;
        default: QVERIFY2(box.right() <= 495 && box.right() > 470, qPrintable(QString::number(box.right())));
        }
        if (vertical == 0)
            QVERIFY2(box.top() < 30, qPrintable(QString::number(box.top())));
        else if (vertical == 1)
            QVERIFY(qAbs(box.center().y() - 150) < 15);
        else
            QVERIFY2(box.bottom() > 270 && box.bottom() < 300, qPrintable(QString::number(box.bottom())));
    }

    void fontSizeIsTheHeightOfALine_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("bold");
        QTest::newRow("table default") << PrintDataSource::defaultFontName() << 40 << false;
        QTest::newRow("title") << QStringLiteral("黑体") << 90 << false;
        QTest::newRow("card role") << QStringLiteral("黑体") << 120 << true;
        QTest::newRow("small bold") << QStringLiteral("宋体") << 30 << true;
    }
    void fontSizeIsTheHeightOfALine()
    {
        QFETCH(QString, name);
        QFETCH(int, size);
        QFETCH(bool, bold);
        const QFont font = printFont(PrintCellFormat{name, size, bold, print_align::Left});
        // Each row, whatever name it asks for, expects the same resolved family, so the name does
        // not pick the printed face here.
        QCOMPARE(QFontInfo(font).family(), QStringLiteral("WenQuanYi Zen Hei"));
        QCOMPARE(font.bold(), bold);
        // In hundredths of a millimetre: size 90 (9 mm) gives lines 900 high.
        QVERIFY2(qAbs(QFontMetricsF(font).height() - size * 10.0) <= size * 0.2,
                 qPrintable(QString::number(QFontMetricsF(font).height())));
    }

    void textsAndLinesInsideACell()
    {
        PrintDataSource s;
        clearPrintData(s, 2, 2);
        setPrintColumnWidth(s, 1, 2, 800);
        setPrintRowHeight(s, 1, 1, 300);
        // "\r\n" splits a cell's text into separate printed lines, read back as three lines.
        setPrintCellText(s, 1, 1, QStringLiteral("第一行\r\n第二行\r\n第三行"));
        // A merged block shows its first cell; a covered cell's text stays unprinted.
        setPrintCellText(s, 2, 1, QStringLiteral("合并"));
        // The merge below covers (2,2), so its text must be missing from the output.
        setPrintCellText(s, 2, 2, QStringLiteral("被盖住"));
        mergePrintCells(s, 2, 1, 1, 2);
        const QString pdf = path(QStringLiteral("lines.pdf"));
        QVERIFY(writePrintPdf(s, pdf));
        QCOMPARE(testpdf::foldedLines(pdf), (QStringList{QStringLiteral("第一行"), QStringLiteral("第二行"),
                                                          QStringLiteral("第三行"), QStringLiteral("合并")}));
    }

    void mergedBlockAcrossAFixedPageBreak()
    {
        // The block starts on page 1 and goes on over page 2: its text prints
        // once, where it starts.
        PrintDataSource s = numberedRows(6, 80, 3);
        // Three rows a page breaks after row 3. The block runs over rows 2-5 of column 2, but its
        // text appears on page 1 only.
        setPrintCellText(s, 2, 2, QStringLiteral("跨页"));
        mergePrintCells(s, 2, 2, 4, 1);
        const QString pdf = path(QStringLiteral("across.pdf"));
        QVERIFY(writePrintPdf(s, pdf));
        QCOMPARE(testpdf::pageCount(pdf), 2);
        QVERIFY(testpdf::layoutText(pdf, 1).contains(QStringLiteral("跨页")));
        QVERIFY(!testpdf::layoutText(pdf, 2).contains(QStringLiteral("跨页")));
    }

    void emptyTablePrintsABlankPage()
    {
        PrintDataSource s;
        const QString pdf = path(QStringLiteral("empty.pdf"));
        QVERIFY(writePrintPdf(s, pdf));
        QCOMPARE(testpdf::pageCount(pdf), 1);
        QVERIFY(testpdf::foldedLines(pdf).isEmpty());
        // Rows but no columns, columns but no rows: the same.
        clearPrintData(s, 5, 0);
        // A table with rows but no columns, and one with columns but no rows, still plan one page.
        QCOMPARE(planPrintPages(s, QSizeF(1900, 2770)).pages.size(), 1);
        clearPrintData(s, 0, 5);
        QCOMPARE(planPrintPages(s, QSizeF(1900, 2770)).pages.size(), 1);
    }

    void unwritableFileFailsCleanly()
    {
        // The folder does not exist. The write must return false and leave no file behind.
        const QString pdf = path(QStringLiteral("no/such/folder/x.pdf"));
        QVERIFY(!writePrintPdf(sampleForm(), pdf));
        QVERIFY(!QFile::exists(pdf));
    }

    void badOperationsNeverCrash()
    {
        // A few thousand operations with wild arguments: the table stays
        // consistent and still prints.
        QRandomGenerator random(20260105);
        // INT_MIN and INT_MAX test overflow in sums of start and span; 63 and 64 sit around a
        // power of two.
        const int wild[] = {INT_MIN, -100, -1, 0, 1, 2, 3, 5, 7, 13, 50, 63, 64, 1000, INT_MAX};
        auto pick = [&]() {
            // One pick in three comes from the wild list; the rest fall in -2..13, since bounded
            // excludes its upper end.
            return random.bounded(3) == 0 ? wild[random.bounded(int(std::size(wild)))] : random.bounded(-2, 14);
        };
        // The loop runs 4000 steps on a 12 by 6 table. bounded(14) sends cases 12 and 13 to the
        // page settings branch, with setting indexes from -1 to 20.
        PrintDataSource s;
        clearPrintData(s, 12, 6);
        for (int i = 0; i < 4000; ++i) {
            const int r = pick(), c = pick(), rs = pick(), cs = pick(), v = pick();
            switch (random.bounded(14)) {
            case 0: mergePrintCells(s, r, c, rs, cs); break;
            case 1: setPrintBorders(s, r, c, rs, cs, v); break;
            case 2: setPrintAlignment(s, r, c, rs, cs, v); break;
            case 3: setPrintFontSize(s, r, c, rs, cs, v); break;
            case 4: setPrintBold(s, r, c, rs, cs, v); break;
            case 5: setPrintFontName(s, r, c, rs, cs, v % 2 ? QStringLiteral("黑体") : QString()); break;
            case 6: setPrintCellText(s, r, c, QStringLiteral("字%1\r\n").arg(i)); break;
            case 7: setPrintColumnWidth(s, c, cs, v); break;
            case 8: setPrintRowHeight(s, r, rs, v); break;
            case 9: setPrintRows(s, qBound(-5, v, 40)); break;
            case 10: setPrintColumns(s, random.bounded(3), qBound(-5, v, 12)); break;
            case 11: if (i % 50 == 0) clearPrintData(s, r % 20, c % 10); break;
            default: {
                PageSettings p = getPageSettings(s);
                p.setNumber(random.bounded(-1, 21), v);
                setPageSettings(s, p);
            }
            }
        }
        // Every merged block lies in the table, and no two overlap.
        const QList<PrintBlock> blocks = s.mergedBlocks();
        for (const PrintBlock& b : blocks) {
            QVERIFY(s.clip(b) == b);
            for (int r = b.row; r <= b.lastRow(); ++r)
                for (int c = b.column; c <= b.lastColumn(); ++c)
                    QCOMPARE(s.mergedBlockAt(r, c), b);
        }
        int covered = 0;
        for (int r = 1; r <= s.rowCount(); ++r)
            for (int c = 1; c <= s.columnCount(); ++c)
                covered += s.mergedBlockAt(r, c) ? 1 : 0;
        int sum = 0;
        for (const PrintBlock& b : blocks)
            sum += b.rows * b.columns;
        // Overlapping blocks would count their shared cells once in covered but twice in sum, so
        // equal totals show the blocks do not overlap.
        QCOMPARE(covered, sum);

        // The picture is drawn only to run the painting code on the scrambled table; the image is
        // not checked.
        picture(s);
        QVERIFY(writePrintPdf(s, path(QStringLiteral("wild.pdf"))));
        QVERIFY(testpdf::pageCount(path(QStringLiteral("wild.pdf"))) >= 1);
    }

};

QTEST_MAIN(PrintRenderTest)
#include "printrender_test.moc"
