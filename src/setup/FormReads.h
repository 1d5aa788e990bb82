#pragma once
#include <QString>

// The set-up forms write over a stored row only what was read of it: a save
// or delete whose form was not filled by a read of that row that succeeded
// (the server did not answer, or the read was cut) writes nothing.
namespace setup {

inline const QString kNotReadText = QStringLiteral("该记录未能读取，本次操作未执行！请重新选择后再操作。");

}  // namespace setup
