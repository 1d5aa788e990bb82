#pragma once
#include <QString>
#include <QVariantList>

#include <optional>
#include <vector>

#include "db/Database.h"

class QLabel;
class QWidget;
namespace app {
class WorkerJob;
}

// The entries export of the registration page: every entry of a unit in a
// category, one sheet row each, into the entries template.
namespace registration {

// The sheet rows in template order (序号 as a number, the rest as text),
// ordered by item code; one statement. Nothing when it fails.
std::optional<std::vector<QVariantList>> readEntriesExportRows(db::Connection* connection, const QString& account,
                                                               const QString& category, db::DbError* error = nullptr);

// Starts the export on a worker with its own connection; returns at once.
// Its end message (the reason below the fixed text on a failure of the
// connection, the query or the file) reaches page in a message box.
app::WorkerJob* startEntriesExport(QWidget* page, QLabel* label, const QString& path, const QString& account,
                              const QString& category);

}  // namespace registration
