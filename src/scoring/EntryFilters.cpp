/*
 * Builds an athlete list's WHERE condition from its filter slots. A set slot gives a fixed column
 * name compared with "?" plus its bound value, and an unset slot gives " 1=1 ". andAlso appends
 * text and values together, so the values stay in placeholder order.
 */
#include "scoring/EntryFilters.h"

namespace scoring {

SqlCondition& SqlCondition::andAlso(const SqlCondition& other)
{
    text = text + QStringLiteral(" and ") + other.text;
    values += other.values;
    return *this;
}

QString filterColumnName(FilterColumn column)
{
    switch (column) {
    case FilterColumn::None: return {};
    case FilterColumn::FormCategory: return QStringLiteral("zvk_bmxxb.mxlb");
    case FilterColumn::EntryItem: return QStringLiteral("zvk_xsbm.mxxm");
    case FilterColumn::FormGroup: return QStringLiteral("zvk_bmxxb.zb");
    case FilterColumn::FormSchool: return QStringLiteral("zvk_bmxxb.xx");
    case FilterColumn::EntrySex: return QStringLiteral("zvk_xsbm.xb");
    }
    return {};
}

SqlCondition FilterSlot::condition() const
{
    if (!isSet())
        return {};
    return {filterColumnName(column) + QStringLiteral("=?"), {value}};
}

SqlCondition EntryFilters::condition() const
{
    SqlCondition all = category.condition();
    // Slots are joined category first, then item, group, school and sex, and the bound values
    // follow that order.
    for (const FilterSlot* slot : {&item, &group, &school, &sex})
        all.andAlso(slot->condition());
    return all;
}

}  // namespace scoring
