/*
 * Builds sample print documents through the ui printable-table functions and works out where their
 * contents land in a printed PDF. setDocumentSettings writes the page-setting members that both
 * samples share; sampleForm and numberedRows then fill in rows, columns, text, merges and borders.
 * blockBoxOnFirstPage repeats the page plan the renderer makes, turning a block of cells into a
 * rectangle in PDF points. textInBox gathers the words pdftotext reports inside such a rectangle,
 * so a test can compare the two. goldenLines folds the expected texts with the same rule used on
 * PDF text.
 */
#include "support/PrintSamples.h"

#include "support/PdfText.h"
#include "ui/PrintRenderer.h"

#include <QFile>

#include <algorithm>
#include <functional>

using namespace ui;

namespace testprint {

void setDocumentSettings(PrintDataSource& s, int landscape, int rowsPerPage, int margin)
{
    // The current settings are read first, so any member not written here keeps its value.
    PageSettings p = getPageSettings(s);
    p.setNumber(0, 2);
    p.setNumber(1, landscape);
    // Members 2 to 5 all get the same margin value.
    for (int m = 2; m <= 5; ++m)
        p.setNumber(m, margin);
    p.setNumber(17, rowsPerPage);
    p.setNumber(18, -2);
    setPageSettings(s, p);
}

PrintDataSource sampleForm()
{
    PrintDataSource s;
    beginPrintLayout();
    setDocumentSettings(s, 1, 0);
    clearPrintData(s, 0, 0);
    setPrintRows(s, 8);
    setPrintColumns(s, 1, 4);
    // Widths are in table units. At 0.1 mm each, 300 is 30 mm before the plan's scale is applied.
    const int widths[] = {300, 600, 300, 600};
    for (int c = 1; c <= 4; ++c)
        setPrintColumnWidth(s, c, 1, widths[c - 1]);

    setPrintCellText(s, 1, 1, QStringLiteral("航模竞赛——报名表"));
    // Spans of 50 here and below are used on a four-column table for cells that run to the end of
    // their row.
    mergePrintCells(s, 1, 1, 1, 50);
    setPrintFontName(s, 1, 1, 1, 50, QStringLiteral("黑体"));
    setPrintFontSize(s, 1, 1, 1, 50, 60);
    setPrintAlignment(s, 1, 1, 1, 50, print_align::Centred);
    setPrintRowHeight(s, 1, 1, 100);
    setPrintCellText(s, 2, 1, QStringLiteral("打印日期：2026年1月5日"));
    mergePrintCells(s, 2, 1, 1, 2);
    setPrintCellText(s, 2, 3, QStringLiteral("页 数：1 / 1"));
    mergePrintCells(s, 2, 3, 1, 50);
    setPrintAlignment(s, 2, 3, 1, 50, print_align::Right);

    const QStringList labels = {QStringLiteral("参赛单位"), QStringLiteral("第一中学(盖章有效)"),
                                QStringLiteral("通讯地址"), QStringLiteral("北京市海淀区学院路1号")};
    const QStringList titles = {QStringLiteral("序号"), QStringLiteral("参赛证号"), QStringLiteral("姓名"),
                                QStringLiteral("性别")};
    const QList<QStringList> athletes = {
        {QStringLiteral("1"), QStringLiteral("0012"), QStringLiteral("张三"), QStringLiteral("男")},
        {QStringLiteral("2"), QStringLiteral("0013"), QStringLiteral("李四"), QStringLiteral("女")},
        {QStringLiteral("3"), QStringLiteral("A-015"), QStringLiteral("王小明"), QStringLiteral("男")}};
    // Row 3 gets the labels, row 4 the titles, and rows 5 to 7 the three athletes. That leaves row
    // 8 for the legend.
    for (int c = 1; c <= 4; ++c) {
        setPrintCellText(s, 3, c, labels.at(c - 1));
        setPrintCellText(s, 4, c, titles.at(c - 1));
        for (int a = 0; a < athletes.size(); ++a)
            setPrintCellText(s, 5 + a, c, athletes.at(a).at(c - 1));
    }
    setPrintBold(s, 3, 1, 1, 1, 1);
    setPrintBold(s, 3, 3, 1, 1, 1);
    setPrintBold(s, 4, 1, 1, 50, 1);
    setPrintAlignment(s, 4, 1, 1, 50, print_align::Centred);

    mergePrintCells(s, 8, 1, 1, 50);
    setPrintRowHeight(s, 8, 1, 150);
    // The CR LF pairs split the legend over several printed lines inside the one merged cell.
    setPrintCellText(s, 8, 1,
                     QStringLiteral("项目说明：          单位盖章处\r\nA01：四驱车\r\nA02：橡筋动力飞机\r\n"));
    // Borders start at row 3 and cover printRowCount - 3 rows. With the 8 rows set above, that is
    // rows 3 to 7, so the title, date and legend rows have no borders.
    setPrintBorders(s, 3, 1, printRowCount(s) - 3, printColumnCount(s), print_border::All);
    return s;
}

PrintDataSource numberedRows(int rows, int height, int rowsPerPage)
{
    PrintDataSource s;
    setDocumentSettings(s, 0, rowsPerPage);
    clearPrintData(s, 0, 0);
    setPrintRows(s, rows);
    setPrintColumns(s, 1, 2);
    setPrintColumnWidth(s, 1, 2, 400);
    setPrintRowHeight(s, 1, rows, height);
    for (int r = 1; r <= rows; ++r)
        setPrintCellText(s, r, 1, QStringLiteral("第%1行").arg(r));
    setPrintBorders(s, 1, 1, rows, 2, print_border::All);
    return s;
}

QRectF blockBoxOnFirstPage(const PrintDataSource& s, const PrintBlock& block)
{
    // The paint rectangle is in millimetres, and multiplying by 10 gives table units. For example,
    // a 190 mm wide area becomes 1900.
    const QRectF paper = printPageLayout(s.pageSettings()).paintRect(QPageLayout::Millimeter);
    const PrintPagePlan plan = planPrintPages(s, paper.size() * 10.0);
    // Adds up the lengths of indices from to to - 1 in 64 bits. Since columns and rows are
    // 1-based, sum(1, block.column) covers everything to the left of the block.
    auto sum = [](int from, int to, const std::function<int(int)>& length) {
        qint64 total = 0;
        for (int i = from; i < to; ++i)
            total += length(i);
        return double(total);
    };
    auto width = [&s](int c) { return s.columnWidth(c); };
    auto height = [&s](int r) { return s.rowHeight(r); };
    // Table units (0.1 mm) times the plan's scale, then millimetres to points.
    const double unit = plan.scale / 10.0;
    const double points = 72.0 / 25.4;
    const double left = paper.left() + sum(1, block.column, width) * unit;
    const double top = paper.top() + sum(1, block.row, height) * unit;
    const double right = left + sum(block.column, block.column + block.columns, width) * unit;
    const double bottom = top + sum(block.row, block.row + block.rows, height) * unit;
    // The offsets are added to the paint rectangle's corner in millimetres, and only then is
    // everything converted to points together.
    return QRectF(QPointF(left, top) * points, QPointF(right, bottom) * points);
}

TextInBox textInBox(const QString& pdf, const QRectF& box)
{
    QList<testpdf::Word> found;
    for (const testpdf::Word& w : testpdf::words(pdf))
        if (w.page == 1 && box.contains(w.box.center()))
            found << w;
    std::sort(found.begin(), found.end(),
              [](const testpdf::Word& a, const testpdf::Word& b) { return a.box.center().y() < b.box.center().y(); });
    // Words whose middles lie within half a line of each other form a line.
    QList<QList<testpdf::Word>> lines;
    for (const testpdf::Word& w : found) {
        // A new line starts when a word's centre is more than half its own height below the first
        // word of the current line. With height 10 and a line starting at y 100, a word at 104
        // joins that line, while one at 106 starts the next.
        if (lines.isEmpty() || w.box.center().y() - lines.last().first().box.center().y() > w.box.height() / 2)
            lines << QList<testpdf::Word>();
        lines.last() << w;
    }
    TextInBox out;
    // Half a point of slack on every side, so a word box that reaches the edge by rounding still
    // counts as inside.
    const QRectF slack = box.adjusted(-0.5, -0.5, 0.5, 0.5);
    for (QList<testpdf::Word>& line : lines) {
        std::sort(line.begin(), line.end(),
                  [](const testpdf::Word& a, const testpdf::Word& b) { return a.box.left() < b.box.left(); });
        for (const testpdf::Word& w : line) {
            out.text += w.text;
            // inside stays true only if every word fits. With no words found, text is empty and
            // inside stays true.
            out.inside = out.inside && slack.contains(w.box);
        }
    }
    return out;
}

QStringList goldenLines(const QString& name)
{
    // The path is built from the source folder given in the environment. A missing file gives a
    // one-line list naming the file, so any comparison shows which file it was.
    QFile file(qEnvironmentVariable("TARVIX_SOURCE_DIR") + QStringLiteral("/tests/ui/print_golden/") + name);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {QStringLiteral("missing golden file ") + name};
    return testpdf::foldLines(QString::fromUtf8(file.readAll()));
}

}  // namespace testprint
