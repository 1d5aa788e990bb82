#pragma once
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>

#include "db/Database.h"

namespace ui {
class PrintDataSource;
}

// The printed registration form: the unit's form for a category with the
// page of athletes the page's grid shows, and on the last page the items
// open to the form's group with the two stamp fields.
namespace registration {

// What the print takes from the page, as the page shows it (unsaved edits
// included).
struct EntryFormPrintData {
    QString categoryName;
    QDate printDate;
    QString pageText;       // 页数_编辑框23
    QString pageCountText;  // 总页数_编辑框24
    QString unitName, address, postcode, phone;
    int group = 0;  // the form's group
    QString expectedAthletes;
    QString totalsText;  // 编辑框52
    QString leaderNames, leaderPhone, coachNames, coachPhone;
    // 编辑框58, 61, 63, 65 (leaders and coaches) and 68, 70, 73, 75 (athletes)
    std::array<QString, 8> lodging;
    QString hostUnit;
    // The athlete grid: its title row first, every row as many texts as the
    // grid has columns (six fixed ones, then the item columns).
    QList<QStringList> grid;
    // "code：name" of every item open to the form's group.
    QStringList legendItems;

    // What makes the sheet the registration form; the check-in sheet sets
    // its own. The legend is the heading, a line per item, the trailer, each
    // in a row of its own below the athletes.
    QString titleSuffix = QStringLiteral("——报名表");
    QString unitSuffix = QStringLiteral("(盖章有效)");
    QString legendHeading = QStringLiteral("项目说明：") + QString(47, QLatin1Char(' ')) + QStringLiteral("单位盖章处") +
                            QString(41, QLatin1Char(' ')) + QStringLiteral("上级部门盖章处");
    QString legendTrailer;
    // True: the last page and any page beyond it (a unit without athletes
    // shows page 1 of 0) get the legend with its items. False: a page beyond
    // the last gets an empty legend row, only the last page its items.
    bool legendBeyondLastPage = false;
};

// The page printed is the last one (or beyond): the table gets the legend row.
bool printsLegendRow(const QString& pageText, const QString& pageCountText);
// The page printed is exactly the last: the legend row holds the items.
bool printsItemLegend(const QString& pageText, const QString& pageCountText);

// Whether the sheet of data gets the legend with its items.
bool printsLegend(const EntryFormPrintData& data);

// Lays the form out on source (page settings, size, texts, merges, fonts,
// alignment and lines), ready for ui::printTable.
void layoutEntryFormPrint(ui::PrintDataSource& source, const EntryFormPrintData& data);

// "code：name" of the category's items whose set the group item table pairs
// with the group, by code; empty when the read fails.
QStringList readLegendItems(db::Connection* connection, const QString& category, int group);

}  // namespace registration
