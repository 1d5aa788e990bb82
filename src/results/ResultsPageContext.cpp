/*
 * Builds filter slots, joins them into one condition with its bound values in order, and resets
 * the shared page state.
 */
#include "results/ResultsPageContext.h"

namespace results {

FilterSlot noFilter() { return {}; }

FilterSlot equalsFilter(const char* column, const QVariant& value)
{
    // Only the column name enters the text. For example, ("zvk_bmxxb.zb", 3) gives "
    // zvk_bmxxb.zb=? " with the values {3}.
    return {QStringLiteral(" %1=? ").arg(QLatin1String(column)), {value}};
}

JoinedFilters joinFilters(std::initializer_list<const FilterSlot*> filters)
{
    JoinedFilters joined;
    // Each slot adds " and" plus its condition, so an empty list gives empty text and no values.
    for (const FilterSlot* s : filters) {
        joined.text += QStringLiteral(" and") + s->condition;
        joined.values += s->values;
    }
    return joined;
}

void ResultsPageContext::resetOnPageShown()
{
    categoryClause = itemClause = groupClause = hostUnitClause = schoolClause = genderClause = noFilter();
    categoryCode.clear();
    itemCode.clear();
    itemName.clear();
}

void ResultsPageContext::resetFilters()
{
    groupClause = hostUnitClause = schoolClause = genderClause = noFilter();
    groupName.clear();
    genderTitle.clear();
}

}  // namespace results
