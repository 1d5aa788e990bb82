#pragma once
#include <QString>

// Texts that the pages with category, item and filter lists share.
namespace app {

// The first entry of a filter list (groups, schools, host units …): no filter.
inline const QString kAllChoice = QStringLiteral("全部");

// Told when an action needs a chosen category or item first.
inline const QString kChooseCategory = QStringLiteral("请选择模型类别！");
inline const QString kChooseSubItem = QStringLiteral("请选择模型子项目！");

}  // namespace app
