#pragma once
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>

// The filter slots of the athlete lists (score entry, roll-call sheet, score
// sheet): each slot is no condition (" 1=1 ") or one column of a fixed set
// compared with one value. The value is always bound; only the fixed column
// names reach the statement text.
namespace scoring {

// A condition with the values it binds, in the order of its "?".
struct SqlCondition {
    QString text = QStringLiteral(" 1=1 ");
    QVariantList values;

    // Both conditions must hold.
    SqlCondition& andAlso(const SqlCondition& other);
};

enum class FilterColumn {
    None,           // " 1=1 "
    FormCategory,   // zvk_bmxxb.mxlb
    EntryItem,      // zvk_xsbm.mxxm
    FormGroup,      // zvk_bmxxb.zb
    FormSchool,     // zvk_bmxxb.xx
    EntrySex,       // zvk_xsbm.xb
};

// The column's name as the statements write it; empty for None.
QString filterColumnName(FilterColumn column);

struct FilterSlot {
    FilterColumn column = FilterColumn::None;
    QVariant value;

    bool isSet() const { return column != FilterColumn::None; }
    static FilterSlot none() { return {}; }
    static FilterSlot equals(FilterColumn column, const QVariant& value) { return {column, value}; }
    // " 1=1 " or "zvk_bmxxb.mxlb=?" with its value.
    SqlCondition condition() const;
    bool operator==(const FilterSlot&) const = default;
};

// The five slots of a page's athlete list.
struct EntryFilters {
    FilterSlot category;  // FormCategory
    FilterSlot item;      // EntryItem
    FilterSlot group;     // FormGroup
    FilterSlot school;    // FormSchool
    FilterSlot sex;       // EntrySex

    void reset() { *this = EntryFilters(); }
    bool operator==(const EntryFilters&) const = default;
    // All five joined with AND.
    SqlCondition condition() const;
};

}  // namespace scoring
