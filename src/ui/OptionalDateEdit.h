#pragma once
#include <QDateEdit>

namespace ui {

// A date box that may hold no date: it then shows nothing, and its popup
// calendar opens on the current month. Choosing a date (or stepping from
// the empty box, which starts at today) fills it.
class OptionalDateEdit : public QDateEdit {
    Q_OBJECT
public:
    explicit OptionalDateEdit(QWidget* parent = nullptr);

    // An invalid or empty date (db::isEmptyDate) empties the box.
    void setOptionalDate(const QDate& date);
    // Invalid while the box is empty.
    QDate optionalDate() const;
    bool isEmpty() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void stepBy(int steps) override;
};

}  // namespace ui
