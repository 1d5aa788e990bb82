#pragma once
#include <QColor>
#include <QFont>
#include <QHeaderView>
#include <QTableWidget>

namespace members {

// The fee and member grids keep their narrow design widths: an 11-pixel font
// and tight rows let an 18-digit member number or a year fit its column.
inline void useCompactFont(QTableWidget* grid)
{
    QFont font = grid->font();
    font.setPixelSize(11);
    grid->setFont(font);
    grid->horizontalHeader()->setFont(font);
    grid->verticalHeader()->setDefaultSectionSize(20);
    grid->setTextElideMode(Qt::ElideNone);
}

// The yellow of a grid's totals row.
inline const QColor kTotalRowColour(255, 255, 0);

}  // namespace members
