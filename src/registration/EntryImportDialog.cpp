/*
 * Runs a dialog with two actions on the unit's entries of one category: one saves the blank import
 * template to a path the user picks, the other reads a picked sheet and imports all its rows in
 * one call to importEntries. A sheet that cannot be read, or an import that is refused or fails,
 * shows its message and leaves the kept totals as they were. Only a successful import replaces
 * totals_, which the caller reads through importedTotals once the dialog closes.
 */
#include "registration/EntryImportDialog.h"

#include "app/Session.h"
#include "exchange/ExternalDb.h"
#include "exchange/SheetExport.h"
#include "registration/EntryImport.h"
#include "ui/Dialogs.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

namespace registration {

EntryImportDialog::EntryImportDialog(const QString& account, const QString& category, QWidget* parent)
    : QDialog(parent), account_(account), category_(category)
{
    setWindowTitle(QStringLiteral("导入"));
    // The size is fixed because every widget below is placed at absolute coordinates.
    setFixedSize(380, 193);
    templateButton_ = new QPushButton(QStringLiteral("导入模板下载"), this);
    templateButton_->setObjectName(QStringLiteral("按钮1"));
    templateButton_->setGeometry(24, 40, 160, 56);
    importButton_ = new QPushButton(QStringLiteral("直接导入"), this);
    importButton_->setObjectName(QStringLiteral("按钮2"));
    importButton_->setGeometry(192, 40, 168, 56);
    auto* note = new QLabel(QStringLiteral("注意：导入前请先下载导入模版，并以EXCEL(*.xls)文件导入。"), this);
    note->setObjectName(QStringLiteral("透明标签1"));
    note->setGeometry(24, 112, 344, 32);
    note->setWordWrap(true);
    connect(templateButton_, &QPushButton::clicked, this, &EntryImportDialog::onDownloadImportTemplateClicked);
    connect(importButton_, &QPushButton::clicked, this, &EntryImportDialog::onImportEntriesClicked);
}

void EntryImportDialog::onDownloadImportTemplateClicked()
{
    const QString path =
        ui::chooseSaveFile(this, QStringLiteral("导入模板下载"), exchange::texts::kDialogFilter, QStringLiteral("报名导入模板.xls"));
    if (path.isEmpty())
        return;
    if (exchange::writeTemplateFile(exchange::TemplateId::EntryImport, path))
        ui::showMessage(this, QStringLiteral("保存成功！"));
    else
        ui::showMessage(this, QStringLiteral("保存失败！"), ui::MessageKind::Error);
}

void EntryImportDialog::onImportEntriesClicked()
{
    // The category is checked before the file chooser opens, so no file is asked for when none is
    // chosen.
    if (category_.isEmpty()) {
        ui::showMessage(this, QStringLiteral("请选择模型类别！"));
        return;
    }
    const QString path = ui::chooseOpenFile(this, QStringLiteral("直接导入"), exchange::texts::kDialogFilter);
    if (path.isEmpty())
        return;
    const ImportSheet sheet = readImportSheet(path);
    // The failure text already joins the fixed text and its reason, so it is shown as it is.
    if (!sheet.ok) {
        ui::showMessage(this, sheet.failure, ui::MessageKind::Error);
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const ImportOutcome outcome = importEntries(app::loginConnection(), account_, category_, sheet.rows);
    // The cursor is restored before any message box, so the message shows with the normal cursor.
    QApplication::restoreOverrideCursor();
    // Refused and Failed both carry a ready message and import nothing, so the kept totals stay as
    // they were.
    if (outcome.status != ImportStatus::Imported) {
        ui::showMessage(this, outcome.message);
        return;
    }
    // A later failed import keeps the totals of the last successful one.
    totals_ = FormTotals{outcome.athletes, outcome.entries};
    ui::showMessage(this, QStringLiteral("导入成功"));
}

}  // namespace registration
