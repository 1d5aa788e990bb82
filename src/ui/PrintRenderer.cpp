#include "ui/PrintRenderer.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPen>
#include <QPrinter>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace ui {

namespace {

// Painting works in hundredths of a millimetre so that font sizes given in
// 0.1 mm stay exact as whole pixel sizes.
constexpr double kFine = 10.0;
constexpr double kLineWidth = 2.0;  // 0.2 mm
constexpr double kPadding = 10.0;   // 1 mm between a line and left or right aligned text
// Lengths are compared with this much slack so that rounding never pushes a
// row that fits onto the next page.
constexpr double kSlack = 1e-6;
// The smallest size (0.1 mm, a line 1.5 mm high) a text is shrunk to so
// that it fits its cell.
constexpr int kMinFitSize = 15;
// Down to this share of its size a text that is too wide keeps its lines
// rather than being wrapped: "第1轮" in a narrow column reads better whole.
constexpr double kOneLineShare = 0.6;

Qt::Alignment alignmentFlags(int code)
{
    Qt::Alignment flags;
    switch (code & 3) {
    case 1: flags = Qt::AlignHCenter; break;
    case 2: flags = Qt::AlignRight; break;
    default: flags = Qt::AlignLeft; break;
    }
    if (code & 8)
        flags |= Qt::AlignBottom;
    else if (code & 4)
        flags |= Qt::AlignVCenter;
    else
        flags |= Qt::AlignTop;
    return flags;
}

// CR LF (or a lone CR) starts a new line; line breaks at the end print
// nothing and would only push the text up when it is centred.
QString printedText(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

// Boundaries at which a page may end: after row b unless a merged block
// covers both row b and row b + 1.
std::vector<bool> breakableAfter(const PrintDataSource& source)
{
    const int rows = source.rowCount();
    std::vector<int> spanning(size_t(rows) + 2, 0);
    for (const PrintBlock& b : source.mergedBlocks()) {
        if (b.rows > 1) {
            spanning[size_t(b.row)] += 1;       // boundaries b.row .. b.lastRow - 1
            spanning[size_t(b.lastRow())] -= 1;
        }
    }
    std::vector<bool> breakable(size_t(rows) + 1, true);
    int open = 0;
    for (int r = 1; r <= rows; ++r) {
        open += spanning[size_t(r)];
        breakable[size_t(r)] = open == 0;
    }
    return breakable;
}

}  // namespace

// A font size is the height of the font's character cell (ascent plus
// descent), not its em size: the font is sized so that a line of it is as
// tall as asked.
QFont printFont(const PrintCellFormat& format)
{
    static QHash<QString, double> cellPerEm;  // user-interface thread only
    QFont font(format.fontName);
    font.setBold(format.bold);
    const QString key = format.fontName + (format.bold ? QStringLiteral("|b") : QStringLiteral("|r"));
    auto known = cellPerEm.constFind(key);
    if (known == cellPerEm.constEnd()) {
        QFont probe = font;
        probe.setPixelSize(1000);
        const double ratio = QFontMetricsF(probe).height() / 1000.0;
        known = cellPerEm.insert(key, ratio > 0.5 && ratio < 3.0 ? ratio : 1.0);
    }
    font.setPixelSize(std::max(1, qRound(format.fontSize * kFine / *known)));
    return font;
}

namespace {

bool fitsInto(QPainter& painter, const QRectF& room, int flags, const QString& text)
{
    constexpr double kTolerance = 0.5;  // 0.005 mm of rounding
    const QRectF needed = painter.boundingRect(room, flags, text);
    return needed.width() <= room.width() + kTolerance && needed.height() <= room.height() + kTolerance;
}

// The largest size from highest down to lowest at which text fits the room
// when drawn with flags; nothing when it fits at none. The painter's font is
// left at that size.
std::optional<int> largestFittingSize(QPainter& painter, const QRectF& room, int flags, const QString& text,
                                      PrintCellFormat format, int lowest, int highest)
{
    int low = lowest;
    int high = highest;
    std::optional<int> best;
    while (low <= high) {
        const int size = (low + high) / 2;
        format.fontSize = size;
        painter.setFont(printFont(format));
        if (fitsInto(painter, room, flags, text)) {
            best = size;
            low = size + 1;
        } else {
            high = size - 1;
        }
    }
    if (best) {
        format.fontSize = *best;
        painter.setFont(printFont(format));
    }
    return best;
}

void drawCellText(QPainter& painter, const QRectF& rect, const QString& text, const PrintCellFormat& format)
{
    if (text.isEmpty() || rect.width() <= 0 || rect.height() <= 0)
        return;
    Qt::Alignment flags = alignmentFlags(format.alignment);
    QRectF inner = rect;
    const double padding = kPadding * kFine;
    if (rect.width() > 2 * padding && !(flags & Qt::AlignHCenter))
        inner.adjust(padding, 0, -padding, 0);
    const QString lines = printedText(text);
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.setFont(printFont(format));
    int wrap = 0;
    if (!fitsInto(painter, inner, int(flags), lines)) {
        // A text that does not fit its cell (a long label in a narrow column)
        // prints smaller so that the whole of it shows: on its own lines
        // while that needs little shrinking, else wrapped where lines may
        // break (between Chinese characters, at blanks) at the largest size
        // that fits.
        const int size = format.fontSize;
        const int oneLineFloor = std::max(1, int(std::ceil(size * kOneLineShare)));
        const int smallest = std::min(kMinFitSize, size);
        if (largestFittingSize(painter, inner, int(flags), lines, format, oneLineFloor, size - 1)) {
            wrap = 0;
        } else if (largestFittingSize(painter, inner, int(flags) | Qt::TextWordWrap, lines, format, smallest, size)) {
            wrap = Qt::TextWordWrap;
        } else {
            PrintCellFormat atSmallest = format;
            atSmallest.fontSize = smallest;
            painter.setFont(printFont(atSmallest));
            wrap = Qt::TextWrapAnywhere;
        }
    }
    // Text taller than its cell even so starts at the top, so that its first
    // lines show rather than its middle.
    if (painter.boundingRect(inner, int(flags) | wrap, lines).height() > inner.height())
        flags = (flags & Qt::AlignHorizontal_Mask) | Qt::AlignTop;
    painter.drawText(inner, int(flags) | wrap, lines);
    painter.restore();
}

}  // namespace

void beginPrintLayout()
{
    const QStringList cjk = {QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("Noto Sans CJK SC"),
                             QStringLiteral("Noto Serif CJK SC")};
    for (const char16_t* name : {u"黑体", u"SimHei", u"宋体", u"SimSun"}) {
        const QString family = QString::fromUtf16(name);
        if (QFont::substitutes(family).isEmpty())
            QFont::insertSubstitutions(family, cjk);
    }
}

QPageLayout printPageLayout(const PageSettings& settings)
{
    auto margin = [&settings](int member) {
        return std::clamp(settings.number(member), 0, kMaxPrintMargin) / 10.0;
    };
    const QMarginsF margins(margin(PageSettings::kMarginLeft), margin(PageSettings::kMarginTop),
                            margin(PageSettings::kMarginRight), margin(PageSettings::kMarginBottom));
    return QPageLayout(QPageSize(QPageSize::A4),
                       settings.landscape() ? QPageLayout::Landscape : QPageLayout::Portrait, margins,
                       QPageLayout::Millimeter);
}

PrintPagePlan planPrintPages(const PrintDataSource& source, const QSizeF& printable)
{
    PrintPagePlan plan;
    const int rows = source.rowCount();
    qint64 tableWidth = 0;
    for (int c = 1; c <= source.columnCount(); ++c)
        tableWidth += source.columnWidth(c);
    if (tableWidth > 0 && tableWidth > printable.width())
        plan.scale = std::max(0.0, printable.width()) / double(tableWidth);

    if (rows == 0 || source.columnCount() == 0) {
        plan.pages << PrintPage{1, 0};
        return plan;
    }

    const int perPage = source.pageSettings().rowsPerPage();
    if (perPage > 0) {
        // Fixed pages: each run of perPage rows is one sheet, so all of it
        // must fit the printable height.
        qint64 tallest = 0;
        for (int first = 1; first <= rows; first += perPage) {
            const int last = int(std::min<qint64>(qint64(first) + perPage - 1, rows));
            qint64 height = 0;
            for (int r = first; r <= last; ++r)
                height += source.rowHeight(r);
            tallest = std::max(tallest, height);
            plan.pages << PrintPage{first, last};
        }
        if (tallest > 0 && double(tallest) * plan.scale > printable.height())
            plan.scale = std::max(0.0, printable.height()) / double(tallest);
        return plan;
    }

    const std::vector<bool> breakable = breakableAfter(source);
    const double room = printable.height() + kSlack;
    int first = 1;
    double used = 0;
    int lastBreak = 0;  // the last boundary on this page where it may end
    for (int r = 1; r <= rows; ++r) {
        const double height = source.rowHeight(r) * plan.scale;
        if (r > first && used + height > room) {
            const int end = lastBreak >= first ? lastBreak : r - 1;
            plan.pages << PrintPage{first, end};
            first = end + 1;
            used = 0;
            for (int k = first; k < r; ++k)
                used += source.rowHeight(k) * plan.scale;
            lastBreak = 0;
            for (int k = first; k < r; ++k)
                if (breakable[size_t(k)])
                    lastBreak = k;
            // The rows carried over may still not leave room for row r.
            if (r > first && used + height > room) {
                plan.pages << PrintPage{first, r - 1};
                first = r;
                used = 0;
                lastBreak = 0;
            }
        }
        used += height;
        if (breakable[size_t(r)])
            lastBreak = r;
    }
    plan.pages << PrintPage{first, rows};
    return plan;
}

void paintPrintPage(QPainter& painter, const PrintDataSource& source, const PrintPagePlan& plan, int pageIndex)
{
    if (pageIndex < 0 || pageIndex >= plan.pages.size())
        return;
    const PrintPage page = plan.pages.at(pageIndex);
    const int columns = source.columnCount();
    if (page.rowCount() == 0 || columns == 0)
        return;

    painter.save();
    painter.scale(plan.scale / kFine, plan.scale / kFine);

    std::vector<double> xs(size_t(columns) + 2, 0.0);  // xs[c]: left edge of column c
    for (int c = 1; c <= columns; ++c)
        xs[size_t(c + 1)] = xs[size_t(c)] + source.columnWidth(c) * kFine;
    std::vector<double> ys(size_t(page.rowCount()) + 1, 0.0);  // ys[i]: top of the page's row i
    for (int i = 0; i < page.rowCount(); ++i)
        ys[size_t(i + 1)] = ys[size_t(i)] + source.rowHeight(page.firstRow + i) * kFine;
    auto top = [&](int row) { return ys[size_t(row - page.firstRow)]; };

    // Texts; a merged block shows its first cell, on the page that holds it.
    for (int r = page.firstRow; r <= page.lastRow; ++r) {
        for (int c = 1; c <= columns; ++c) {
            const std::optional<PrintBlock> block = source.mergedBlockAt(r, c);
            if (!block) {
                const QRectF rect(QPointF(xs[size_t(c)], top(r)), QPointF(xs[size_t(c + 1)], top(r + 1)));
                drawCellText(painter, rect, source.cellText(r, c), source.cellFormat(r, c));
                continue;
            }
            if (block->row < page.firstRow || r != block->row || c != block->column)
                continue;
            const int last = std::min(block->lastRow(), page.lastRow);
            const QRectF rect(QPointF(xs[size_t(block->column)], top(block->row)),
                              QPointF(xs[size_t(block->lastColumn() + 1)], top(last + 1)));
            drawCellText(painter, rect, source.cellText(block->row, block->column),
                         source.cellFormat(block->row, block->column));
        }
    }

    // Lines. A line between two cells is drawn when either cell asks for it,
    // never inside a merged block. Lines at a page's top and bottom edge
    // close the part of the table on this page.
    auto sameBlock = [&](int r1, int c1, int r2, int c2) {
        const std::optional<PrintBlock> a = source.mergedBlockAt(r1, c1);
        return a && a == source.mergedBlockAt(r2, c2);
    };
    QPen pen(Qt::black, kLineWidth * kFine);
    pen.setCapStyle(Qt::SquareCap);
    painter.setPen(pen);
    for (int r = page.firstRow; r <= page.lastRow; ++r) {
        for (int c = 1; c <= columns + 1; ++c) {
            const bool wanted = (c <= columns && (source.cellLines(r, c) & print_border::Left))
                                || (c > 1 && (source.cellLines(r, c - 1) & print_border::Right));
            if (wanted && !(c > 1 && c <= columns && sameBlock(r, c - 1, r, c)))
                painter.drawLine(QPointF(xs[size_t(c)], top(r)), QPointF(xs[size_t(c)], top(r + 1)));
        }
    }
    for (int r = page.firstRow; r <= page.lastRow + 1; ++r) {
        for (int c = 1; c <= columns; ++c) {
            const bool wanted = (r <= source.rowCount() && (source.cellLines(r, c) & print_border::Top))
                                || (r > 1 && (source.cellLines(r - 1, c) & print_border::Bottom));
            if (wanted && !(r > 1 && r <= source.rowCount() && sameBlock(r - 1, c, r, c)))
                painter.drawLine(QPointF(xs[size_t(c)], top(r)), QPointF(xs[size_t(c + 1)], top(r)));
        }
    }
    painter.restore();
}

bool renderPrintTable(const PrintDataSource& source, QPrinter& printer)
{
    beginPrintLayout();
    const QRectF paintRect = printer.pageLayout().paintRect(QPageLayout::Millimeter);
    const PrintPagePlan plan = planPrintPages(source, paintRect.size() * 10.0);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const double unit = printer.resolution() / 254.0;  // device pixels per 0.1 mm
    for (int i = 0; i < plan.pages.size(); ++i) {
        if (i > 0 && !printer.newPage()) {
            painter.end();
            return false;
        }
        painter.save();
        painter.scale(unit, unit);
        paintPrintPage(painter, source, plan, i);
        painter.restore();
    }
    return painter.end();
}

bool writePrintPdf(const PrintDataSource& source, const QString& path, const QString& documentName)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setCreator(QStringLiteral("Tarvix"));
    printer.setDocName(documentName);
    printer.setPageLayout(printPageLayout(source.pageSettings()));
    return renderPrintTable(source, printer);
}

}  // namespace ui
