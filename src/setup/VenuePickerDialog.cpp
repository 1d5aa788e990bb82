/*
 * Lets the user pick which host units hold a category and which of those are forced to. The grid
 * lists every unit in zvk_dddw whose user2 is set. A row is ticked when zvk_mxjsdw links it to the
 * category code, and its forced flag comes from qzcs. The forced check box is locked on unchosen
 * rows; the select-all box and per-row toggles keep that lock in step with the choice. 确定 collects
 * the chosen rows and accepts. 取消 rejects and leaves chosen_ as it was.
 */
#include "setup/VenuePickerDialog.h"

#include "app/Session.h"
#include "db/Codes.h"
#include "ui/CellGrid.h"

#include <QCheckBox>
#include <QPushButton>

namespace setup {

namespace {
// Column 0 holds a row number and column 1 the unit name.
constexpr int kChosenColumn = 2;
constexpr int kForcedColumn = 3;
}  // namespace

VenuePickerDialog::VenuePickerDialog(const QString& categoryCode, QWidget* parent)
    : QDialog(parent), categoryCode_(categoryCode)
{
    setWindowTitle(QStringLiteral("选择竞赛单位"));
    setFixedSize(499, 332);

    grid_ = new ui::CellGrid(this);
    grid_->setObjectName(QStringLiteral("高级表格1"));
    grid_->setGeometry(9, 8, 480, 248);

    selectAll_ = new QCheckBox(QStringLiteral("全选"), this);
    selectAll_->setObjectName(QStringLiteral("选择框1"));
    selectAll_->setGeometry(12, 266, 80, 22);

    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("按钮1"));
    ok->setGeometry(300, 292, 85, 28);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("按钮2"));
    cancel->setGeometry(400, 292, 85, 28);

    connect(selectAll_, &QCheckBox::clicked, this, &VenuePickerDialog::onVenuePickerSelectAllClicked);
    connect(grid_, &ui::CellGrid::gridCheckToggled, this, &VenuePickerDialog::onVenuePickerGridCellChanged);
    connect(ok, &QPushButton::clicked, this, &VenuePickerDialog::onVenuePickerConfirmClicked);
    connect(cancel, &QPushButton::clicked, this, &VenuePickerDialog::onVenuePickerCancelClicked);

    onVenuePickerDialogCreated();
}

void VenuePickerDialog::onVenuePickerDialogCreated()
{
    grid_->setGridColumns(4);
    grid_->setColumn(0, QStringLiteral("序号"), 40);
    grid_->setColumn(1, QStringLiteral("竞赛单位"), 300);
    grid_->setColumn(kChosenColumn, QStringLiteral("选择"), 40, ui::CellGrid::CellKind::CheckBox);
    grid_->setColumn(kForcedColumn, QStringLiteral("强制竞赛"), 60, ui::CellGrid::CellKind::CheckBox);
    grid_->setFixedColumns(2);

    // Units with no account link ("无", empty or missing) cannot hold a category.
    db::ResultSet r = db::runQuery(
        app::loginConnection(),
        QStringLiteral("select d.dwmc, j.dddw, j.qzcs from zvk_dddw d "
                       "left join zvk_mxjsdw j on j.dddw=d.dwmc and j.mxlb=? "
                       "where d.user2 is not null and d.user2<>'' and d.user2<>? order by d.dwmc"),
        {categoryCode_, QStringLiteral("无")});
    // Row 0 is left for titles, so data rows run from 1 to rowCount().
    grid_->setGridRows(r.rowCount() + 1);
    for (int i = 0; i < r.rowCount(); ++i) {
        r.seekRow(i);
        const int row = i + 1;
        grid_->setCellText(row, 0, QString::number(row));
        grid_->setCellText(row, 1, r.readText(QStringLiteral("dwmc")));
        const bool isVenue = !r.readText(QStringLiteral("dddw")).isEmpty();
        grid_->setChecked(row, kChosenColumn, isVenue);
        setForcedEditable(row, isVenue);
        grid_->setChecked(row, kForcedColumn, r.readText(QStringLiteral("qzcs")) == db::YesNoFlag::Yes);
    }
}

void VenuePickerDialog::setForcedEditable(int row, bool editable)
{
    grid_->setCellLocked(row, kForcedColumn, !editable);
    grid_->setCellBackground(row, kForcedColumn, editable ? QColor(Qt::white) : ui::kLockedCellGrey);
}

void VenuePickerDialog::onVenuePickerSelectAllClicked()
{
    const bool all = selectAll_->isChecked();
    // Ticking all unlocks every forced box and keeps its tick. Unticking all also clears every
    // forced tick.
    for (int row = 1; row < grid_->gridRows(); ++row) {
        grid_->setChecked(row, kChosenColumn, all);
        if (!all)
            grid_->setChecked(row, kForcedColumn, false);
        setForcedEditable(row, all);
    }
}

void VenuePickerDialog::onVenuePickerGridCellChanged(int row, int column, bool checked)
{
    // CellGrid sets updating_ around its own setChecked calls, so this handler sees only user
    // clicks and is not re-entered by the setChecked below.
    if (column != kChosenColumn || row < 1)
        return;
    setForcedEditable(row, checked);
    // A unit chosen anew starts as not bound; an unchosen unit's tick stays
    // but counts for nothing.
    if (checked)
        grid_->setChecked(row, kForcedColumn, false);
}

void VenuePickerDialog::onVenuePickerConfirmClicked()
{
    chosen_.clear();
    // Chosen units are collected in grid order; units that are not chosen are skipped whatever
    // their forced tick.
    for (int row = 1; row < grid_->gridRows(); ++row)
        if (grid_->isChecked(row, kChosenColumn))
            chosen_ << setup::VenueChoice{grid_->cellText(row, 1), grid_->isChecked(row, kForcedColumn)};
    accept();
}

void VenuePickerDialog::onVenuePickerCancelClicked() { reject(); }

}  // namespace setup
