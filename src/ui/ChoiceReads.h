#pragma once
#include <QObject>
#include <functional>

class QAbstractButton;
class QComboBox;
class QLineEdit;
class QListWidget;
namespace db {
class Connection;
}  // namespace db

// Controls whose user action makes a page empty lists and read them again (a
// category, item, group or school chosen, a filter, a sort order, a page
// turned). Connected through connectReads, the handler runs only when the
// database server answers (ui::runReads): otherwise the page stays as it was,
// the lost-connection line is shown once for the action, and the control
// shows what it showed before, so that the same choice made again asks again.
// A handler that still finds the server gone on the way says so as well.
namespace ui {

class ReportList;

// Where the page's reads go: the login connection. A function, as that
// connection is opened after the page is built.
using ReadConnection = db::Connection* (*)();
// Gets the chosen row or entry; handlers of a click or a return ignore it.
using ReadHandler = std::function<void(int)>;

// A row chosen in a list. A choice of no row (-1) reads nothing and is
// handed on at once.
void connectReads(ReportList* list, QObject* receiver, ReadHandler handler, ReadConnection connection);
void connectReads(QListWidget* list, QObject* receiver, ReadHandler handler, ReadConnection connection);
// An entry chosen in a combo box (its activated signal).
void connectReads(QComboBox* box, QObject* receiver, ReadHandler handler, ReadConnection connection);
// A click: a radio button or check box shows its state before the click again.
void connectReads(QAbstractButton* button, QObject* receiver, ReadHandler handler, ReadConnection connection);
// Return pressed in a box, such as a typed page number.
void connectReads(QLineEdit* box, QObject* receiver, ReadHandler handler, ReadConnection connection);

// The same with a handler of the receiver's own, with or without the row.
template <class Control, class Receiver, class... Args>
void connectReads(Control* control, Receiver* receiver, void (Receiver::*handler)(Args...), ReadConnection connection)
{
    static_assert(sizeof...(Args) <= 1, "a handler takes the chosen row or nothing");
    connectReads(control, static_cast<QObject*>(receiver), ReadHandler([receiver, handler](int row) {
                     if constexpr (sizeof...(Args) == 0) {
                         Q_UNUSED(row);
                         (receiver->*handler)();
                     } else {
                         (receiver->*handler)(row);
                     }
                 }),
                 connection);
}

}  // namespace ui
