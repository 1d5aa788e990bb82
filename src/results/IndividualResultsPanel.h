#pragma once
#include <QWidget>
#include <optional>

#include "results/IndividualGridLayout.h"
#include "results/ResultEdits.h"
#include "results/ResultsPageContext.h"

namespace ui {
class CellGrid;
}

namespace results {

// Sub page 个人成绩: the individual result grid of the chosen item.
class IndividualResultsPanel : public QWidget {
    Q_OBJECT
public:
    IndividualResultsPanel(results::ResultsPageContext& context, QWidget* parent = nullptr);

    ui::CellGrid* grid() const { return grid_; }

    // Rebuilds the grid for the item, under the page's filters, and sets the
    // item's score counts and mask flag in the context. Forgets the selected row.
    void fillIndividualResultsGrid(const QString& categoryCode, const QString& itemCode);
    // Only the title row is left (the columns stay).
    void clearRows();

    int dataRowCount() const;
    // The record a data row shows; nothing for row 0 or a row past the grid.
    std::optional<results::RecordKey> recordAt(int row) const;
    // The score titles of the columns the grid shows (raw ones first).
    const results::IndividualGridLayout& layout() const { return layout_; }
    // Removes a row after its record was deleted, numbers the rest again and
    // selects the row above it.
    void removeDeletedRow(int row);

signals:
    void rowDoubleClicked(int row);

private:
    void onIndividualResultsGridRowSelected();
    void layOutColumns();

    results::ResultsPageContext& context_;
    results::IndividualGridLayout layout_;
    ui::CellGrid* grid_ = nullptr;
};

}  // namespace results
