#include "members/MemberExchange.h"

#include "exchange/ExternalDb.h"
#include "exchange/SheetExport.h"
#include "members/MemberStore.h"
#include "ui/Dialogs.h"

#include <algorithm>
#include <span>

namespace members {

QStringList memberSheetTitles() { return exchange::templateTitles(exchange::TemplateId::MemberExport); }

void exportInHandler(QWidget* parent, const QString& path, exchange::TemplateId templ, const QStringList& titles,
                     const std::vector<QVariantList>& rows)
{
    exchange::ExportFeedback feedback;
    feedback.countInMessage = true;
    feedback.message = [parent](const QString& text, exchange::ExportOutcome outcome) {
        ui::showMessage(parent, text,
                        outcome == exchange::ExportOutcome::Done ? ui::MessageKind::Information : ui::MessageKind::Error);
    };
    exchange::exportRows(path, templ, titles, rows, feedback);
}

namespace {

// A record of the sheet as read: usable, or faulty before any statement.
struct SheetMember {
    int row = 0;  // its sheet row
    bool usable = false;
    MemberRecord member;
};

SheetMember readSheetMember(const exchange::ExternalRecords* records, const QString& numberTitle)
{
    auto text = [&](const QString& title) { return exchange::readExternalField(records, title); };
    SheetMember s;
    s.row = records->sheetRow();
    const exchange::CellValue number = exchange::readExternalValue(records, numberTitle);
    MemberRecord& m = s.member;
    m.number = number.text;
    m.name = text(QStringLiteral("姓名"));
    m.sex = text(QStringLiteral("性别"));
    if (number.kind != exchange::CellValue::Kind::Text || !isValidMemberNumber(m.number) || m.name.isEmpty() ||
        m.sex.isEmpty())
        return s;
    s.usable = true;
    m.nativePlace = text(QStringLiteral("籍贯"));
    m.unit = text(QStringLiteral("单位"));
    m.telephone = text(QStringLiteral("联系电话"));
    m.email = text(QStringLiteral("电子邮件"));
    m.qq = text(QStringLiteral("QQ"));
    m.alipay = text(QStringLiteral("支付宝"));
    return s;
}

// What the records of one transaction came to, in the sheet's order.
struct BatchTally {
    int done = 0;  // records taken, from the first: the rest were not reached
    int imported = 0, present = 0, failed = 0, firstFailedRow = 0;
    QList<int> insertedRows;  // sheet rows of its inserts, which only its commit keeps
    db::DbError stoppedBy;    // why it ended before its last record
};

// Adds the batch's records in one transaction. A record the server refuses
// (a key taken meanwhile, a text too long) undoes only its own statement.
// False at a failure that ends the transaction (the server not reached, the
// account that may no longer write, a deadlock, a lock wait that timed out):
// nothing of it stays.
bool importBatch(db::Connection* connection, std::span<const SheetMember> batch, BatchTally* tally)
{
    auto fail = [tally](int row) {
        if (++tally->failed == 1)
            tally->firstFailedRow = row;
    };
    for (const SheetMember& s : batch) {
        if (!s.usable) {
            fail(s.row);
            ++tally->done;
            continue;
        }
        db::DbError countError;
        const std::optional<qint64> existing = countMembers(connection, s.member.number, &countError);
        if (!existing && db::isConnectionLost(countError)) {
            tally->stoppedBy = countError;
            return false;
        }
        if (existing && *existing > 0) {
            ++tally->present;
            ++tally->done;
            continue;
        }
        const db::SqlStatus st = insertMember(connection, s.member);
        if (st.ok) {
            ++tally->imported;
            tally->insertedRows << s.row;
        } else if (db::endsEveryWrite(st.error) || db::isRetryableTransactionError(st.error)) {
            tally->stoppedBy = st.error;
            return false;
        } else if (isDuplicateKey(st.error)) {
            ++tally->present;
        } else {
            fail(s.row);
        }
        ++tally->done;
    }
    return true;
}

void addFailed(MemberImportOutcome* out, int count, int firstRow)
{
    if (count > 0 && out->failed == 0)
        out->firstFailedRow = firstRow;
    out->failed += count;
}

// The transaction an import ended in, and where in its batch it began.
struct BatchEnd {
    size_t first = 0;
    BatchTally tally;
    db::TransactionResult tx;
    // Why it ended: the statement that stopped its records, else the commit.
    db::DbError error() const { return tally.stoppedBy.isSet() ? tally.stoppedBy : tx.error; }
};

// Adds batch[first, last) in one transaction, run again as a deadlock victim
// by runInTransaction. Another import of the same members in another order
// can deadlock it on every attempt: then its halves go in transactions of
// their own, each the same way, down to one record a transaction, which
// waits, if at all, holding no member another transaction could wait for.
// False when the import ends there; end then tells in which transaction.
bool addMembers(db::Connection* connection, std::span<const SheetMember> batch, size_t first, size_t last,
                MemberImportOutcome* out, BatchEnd* end)
{
    BatchEnd run;
    run.first = first;
    run.tx = db::runInTransaction(connection, [&] {
        run.tally = BatchTally();
        return importBatch(connection, batch.subspan(first, last - first), &run.tally);
    });
    if (run.tx.committed) {
        out->imported += run.tally.imported;
        out->present += run.tally.present;
        addFailed(out, run.tally.failed, run.tally.firstFailedRow);
        return true;
    }
    if (last - first > 1 && run.error().isDeadlock()) {
        const size_t middle = first + (last - first) / 2;
        return addMembers(connection, batch, first, middle, out, end) &&
               addMembers(connection, batch, middle, last, out, end);
    }
    *end = run;
    return false;
}

}  // namespace

MemberImportOutcome importMembers(db::Connection* connection, const QString& path, int recordsPerTransaction)
{
    MemberImportOutcome out;
    exchange::ExchangeError error = exchange::ExchangeError::None;
    exchange::ExternalDbPtr file = exchange::openExternalDb(path, &error);
    if (!file) {
        out.stage = MemberImportOutcome::Stage::OpenFailed;
        out.detail = exchange::errorDetail(error);
        return out;
    }
    const QString numberTitle = QStringLiteral("会员号");
    QStringList required = memberSheetTitles();
    // An 18-digit number typed as a number is not exact: it fails its own
    // record below instead of the whole sheet.
    required.removeAll(numberTitle);
    exchange::ExternalRecordsPtr records = exchange::queryExternal(file.get(), exchange::selectStatement(), required);
    if (!records || !records->titles().contains(numberTitle)) {
        out.stage = MemberImportOutcome::Stage::QueryFailed;
        out.detail = records ? exchange::errorDetail(exchange::ExchangeError::MissingTitle, numberTitle)
                             : file->lastErrorText();
        return out;
    }
    // The records go in transactions of many, each with one account check
    // and one commit, instead of one of each per record.
    const size_t perTransaction = static_cast<size_t>(std::max(1, recordsPerTransaction));
    int read = 0;
    exchange::firstRecord(records.get());
    while (!exchange::isEndOfRecords(records.get())) {
        std::vector<SheetMember> batch;
        for (; batch.size() < perTransaction && !exchange::isEndOfRecords(records.get());
             exchange::nextRecord(records.get()))
            batch.push_back(readSheetMember(records.get(), numberTitle));
        read += static_cast<int>(batch.size());
        BatchEnd end;
        if (addMembers(connection, batch, 0, batch.size(), &out, &end))
            continue;
        // Without the server every record left would wait through the
        // reconnect timeouts and fail, and an account that may no longer
        // write has every record refused: the import ends at the first such
        // failure. Its transaction stored nothing, unless the reply to its
        // commit was lost: then its inserts may have been stored, and are
        // counted nowhere. Every record not reached, and every insert undone,
        // is not taken.
        const BatchTally& tally = end.tally;
        out.present += tally.present;
        addFailed(&out, tally.failed, tally.firstFailedRow);
        out.error = end.error();
        const size_t notReachedFrom = end.first + static_cast<size_t>(tally.done);
        const int notReached = static_cast<int>(batch.size() - notReachedFrom) + (records->recordCount() - read);
        const bool inDoubt = out.error.kind == db::ErrorKind::OutcomeUnknown && !tally.insertedRows.isEmpty();
        if (out.error.kind == db::ErrorKind::OutcomeUnknown && !inDoubt)
            out.error.kind = db::ErrorKind::ConnectionLost;  // a commit of reads alone stores nothing
        out.notTaken = notReached + (inDoubt ? 0 : static_cast<int>(tally.insertedRows.size()));
        if (!tally.insertedRows.isEmpty())
            out.stoppedAtRow = tally.insertedRows.front();
        else if (notReachedFrom < batch.size())
            out.stoppedAtRow = batch[notReachedFrom].row;
        else if (!exchange::isEndOfRecords(records.get()))
            out.stoppedAtRow = records->sheetRow();
        else
            out.error = db::DbError();  // every record was taken: nothing is lost
        break;
    }
    return out;
}

QString importMessage(const MemberImportOutcome& o)
{
    QString text;
    if (o.imported > 0 && o.present == 0)
        text = QStringLiteral("导入成功%1条").arg(o.imported);
    else if (o.imported > 0)
        text = QStringLiteral("导入成功%1条，已在会员表中%2条！").arg(o.imported).arg(o.present);
    else if (o.present == 0)
        text = QStringLiteral("导入失败");
    else
        text = QStringLiteral("导入失败，已在会员表中%1条！").arg(o.present);
    if (o.failed > 0)
        text += QStringLiteral("\n另有%1条记录有误未导入，第一条在第%2行。").arg(o.failed).arg(o.firstFailedRow);
    // Why the import stopped follows on the line below (the lost connection).
    if (o.stoppedAtRow > 0)
        text += QStringLiteral("\n导入在第%1行中止，其余%2条记录未导入。").arg(o.stoppedAtRow).arg(o.notTaken);
    return text;
}

}  // namespace members
