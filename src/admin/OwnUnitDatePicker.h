#pragma once
#include <QDate>
#include <QDateEdit>

#include "ui/Named.h"

// The competition and deadline dates on the own host-unit and own
// entrant-unit pages.
namespace ownunit {

// What an emptied date picker shows.
inline const QDate kClearedDate(1900, 12, 31);

inline QDateEdit* datePicker(const char* name)
{
    auto* picker = ui::named(new QDateEdit(kClearedDate), name);
    picker->setDisplayFormat(QStringLiteral("yyyy年M月d日"));
    return picker;
}

}  // namespace ownunit
