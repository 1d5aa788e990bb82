#include "ui/ReadFailure.h"

#include "db/Database.h"
#include "ui/Dialogs.h"

#include <QCoreApplication>
#include <QTimer>

namespace ui {

namespace {
// Set from the first failed read of a user action until control returns to
// the event loop.
bool readFailureShown = false;
// The connection whose server answered during this user action: the
// handlers the action sets off (a list refilled chooses its first row, and
// so on) read without asking the server again. Cleared by a failed read and
// when control returns to the event loop.
db::Connection* answeredThisAction = nullptr;
}  // namespace

ReadCheck::ReadCheck(db::Connection* connection) : connection_(connection)
{
    if (connection_)
        mark_ = connection_->unreachableCount();
}

bool ReadCheck::failed(QWidget* parent)
{
    if (!connection_ || connection_->unreachableCount() == mark_)
        return false;
    mark_ = connection_->unreachableCount();
    answeredThisAction = nullptr;
    showReadFailure(parent, connection_->lastUnreachableError());
    return true;
}

bool serverAnswers(QWidget* parent, db::Connection* connection)
{
    if (connection && connection == answeredThisAction && connection->isConnected())
        return true;
    ReadCheck check(connection);
    db::runQuery(connection, QStringLiteral("select 1"));
    if (check.failed(parent))
        return false;
    if (connection && !answeredThisAction)
        QTimer::singleShot(0, QCoreApplication::instance(), [] { answeredThisAction = nullptr; });
    answeredThisAction = connection;
    return true;
}

bool runReads(QWidget* parent, db::Connection* connection, const std::function<void()>& reads)
{
    if (!serverAnswers(parent, connection))
        return false;
    ReadCheck check(connection);
    reads();
    return !check.failed(parent);
}

void showReadFailure(QWidget* parent, const db::DbError& error)
{
    if (readFailureShown)
        return;
    readFailureShown = true;
    showMessage(parent, error.userMessage(), MessageKind::Warning);
    // Posted after the box has closed, so it runs only when the handler that
    // read has returned to the event loop.
    QTimer::singleShot(0, QCoreApplication::instance(), [] { readFailureShown = false; });
}

}  // namespace ui
