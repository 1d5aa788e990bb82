#pragma once
#include <QDate>
#include <QString>

class QDateEdit;
class QGridLayout;
class QWidget;

// What the own host-unit and own entrant-unit pages lay out alike: the
// venue's details and its competition dates.
namespace admin::ownunit {

// What an emptied date picker shows.
inline const QDate kClearedDate(1900, 12, 31);

QDateEdit* datePicker(const char* name);

struct VenueFormBoxes {
    QWidget* name;
    QWidget* region;
    QWidget* address;
    QWidget* unitHead;
    QWidget* unitPhone;
    QWidget* competitionHead;
    QWidget* competitionPhone;
    QWidget* competitionDate;
    QWidget* profile;
    QWidget* deadline;
    QWidget* announcement;
};

// A labelled cell in one of the form's two columns.
void addFormCell(QGridLayout* form, int row, int column, const QString& label, QWidget* widget);

// The details in two columns of six rows; the second column's sixth row and
// anything below are left to the page. The pages differ only in the label of
// the unit's head.
QGridLayout* venueForm(const VenueFormBoxes& boxes, const QString& unitHeadLabel);

}  // namespace admin::ownunit
