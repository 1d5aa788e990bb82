#pragma once
#include <QString>
#include <QVariantList>
#include <initializer_list>

// The state of page 成绩统计 that its panels, dialogs, printed lists and
// exports read.
namespace results {

// The buttons of the page's two button panels (the actions and the lists).
constexpr int kPanelButtonWidth = 92;
constexpr int kPanelButtonHeight = 26;

// One filter of the page: a fixed condition fragment with its bound values;
// " 1=1 " (no values) means no filter. Chosen values never enter the text.
struct FilterSlot {
    QString condition = QStringLiteral(" 1=1 ");
    QVariantList values;

    bool isAll() const { return values.isEmpty(); }
};

FilterSlot noFilter();
// " column=? " with the value bound; column is one of the page's fixed names.
FilterSlot equalsFilter(const char* column, const QVariant& value);

// " and a and b ..." and the values of the slots in that order.
struct JoinedFilters {
    QString text;
    QVariantList values;
};
JoinedFilters joinFilters(std::initializer_list<const FilterSlot*> filters);

struct ResultsPageContext {
    FilterSlot categoryClause;      // zvk_bmxxb.mxlb
    FilterSlot itemClause;          // zvk_xsbm.mxxm
    FilterSlot groupClause;         // zvk_bmxxb.zb
    FilterSlot hostUnitClause;      // zvk_bmxxb.dddw
    FilterSlot schoolClause;        // zvk_bmxxb.xx
    FilterSlot genderClause;        // zvk_xsbm.xb

    QString categoryCode;  // empty while no category is chosen
    QString categoryName;
    QString itemCode;      // empty while no item is chosen
    QString itemName;      // xmmc
    QString itemTitle;     // "code.name"
    QString groupName;     // empty for all groups
    QString genderTitle;   // "男", "女" or empty

    // Of the item the individual grid shows, set on every fill.
    int rawScoreCount = 0;
    int compositeScoreCount = 0;
    QString maskEntryNumbers;

    int selectedRow = 0;      // data row of the individual grid; 0 = none
    int selectedTeamRow = 0;  // data row of the team grid; 0 = none

    bool hasItem() const { return !itemCode.isEmpty(); }
    // "code、name" of the chosen item, as the confirmations name it.
    QString itemLabel() const { return itemCode + QStringLiteral("、") + itemName; }

    // What showing the page resets: the six grid filters and the chosen
    // category and item.
    void resetOnPageShown();
    // What choosing an item resets: every filter and its titles.
    void resetFilters();
};

}  // namespace results
