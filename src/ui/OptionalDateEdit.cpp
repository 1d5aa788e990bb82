#include "ui/OptionalDateEdit.h"

#include "db/DateText.h"

#include <QCalendarWidget>

namespace ui {

// The lowest date the box takes stands for "no date" and shows as a blank.
OptionalDateEdit::OptionalDateEdit(QWidget* parent) : QDateEdit(parent)
{
    setDisplayFormat(QStringLiteral("yyyy年M月d日"));
    setMinimumDate(db::emptyDate());
    setSpecialValueText(QStringLiteral(" "));
    setCalendarPopup(true);
    setDate(db::emptyDate());
}

void OptionalDateEdit::setOptionalDate(const QDate& date)
{
    setDate(db::isEmptyDate(date) ? db::emptyDate() : date);
}

QDate OptionalDateEdit::optionalDate() const { return isEmpty() ? QDate() : date(); }

bool OptionalDateEdit::isEmpty() const { return db::isEmptyDate(date()); }

void OptionalDateEdit::mousePressEvent(QMouseEvent* event)
{
    const bool empty = isEmpty();
    QDateEdit::mousePressEvent(event);
    // The calendar shows the month of the stored date: for an empty box that
    // would be the year 100. Turning the page chooses nothing.
    if (empty && calendarWidget() && calendarWidget()->isVisible())
        calendarWidget()->setCurrentPage(QDate::currentDate().year(), QDate::currentDate().month());
}

void OptionalDateEdit::stepBy(int steps)
{
    if (isEmpty()) {
        setDate(QDate::currentDate());
        return;
    }
    QDateEdit::stepBy(steps);
}

}  // namespace ui
