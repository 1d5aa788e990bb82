#pragma once
#include <optional>
#include <vector>

#include "admin/OwnUnitStore.h"

namespace ui {
class CellGrid;
}

// The summary grid both own-unit pages show: one title row, ten columns.
namespace admin::ownunit {

// Empties the grid and lays out its title row and columns.
void setupSummaryGrid(ui::CellGrid* grid);
// The rows and the "合计" row; a failed read (nothing) leaves the title row only.
void fillSummaryGrid(ui::CellGrid* grid, const std::optional<std::vector<SummaryRow>>& rows);

}  // namespace admin::ownunit
