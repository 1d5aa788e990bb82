#pragma once
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

#include "ui/PrintTable.h"

// The paged athlete list that the award list, the roll-call sheet and the
// score sheet share: 30 athletes to a printed page of 35 table rows (three
// title rows, the column header, the athletes, a footer). A shorter last page
// has its titles, header, athletes and footer; the table has exactly the rows
// its pages use, none at all for an empty list.
namespace resultlists {

// Every printed list's three title rows (category, document, item line) and
// the body text of its athlete rows.
constexpr int kTitleHeights[3] = {90, 120, 90};
constexpr int kTitleFontSizes[3] = {60, 90, 50};
constexpr int kBodyFontSize = 41;

struct PagedColumn {
    QString header;
    int width = 0;
    int alignment = 0;    // print_align code; 0 keeps the table's default
    int gridColumn = -1;  // the grid column the cell copies; -1 leaves it empty
};

struct PagedList {
    std::array<int, 4> margins{};  // top, right, bottom, left
    QStringList titleLines;        // category, the document's name, the item line
    QList<PagedColumn> columns;
    int headerHeight = 92;
    int boldColumn = 0;  // 1-based column printed bold on athlete rows; 0 none
    // How many columns, from the first, print in the body size on an athlete
    // row; rowOnPage counts from 1 up to the page's onPage athletes,
    // morePages is true when a page follows.
    std::function<int(int rowOnPage, int onPage, bool morePages)> sizedColumns;
    // The footer of a page holding onPage athletes.
    std::function<QString(int onPage)> footer;
    // The text a cell prints from its grid text (masking, cutting); may be empty.
    std::function<QString(int column, const QString& text)> cellText;
    // Lines over every cell, titles and footers included.
    bool frameWholeTable = false;
    // The rows an empty list's table gets (blank rows for a list that is
    // printed without athletes).
    int emptyRows = 0;
};

inline constexpr int kAthletesPerPage = 30;
inline constexpr int kRowsPerPrintedPage = kAthletesPerPage + 5;

// 35 a full page, athletes + 5 for a shorter last one; 0 for no athletes.
int pagedTableRows(int athletes);

void layOutPagedList(ui::PrintDataSource& source, const PagedList& list, const QList<QStringList>& rows);

}  // namespace resultlists
