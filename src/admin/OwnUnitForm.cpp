/*
 * Lays out the venue part shared by the own host-unit and own entrant-unit pages: datePicker makes
 * the date boxes, addFormCell puts a label beside its box, and venueForm places the eleven boxes
 * through it into a grid it returns to the caller.
 */
#include "admin/OwnUnitForm.h"

#include "ui/Named.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>

namespace admin::ownunit {

QDateEdit* datePicker(const char* name)
{
    // A new picker starts at kClearedDate, the value an emptied picker shows.
    auto* picker = ui::named(new QDateEdit(kClearedDate), name);
    picker->setDisplayFormat(QStringLiteral("yyyy年M月d日"));
    return picker;
}

void addFormCell(QGridLayout* form, int row, int column, const QString& label, QWidget* widget)
{
    // Form column c takes grid columns 2c for the right-aligned label and 2c+1 for the box, so
    // form column 1 lands in grid columns 2 and 3.
    form->addWidget(new QLabel(label), row, column * 2, Qt::AlignRight | Qt::AlignVCenter);
    form->addWidget(widget, row, column * 2 + 1);
}

QGridLayout* venueForm(const VenueFormBoxes& boxes, const QString& unitHeadLabel)
{
    auto* form = new QGridLayout;
    form->setVerticalSpacing(3);
    addFormCell(form, 0, 0, QStringLiteral("定点单位名称："), boxes.name);
    addFormCell(form, 0, 1, QStringLiteral("所处地区："), boxes.region);
    addFormCell(form, 1, 0, QStringLiteral("单位地址："), boxes.address);
    addFormCell(form, 1, 1, unitHeadLabel, boxes.unitHead);
    addFormCell(form, 2, 0, QStringLiteral("联系电话："), boxes.unitPhone);
    addFormCell(form, 2, 1, QStringLiteral("竞赛负责人："), boxes.competitionHead);
    addFormCell(form, 3, 0, QStringLiteral("联系电话："), boxes.competitionPhone);
    addFormCell(form, 3, 1, QStringLiteral("本期竞赛时间："), boxes.competitionDate);
    addFormCell(form, 4, 0, QStringLiteral("学校简介\n（路线）："), boxes.profile);
    addFormCell(form, 4, 1, QStringLiteral("本期竞赛报名截止"), boxes.deadline);
    addFormCell(form, 5, 0, QStringLiteral("本期\n竞赛公告"), boxes.announcement);
    // Only the box columns 1 and 3 stretch, so the labels keep their width.
    form->setColumnStretch(1, 1);
    form->setColumnStretch(3, 1);
    return form;
}

}  // namespace admin::ownunit
