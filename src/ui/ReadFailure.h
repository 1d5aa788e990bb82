#pragma once
#include <QtGlobal>
#include <functional>

class QWidget;
namespace db {
class Connection;
struct DbError;
}  // namespace db

// A list that could not be read because the database server could not be
// reached must not pass for a list without rows. Loaders and handlers say
// so with the connection's own line (the lost-connection line) and leave
// their page as it was; a user action that reads many lists says it once.
namespace ui {

// Marks the connection before the reads of a loader or handler, whatever
// stores they go through.
class ReadCheck {
public:
    explicit ReadCheck(db::Connection* connection);

    // True when a statement since the mark failed because the server could
    // not be reached; the line has then been shown (once per user action).
    bool failed(QWidget* parent);

private:
    db::Connection* connection_;
    quint64 mark_ = 0;
};

// Before a loader empties its page: true when the server answers (a
// connection it had dropped is opened again). Otherwise the line, once per
// user action, and the page stays as it was. Asked once per user action:
// the loaders and handlers that action sets off take the answer as given.
bool serverAnswers(QWidget* parent, db::Connection* connection);

// A user action that empties lists and reads them again: it runs only when
// the server answers (as above). True when it ran and none of its reads
// failed for want of the server; otherwise the line has been shown (once per
// user action) and false.
bool runReads(QWidget* parent, db::Connection* connection, const std::function<void()>& reads);

// The line of error, unless a failed read of the same user action has
// shown it already. The next user action, once the event loop has run
// again, says it anew.
void showReadFailure(QWidget* parent, const db::DbError& error);

}  // namespace ui
