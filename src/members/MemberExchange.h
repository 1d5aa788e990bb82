#pragma once
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <vector>

#include "db/Database.h"
#include "exchange/Templates.h"

class QWidget;

// Members to and from spreadsheets, and the exports of this folder that run
// in their button handler.
namespace members {

// The member sheet's titles, in the template's order.
QStringList memberSheetTitles();

// Writes rows into a new file from the template, telling the user the
// outcome: "导出数据失败！" and the reason with the error icon, else
// "恭喜您，导出成功，已导出N条!！".
void exportInHandler(QWidget* parent, const QString& path, exchange::TemplateId templ, const QStringList& titles,
                     const std::vector<QVariantList>& rows);

struct MemberImportOutcome {
    enum class Stage { Done, OpenFailed, QueryFailed } stage = Stage::Done;
    QString detail;        // why the file could not be read
    int imported = 0;      // i
    int present = 0;       // j: already members (also a number twice in the sheet)
    int failed = 0;        // k: every other record not imported: no number, name or sex, a number
                           // not in a text cell, a bad number, a refused insert
    int firstFailedRow = 0;  // sheet row of the first of them
    // The connection lost (or the account refused, or a record deadlocked
    // on every attempt): the import ends there.
    // The records of the transaction it ended in that were inserted are
    // undone with it; they and the records not reached are counted in
    // notTaken, none of them as faulty, and stoppedAtRow is the sheet row of
    // the first of them. When the reply to a commit was lost once the server
    // had it, that transaction's inserts are counted nowhere: they may have
    // been stored (stoppedAtRow is then the first of them). error tells why.
    int stoppedAtRow = 0;
    int notTaken = 0;
    db::DbError error;
};

// How many records one transaction of an import adds at most.
constexpr int kMembersPerTransaction = 200;

// Reads Sheet1 of the file and adds its members (no owner, no recording date),
// in transactions of recordsPerTransaction records. Records without a number,
// a name or a sex are not imported and counted with the other faulty ones.
// The first lost connection ends the import. A transaction that another
// client deadlocks on every attempt goes again in smaller ones, down to one
// record each; a record that still cannot get through ends the import too.
MemberImportOutcome importMembers(db::Connection* connection, const QString& path,
                                  int recordsPerTransaction = kMembersPerTransaction);
// The closing message of an import that read its sheet.
QString importMessage(const MemberImportOutcome& outcome);

}  // namespace members
