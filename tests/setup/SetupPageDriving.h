#pragma once
// Driving the item management page and the venue picker as a user would.
#include "db/Database.h"
#include "setup/VenuePickerDialog.h"
#include "ui/CellGrid.h"
#include "ui/ReportList.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include "support/Typing.h"

#include <QtTest>
#include <functional>

namespace setuptest {

template <typename T>
T* named(QWidget* root, const char* name)
{
    return testui::findNamed<T>(root, QString::fromUtf8(name));
}

// The host units every setup test starts with: two linked to accounts and
// three that are linked to none ("无", NULL, empty).
inline void addHostUnits(db::Connection* root)
{
    QVERIFY(root->exec(QStringLiteral("insert into zvk_dddw (dwmc, user2) values "
                                      "('一中','一中|u1'), ('二中','二中|u2'), ('三中','无'), ('四中',NULL), ('五中','')"))
                .ok);
}

// The row of list whose column holds text; -1 when there is none.
inline int listRow(ui::ReportList* list, int column, const QString& text)
{
    for (int i = 0; i < list->rowCount(); ++i)
        if (list->text(i, column) == text)
            return i;
    return -1;
}

// Chooses that row, as a click does.
inline void chooseRow(ui::ReportList* list, int column, const QString& text)
{
    const int row = listRow(list, column, text);
    QVERIFY2(row >= 0, qPrintable(QStringLiteral("%1 not listed").arg(text)));
    list->selectRow(row);
}

// Row of the unit in the picker grid; -1 when it is not listed.
inline int pickerRow(ui::CellGrid* grid, const QString& unit)
{
    for (int row = 1; row < grid->gridRows(); ++row)
        if (grid->cellText(row, 1) == unit)
            return row;
    return -1;
}

// Ticks or unticks a check-box cell the way a mouse click does.
inline void clickCheckCell(ui::CellGrid* grid, int row, int column, bool checked)
{
    grid->item(row - 1, column)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

// Presses the page's "设置" button and lets act work on the modal picker; the
// picker is cancelled afterwards if act left it open.
inline void withVenuePicker(QWidget* page, const std::function<void(setup::VenuePickerDialog*)>& act)
{
    bool seen = false;
    QTimer::singleShot(0, page, [&] {
        auto* picker = qobject_cast<setup::VenuePickerDialog*>(QApplication::activeModalWidget());
        if (!picker)
            return;
        seen = true;
        act(picker);
        if (picker->isVisible())
            picker->reject();
    });
    named<QPushButton>(page, "按钮6")->click();
    QVERIFY2(seen, "the venue picker did not open");
}

// Chooses exactly the given units in the picker (unit -> bound to hold it).
inline void chooseVenues(QWidget* page, const QList<QPair<QString, bool>>& venues)
{
    withVenuePicker(page, [&](setup::VenuePickerDialog* picker) {
        auto* grid = named<ui::CellGrid>(picker, "高级表格1");
        for (int row = 1; row < grid->gridRows(); ++row)
            if (grid->isChecked(row, 2))
                clickCheckCell(grid, row, 2, false);
        for (const auto& v : venues) {
            const int row = pickerRow(grid, v.first);
            QVERIFY2(row > 0, qPrintable(v.first));
            clickCheckCell(grid, row, 2, true);
            if (v.second)
                clickCheckCell(grid, row, 3, true);
        }
        named<QPushButton>(picker, "按钮1")->click();
    });
}

// All rows of a query as "a|b|c" texts, for comparing table contents.
inline QStringList rows(db::Connection* c, const QString& sql, const QVariantList& values = {})
{
    QStringList out;
    db::ResultSet r = c->query(sql, values);
    if (!r.isValid())
        qWarning("query failed: %s", qPrintable(r.error().message));
    for (r.seekRow(0); !r.atEnd(); r.nextRow()) {
        QStringList fields;
        for (int i = 0; i < r.columnCount(); ++i)
            fields << r.readText(i);
        out << fields.join(QLatin1Char('|'));
    }
    return out;
}

inline qint64 count(db::Connection* c, const QString& table)
{
    return c->query(QStringLiteral("select count(*) from %1").arg(table)).readInt(QStringLiteral("count(*)"));
}

}  // namespace setuptest
