#include "scoring/ScoreUpload.h"

#include "db/CollationKey.h"
#include "db/StatementSize.h"
#include "scoring/ScoreText.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <map>
#include <mysqld_error.h>

namespace scoring {

namespace {
struct ParsedRow {
    int index = 0;
    QVariantList scores;
};

// Keys compare as the server's collation does.
QString rowKey(const QString& account, const QString& entryNumber)
{
    return db::collationKey(account) + QLatin1Char('\n') + db::collationKey(entryNumber);
}

QString marks(int count, const QString& mark)
{
    return QStringList(count, mark).join(QLatin1Char(','));
}

// The entry numbers of rows, for "sfzh in (...)": the server finds the rows
// by them, and the caller compares the accounts (a list of pairs would cost
// the server a scan).
QVariantList entryNumbers(const UploadJob& job, const std::vector<const ParsedRow*>& rows)
{
    QVariantList numbers;
    for (const ParsedRow* p : rows)
        numbers << job.rows[static_cast<size_t>(p->index)].entryNumber;
    return numbers;
}

// The keys of the item's records among rows. A locking read sees what other
// connections committed after this transaction's first read. As many as an
// item has entrants, up to a statement's rows: they come in pieces.
std::optional<QSet<QString>> storedKeys(db::Connection* connection, const UploadJob& job,
                                        const std::vector<const ParsedRow*>& rows, bool locking)
{
    db::ResultSet stored = connection->queryInPieces(
        QStringLiteral("select yhm, sfzh from zvk_cjb where lbdm=? and mxxm=? and sfzh in (") +
            marks(static_cast<int>(rows.size()), QStringLiteral("?")) + QLatin1Char(')') +
            (locking ? QStringLiteral(" lock in share mode") : QString()),
        QVariantList{job.categoryCode, job.itemCode} + entryNumbers(job, rows));
    if (!stored.isValid())
        return std::nullopt;
    QSet<QString> keys;
    for (stored.seekRow(0); !stored.atEnd(); stored.nextRow())
        keys.insert(rowKey(stored.readText(QStringLiteral("yhm")), stored.readText(QStringLiteral("sfzh"))));
    return keys;
}

const QString kEntriesRead =
    QStringLiteral("select zvk_xsbm.yhm, zvk_xsbm.sfzh, zvk_xsbm.xsxm, zvk_xsbm.xb, zvk_xsbm.zb from zvk_xsbm"
                   " join zvk_bmxxb on zvk_bmxxb.yhm=zvk_xsbm.yhm and zvk_bmxxb.mxlb=zvk_xsbm.lbdm"
                   " where zvk_xsbm.lbdm=? and zvk_xsbm.mxxm=? and zvk_xsbm.sfzh in (");

// As many rows as each read of a part of the upload may name by their
// entry numbers, all of them as long as the longest.
size_t rowsPerRead(const UploadJob& job, const std::vector<ParsedRow>& rows, const SqlCondition& scope)
{
    db::StatementBytes row;
    for (const ParsedRow& p : rows)
        row = db::widest(row, db::valueBytes({job.rows[static_cast<size_t>(p.index)].entryNumber}));
    row.text = 2;  // "?,"
    const db::StatementBytes fixed = db::statementBytes(
        kEntriesRead + QStringLiteral(") and ") + scope.text + QStringLiteral(" lock in share mode"),
        QVariantList{job.categoryCode, job.itemCode} + scope.values);
    return static_cast<size_t>(db::recordsPerStatement(fixed, row));
}

// One record's values: its row, and the copied columns from its locked entry.
QVariantList recordValues(const UploadJob& job, const ParsedRow& p, const db::ResultSet& entry, const QDateTime& now)
{
    const UploadRow& row = job.rows[static_cast<size_t>(p.index)];
    QVariantList values{row.account,    entry.readText(QStringLiteral("xsxm")), entry.readText(QStringLiteral("xb")),
                        row.entryNumber, entry.readInt(QStringLiteral("zb")),   job.categoryCode,
                        job.itemCode};
    values += p.scores;
    values << now << job.userName;
    return values;
}

QString insertHead(int scores)
{
    QString columns;
    for (int k = 1; k <= scores; ++k)
        columns += QStringLiteral(", cj%1").arg(k);
    return QStringLiteral("insert into zvk_cjb (yhm, xsxm, xb, sfzh, zb, lbdm, mxxm") + columns +
           QStringLiteral(", scrq, scyh, sfyx) values ");
}

QString insertTuple(int scores)
{
    return QLatin1Char('(') + marks(7 + scores + 2, QStringLiteral("?")) + QStringLiteral(",'Y')");
}

// One insert of rows that share their score count, the copied columns taken
// from their locked entries.
db::SqlStatus insertRecords(db::Connection* connection, const UploadJob& job, const std::vector<const ParsedRow*>& rows,
                            const db::ResultSet& entries, const QHash<QString, int>& entryRow, const QDateTime& now)
{
    const int n = static_cast<int>(rows.front()->scores.size());
    QVariantList values;
    db::ResultSet entry = entries;
    for (const ParsedRow* p : rows) {
        const UploadRow& row = job.rows[static_cast<size_t>(p->index)];
        entry.seekRow(entryRow.value(rowKey(row.account, row.entryNumber)));
        values += recordValues(job, *p, entry, now);
    }
    return connection->exec(insertHead(n) + marks(static_cast<int>(rows.size()), insertTuple(n)), values);
}

// Rows of one score count cut into inserts that each stay within the size
// of a statement, all as wide as the widest row.
std::vector<std::vector<const ParsedRow*>> insertPieces(const UploadJob& job, const std::vector<const ParsedRow*>& rows,
                                                        const db::ResultSet& entries,
                                                        const QHash<QString, int>& entryRow, const QDateTime& now)
{
    db::StatementBytes widestRow;
    db::ResultSet entry = entries;
    for (const ParsedRow* p : rows) {
        const UploadRow& row = job.rows[static_cast<size_t>(p->index)];
        entry.seekRow(entryRow.value(rowKey(row.account, row.entryNumber)));
        widestRow = db::widest(widestRow, db::valueBytes(recordValues(job, *p, entry, now)));
    }
    const int n = static_cast<int>(rows.front()->scores.size());
    widestRow.text = db::gbkBytes(insertTuple(n)) + 1;
    const size_t step =
        static_cast<size_t>(db::recordsPerStatement(db::statementBytes(insertHead(n)), widestRow));
    std::vector<std::vector<const ParsedRow*>> pieces;
    for (size_t from = 0; from < rows.size(); from += step)
        pieces.emplace_back(rows.begin() + static_cast<std::ptrdiff_t>(from),
                            rows.begin() + static_cast<std::ptrdiff_t>(std::min(rows.size(), from + step)));
    return pieces;
}
}  // namespace

// A few statements per part of the rows, each part as many as a statement
// may name (db/StatementSize.h): the rows' entries within the scope,
// read with a share lock so that none is deleted or moved before the
// commit; the item's records among the rows; one insert of the rest, each
// copying its locked entry. When another upload stored one of the rows
// meanwhile, the insert fails on the key: a locking read then finds the rows
// it stored, those are refused, and the rest is inserted again. Both reads
// hold a row for every entrant of the item the upload reaches: they come in
// pieces.
UploadOutcome uploadScores(db::Connection* connection, const UploadJob& job, const std::function<void(int)>& afterRow)
{
    UploadOutcome outcome;
    std::vector<int> notNumbers;
    std::vector<ParsedRow> rows;
    for (int i = 0; i < static_cast<int>(job.rows.size()); ++i) {
        const UploadRow& row = job.rows[static_cast<size_t>(i)];
        ParsedRow parsed{i, {}};
        for (const QString& text : row.scores) {
            const std::optional<double> score = parseScore(text);
            if (!score)
                break;
            parsed.scores << *score;
        }
        if (parsed.scores.size() != row.scores.size() || row.scores.isEmpty())
            notNumbers.push_back(i);
        else
            rows.push_back(parsed);
    }

    const SqlCondition scope = job.scope.condition();
    auto work = [&]() -> bool {
        outcome.stored = 0;
        outcome.refused = notNumbers;
        db::ResultSet clock = connection->query(QStringLiteral("select now() as t"));
        if (!clock.isValid() || clock.rowCount() == 0)
            return false;
        const QDateTime now = clock.readDateTime(QStringLiteral("t"));

        QSet<QString> seen;  // a row given twice is stored once
        const size_t perRead = rowsPerRead(job, rows, scope);
        for (size_t first = 0; first < rows.size(); first += perRead) {
            const size_t last = std::min(rows.size(), first + perRead);
            std::vector<const ParsedRow*> chunk;
            for (size_t r = first; r < last; ++r)
                chunk.push_back(&rows[r]);
            const int count = static_cast<int>(chunk.size());
            db::ResultSet entries = connection->queryInPieces(
                kEntriesRead + marks(count, QStringLiteral("?")) + QStringLiteral(") and ") + scope.text +
                    QStringLiteral(" lock in share mode"),
                QVariantList{job.categoryCode, job.itemCode} + entryNumbers(job, chunk) + scope.values);
            if (!entries.isValid())
                return false;
            const std::optional<QSet<QString>> existing = storedKeys(connection, job, chunk, false);
            if (!existing)
                return false;
            QHash<QString, int> entryRow;
            for (entries.seekRow(0); !entries.atEnd(); entries.nextRow())
                entryRow.insert(rowKey(entries.readText(QStringLiteral("yhm")), entries.readText(QStringLiteral("sfzh"))),
                                entries.currentRow());

            // Rows of one statement share their score count.
            std::map<int, std::vector<const ParsedRow*>> insertable;
            for (const ParsedRow* p : chunk) {
                const UploadRow& row = job.rows[static_cast<size_t>(p->index)];
                const QString key = rowKey(row.account, row.entryNumber);
                if (!entryRow.contains(key) || existing->contains(key) || seen.contains(key)) {
                    outcome.refused.push_back(p->index);
                    continue;
                }
                seen.insert(key);
                insertable[static_cast<int>(p->scores.size())].push_back(p);
            }
            std::vector<std::vector<const ParsedRow*>> pieces;
            for (const auto& [n, group] : insertable)
                for (std::vector<const ParsedRow*>& piece : insertPieces(job, group, entries, entryRow, now))
                    pieces.push_back(std::move(piece));
            for (std::vector<const ParsedRow*>& group : pieces) {
                while (!group.empty()) {
                    const db::SqlStatus st = insertRecords(connection, job, group, entries, entryRow, now);
                    if (afterRow)
                        for (const ParsedRow* p : group)
                            afterRow(p->index);
                    if (st.ok) {
                        outcome.stored += static_cast<int>(st.rows);
                        break;
                    }
                    if (st.error.code != ER_DUP_ENTRY)
                        return false;
                    const std::optional<QSet<QString>> taken = storedKeys(connection, job, group, true);
                    if (!taken)
                        return false;
                    const auto firstTaken = std::stable_partition(group.begin(), group.end(), [&](const ParsedRow* p) {
                        const UploadRow& row = job.rows[static_cast<size_t>(p->index)];
                        return !taken->contains(rowKey(row.account, row.entryNumber));
                    });
                    if (firstTaken == group.end()) {
                        // A clash the read does not explain: row by row.
                        for (const ParsedRow* p : group) {
                            const db::SqlStatus one = insertRecords(connection, job, {p}, entries, entryRow, now);
                            if (one.ok)
                                outcome.stored += static_cast<int>(one.rows);
                            else if (one.error.code == ER_DUP_ENTRY)
                                outcome.refused.push_back(p->index);
                            else
                                return false;
                        }
                        break;
                    }
                    for (auto it = firstTaken; it != group.end(); ++it)
                        outcome.refused.push_back((*it)->index);
                    group.erase(firstTaken, group.end());
                }
            }
        }
        std::sort(outcome.refused.begin(), outcome.refused.end());
        return true;
    };
    const db::TransactionResult tr = db::runInTransaction(connection, work);
    outcome.committed = tr.committed;
    if (!tr.committed) {
        outcome.stored = 0;
        outcome.refused.clear();
        outcome.error = tr.error;
    }
    return outcome;
}

QString uploadDoneText(int stored) { return QStringLiteral("上传成功（%1)").arg(stored); }

QString uploadRefusedText(int refused) { return QStringLiteral("有%1条成绩未能上传，请核对！").arg(refused); }

}  // namespace scoring
