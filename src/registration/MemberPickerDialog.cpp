/*
 * Lists the members of one unit account in a grid with a tick column and returns the one the user
 * confirms. At creation the grid gets its titles and every member of the unit; each search
 * rebuilds it, keeping only members whose name contains the typed text. Confirm reads the ticks
 * back from the grid and accepts only when exactly one row is ticked, keeping that row's number,
 * name and sex in picked_; cancel rejects and leaves picked_ empty.
 */
#include "registration/MemberPickerDialog.h"

#include "app/Session.h"
#include "db/Codes.h"
#include "db/GbkText.h"
#include "ui/CellGrid.h"
#include "ui/ChoiceReads.h"
#include "ui/Dialogs.h"
#include "ui/GbkLineEdit.h"

#include <QPushButton>

namespace registration {

MemberPickerDialog::MemberPickerDialog(const QString& unitAccount, QWidget* parent)
    : QDialog(parent), unitAccount_(unitAccount)
{
    setWindowTitle(QStringLiteral("会员信息"));
    setFixedSize(469, 467);
    grid_ = new ui::CellGrid(this);
    grid_->setObjectName(QStringLiteral("高级表格1"));
    grid_->setGeometry(10, 10, 448, 392);
    searchBox_ = new ui::GbkLineEdit(50, this);
    searchBox_->setObjectName(QStringLiteral("编辑框1"));
    searchBox_->setGeometry(10, 420, 144, 26);
    searchButton_ = new QPushButton(QStringLiteral("搜索"), this);
    searchButton_->setObjectName(QStringLiteral("按钮3"));
    searchButton_->setGeometry(160, 418, 70, 30);
    confirmButton_ = new QPushButton(QStringLiteral("确定"), this);
    confirmButton_->setObjectName(QStringLiteral("按钮1"));
    confirmButton_->setGeometry(304, 418, 70, 30);
    cancelButton_ = new QPushButton(QStringLiteral("取消"), this);
    cancelButton_->setObjectName(QStringLiteral("按钮2"));
    cancelButton_->setGeometry(384, 418, 70, 30);

    ui::connectReads(searchButton_, this, &MemberPickerDialog::onMemberPickerSearchClicked, app::loginConnection);
    connect(confirmButton_, &QPushButton::clicked, this, &MemberPickerDialog::onMemberPickerConfirmClicked);
    connect(cancelButton_, &QPushButton::clicked, this, &MemberPickerDialog::onMemberPickerCancelClicked);
    // The list is filled here, before the dialog is shown.
    onMemberPickerDialogCreated();
}

QString MemberPickerDialog::unitAccountFor(int athleteDialogMode, const QString& role, const QString& currentUser,
                                           const QString& checkInUnitAccount)
{
    // Mode 3 or 4 with a judge or super user gives the check-in page's unit; mode 3 with a unit
    // user, or mode 1 with any role, gives the current user.
    if ((athleteDialogMode == 3 || athleteDialogMode == 4) && role != db::UserRole::Unit)
        return checkInUnitAccount;
    return currentUser;
}

void MemberPickerDialog::onMemberPickerDialogCreated()
{
    setupMemberPickerGrid();
    fillMemberPickerGrid(std::nullopt);
}

void MemberPickerDialog::setupMemberPickerGrid()
{
    // Cutting the grid back to the title row drops the previous list; column 4 is the tick column
    // that confirm reads.
    grid_->setGridRows(1);
    grid_->setGridColumns(5);
    grid_->setColumn(0, QStringLiteral("会员编号"), 140);
    grid_->setColumn(1, QStringLiteral("姓名"), 60);
    grid_->setColumn(2, QStringLiteral("性别"), 35);
    grid_->setColumn(3, QStringLiteral("单位"), 150);
    grid_->setColumn(4, QStringLiteral("选择"), 40, ui::CellGrid::CellKind::CheckBox);
}

void MemberPickerDialog::fillMemberPickerGrid(const std::optional<QString>& nameContains)
{
    // Only members whose user3 is the unit account are listed.
    QString sql = QStringLiteral("select hyh, xm, xb, dw from zvk_hyb where user3=?");
    QVariantList values{unitAccount_};
    if (nameContains) {
        sql += QStringLiteral(" and xm like ?");
        // The search text goes in as a bound value, not into the statement text.
        values << db::likeContaining(*nameContains);
    }
    db::ResultSet r = db::runQuery(app::loginConnection(), sql, values);
    // When the query fails, no message is shown and the grid keeps only the title row left by the
    // setup.
    if (!r.isValid())
        return;
    // Row 0 holds the titles, so 5 members need 6 rows, and the first member goes in row 1.
    grid_->setGridRows(r.rowCount() + 1);
    int row = 1;
    for (r.seekRow(0); !r.atEnd(); r.nextRow(), ++row) {
        grid_->setCellText(row, 0, r.readText(QStringLiteral("hyh")));
        grid_->setCellText(row, 1, r.readText(QStringLiteral("xm")));
        grid_->setCellText(row, 2, r.readText(QStringLiteral("xb")));
        grid_->setCellText(row, 3, r.readText(QStringLiteral("dw")));
        // Every new list starts with nothing ticked, so a tick from an earlier search does not
        // carry over.
        grid_->setChecked(row, 4, false);
    }
}

void MemberPickerDialog::onMemberPickerSearchClicked()
{
    const QString text = searchBox_->text();
    // A name holding a character the database cannot take matches nothing
    // stored; it is refused as every box refuses such a character, and the
    // list stays as it was.
    db::DbError notGbk;
    notGbk.offendingText = db::firstNonGbkCharacter(text);
    if (!notGbk.offendingText.isEmpty()) {
        // The error is built only for its user message; no statement was run.
        notGbk.kind = db::ErrorKind::NotGbk;
        ui::showMessage(this, notGbk.userMessage(), ui::MessageKind::Warning);
        return;
    }
    setupMemberPickerGrid();
    // An empty box lists every member again; otherwise the trimmed text filters by name.
    fillMemberPickerGrid(text.isEmpty() ? std::nullopt : std::optional<QString>(text.trimmed()));
}

void MemberPickerDialog::onMemberPickerConfirmClicked()
{
    int ticked = 0;
    PickedMember last;
    // Starts at 1 to skip the title row.
    for (int row = 1; row < grid_->gridRows(); ++row) {
        if (!grid_->isChecked(row, 4))
            continue;
        ++ticked;
        // Each ticked row overwrites this, but it is used only when exactly one row is ticked.
        last = {grid_->cellText(row, 0), grid_->cellText(row, 1), grid_->cellText(row, 2)};
    }
    if (ticked > 1) {
        ui::showMessage(this, QStringLiteral("只能选取一人!"));
        return;
    }
    if (ticked == 0) {
        ui::showMessage(this, QStringLiteral("未选取人员!"));
        return;
    }
    // picked_ is set only here, so it stays empty after cancel.
    picked_ = last;
    accept();
}

}  // namespace registration
