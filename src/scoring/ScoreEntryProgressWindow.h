#pragma once
#include <QDialog>

namespace ui {
class CellGrid;
}

namespace scoring {

// "录入信息": per school of the chosen category its athletes, entries, score
// records and the entries still without one (red while any are missing).
// Filled once when it opens; it writes nothing.
class ScoreEntryProgressWindow : public QDialog {
    Q_OBJECT
public:
    // hostUnit: the account's host unit; empty lists every form of the category.
    ScoreEntryProgressWindow(const QString& categoryCode, const QString& categoryName, const QString& hostUnit,
                             QWidget* parent = nullptr);

    ui::CellGrid* grid() const { return grid_; }

private:
    void fillProgressGrid(const QString& categoryCode, const QString& hostUnit);

    ui::CellGrid* grid_;
};

}  // namespace scoring
