#pragma once
#include <QString>

namespace members {

// A save whose form was not read whole (its read failed, or the row it
// names was not found) writes nothing and says so.
inline const QString kFormNotRead = QStringLiteral("未能读取要修改的内容，本次操作未执行！请重新读取后再操作。");

}  // namespace members
