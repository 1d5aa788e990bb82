/*
 * Builds a fixed-size dialog whose list shows one numbered row for each item of
 * application::auditStatusRows, read once over the login connection while the dialog is being
 * constructed.
 */
#include "admin/AuditStatusWindow.h"

#include "admin/AccountApplication.h"
#include "app/Session.h"
#include "ui/ReportList.h"

#include <QPushButton>

namespace admin {

AuditStatusWindow::AuditStatusWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AuditStatusWindow"));
    setWindowTitle(QStringLiteral("审核情况"));
    setFixedSize(546, 401);
    list_ = new ui::ReportList(this);
    list_->setObjectName(QStringLiteral("超级列表框1"));
    list_->setGeometry(8, 8, 520, 352);
    list_->setColumns({{QStringLiteral("序号"), 50},
                       {QStringLiteral("申请学校"), 260},
                       {QStringLiteral("审核情况"), 80},
                       {QStringLiteral("申请日期"), 100}});
    // A button of its own: without a window manager there is no title bar.
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("关闭按钮"));
    close->setGeometry(448, 366, 80, 28);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // Filled last, because the list and its columns must exist before any rows are added.
    onAuditStatusWindowCreated();
}

void AuditStatusWindow::onAuditStatusWindowCreated()
{
    const auto rows = application::auditStatusRows(app::loginConnection());
    // A failed read leaves the list empty and shows no message.
    if (!rows)
        return;
    int number = 0;
    for (const application::AuditRow& row : *rows)
        list_->addRow({QString::number(++number), row.unit, row.approved, row.appliedOn});
}

}  // namespace admin
