#include "scoring/ScoreUpload.h"

#include "scoring/ScoreText.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <mysqld_error.h>

namespace scoring {

namespace {
QString insertStatement(int scoreCount, const QString& scopeCondition)
{
    QString columns, marks;
    for (int k = 1; k <= scoreCount; ++k) {
        columns += QStringLiteral(", cj%1").arg(k);
        marks += QStringLiteral(", ?");
    }
    return QStringLiteral("insert into zvk_cjb (yhm, xsxm, xb, sfzh, zb, lbdm, mxxm") + columns +
           QStringLiteral(", scrq, scyh, sfyx) select zvk_xsbm.yhm, zvk_xsbm.xsxm, zvk_xsbm.xb, zvk_xsbm.sfzh,"
                          " zvk_xsbm.zb, zvk_xsbm.lbdm, zvk_xsbm.mxxm") +
           marks +
           QStringLiteral(", ?, ?, 'Y' from zvk_xsbm join zvk_bmxxb on zvk_bmxxb.yhm=zvk_xsbm.yhm"
                          " and zvk_bmxxb.mxlb=zvk_xsbm.lbdm where zvk_xsbm.yhm=? and zvk_xsbm.lbdm=?"
                          " and zvk_xsbm.mxxm=? and zvk_xsbm.sfzh=? and ") +
           scopeCondition;
}
}  // namespace

namespace {
constexpr int kRowsPerStatement = 100;

struct ParsedRow {
    int index = 0;
    QVariantList scores;
};

QString keyList(int rows)
{
    QStringList pairs;
    for (int i = 0; i < rows; ++i)
        pairs << QStringLiteral("(?,?)");
    return pairs.join(QLatin1Char(','));
}
}  // namespace

// The rows are read and written in a few statements: the entries in scope
// (locked against deletion), the records that exist, then one insert per
// hundred rows copying the locked entries. Should another upload store one
// of the rows meanwhile, that hundred is inserted row by row, each from its
// entry, and the row found stored is refused.
UploadOutcome uploadScores(db::Connection* connection, const UploadJob& job, const std::function<void(int)>& afterRow)
{
    UploadOutcome outcome;
    const SqlCondition scope = job.scope.condition();
    auto work = [&]() -> bool {
        outcome.stored = 0;
        outcome.refused.clear();
        db::ResultSet clock = connection->query(QStringLiteral("select now() as t"));
        if (!clock.isValid() || clock.rowCount() == 0)
            return false;
        const QDateTime now = clock.readDateTime(QStringLiteral("t"));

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
                outcome.refused.push_back(i);
            else
                rows.push_back(parsed);
        }

        for (size_t first = 0; first < rows.size(); first += kRowsPerStatement) {
            const size_t last = std::min(rows.size(), first + kRowsPerStatement);
            QVariantList keys;
            for (size_t r = first; r < last; ++r) {
                const UploadRow& row = job.rows[static_cast<size_t>(rows[r].index)];
                keys << row.account << row.entryNumber;
            }
            const int count = static_cast<int>(last - first);
            db::ResultSet entries = connection->query(
                QStringLiteral("select zvk_xsbm.yhm, zvk_xsbm.sfzh, zvk_xsbm.xsxm, zvk_xsbm.xb, zvk_xsbm.zb from zvk_xsbm"
                               " join zvk_bmxxb on zvk_bmxxb.yhm=zvk_xsbm.yhm and zvk_bmxxb.mxlb=zvk_xsbm.lbdm"
                               " where zvk_xsbm.lbdm=? and zvk_xsbm.mxxm=? and (zvk_xsbm.yhm, zvk_xsbm.sfzh) in (") +
                    keyList(count) + QStringLiteral(") and ") + scope.text + QStringLiteral(" lock in share mode"),
                QVariantList{job.categoryCode, job.itemCode} + keys + scope.values);
            db::ResultSet stored = connection->query(
                QStringLiteral("select yhm, sfzh from zvk_cjb where lbdm=? and mxxm=? and (yhm, sfzh) in (") +
                    keyList(count) + QLatin1Char(')'),
                QVariantList{job.categoryCode, job.itemCode} + keys);
            if (!entries.isValid() || !stored.isValid())
                return false;
            QHash<QString, int> entryRow;
            for (entries.seekRow(0); !entries.atEnd(); entries.nextRow())
                entryRow.insert(entries.readText(QStringLiteral("yhm")) + QLatin1Char('\n') +
                                    entries.readText(QStringLiteral("sfzh")),
                                entries.currentRow());
            QSet<QString> existing;
            for (stored.seekRow(0); !stored.atEnd(); stored.nextRow())
                existing.insert(stored.readText(QStringLiteral("yhm")) + QLatin1Char('\n') + stored.readText(QStringLiteral("sfzh")));

            std::vector<const ParsedRow*> insertable;
            for (size_t r = first; r < last; ++r) {
                const UploadRow& row = job.rows[static_cast<size_t>(rows[r].index)];
                const QString key = row.account + QLatin1Char('\n') + row.entryNumber;
                if (!entryRow.contains(key) || existing.contains(key))
                    outcome.refused.push_back(rows[r].index);
                else
                    insertable.push_back(&rows[r]);
            }
            if (insertable.empty())
                continue;
            // Rows of one statement share their score count.
            const int n = static_cast<int>(insertable.front()->scores.size());
            QString columns, marks;
            for (int k = 1; k <= n; ++k) {
                columns += QStringLiteral(", cj%1").arg(k);
                marks += QStringLiteral(",?");
            }
            QStringList tuples;
            QVariantList values;
            bool sameCount = true;
            for (const ParsedRow* p : insertable) {
                const UploadRow& row = job.rows[static_cast<size_t>(p->index)];
                entries.seekRow(entryRow.value(row.account + QLatin1Char('\n') + row.entryNumber));
                tuples << QStringLiteral("(?,?,?,?,?,?,?") + marks + QStringLiteral(",?,?,'Y')");
                values << row.account << entries.readText(QStringLiteral("xsxm")) << entries.readText(QStringLiteral("xb"))
                       << row.entryNumber << entries.readInt(QStringLiteral("zb")) << job.categoryCode << job.itemCode;
                values += p->scores;
                values << now << job.userName;
                sameCount = sameCount && p->scores.size() == n;
            }
            db::SqlStatus st;
            if (sameCount)
                st = connection->exec(QStringLiteral("insert into zvk_cjb (yhm, xsxm, xb, sfzh, zb, lbdm, mxxm") + columns +
                                          QStringLiteral(", scrq, scyh, sfyx) values ") + tuples.join(QLatin1Char(',')),
                                      values);
            if (afterRow)
                for (const ParsedRow* p : insertable)
                    afterRow(p->index);
            if (sameCount && st.ok) {
                outcome.stored += static_cast<int>(st.rows);
                continue;
            }
            if (sameCount && st.error.code != ER_DUP_ENTRY)
                return false;
            // Row by row, each from its entry.
            for (const ParsedRow* p : insertable) {
                const UploadRow& row = job.rows[static_cast<size_t>(p->index)];
                QVariantList one = p->scores;
                one << now << job.userName << row.account << job.categoryCode << job.itemCode << row.entryNumber;
                one += scope.values;
                const db::SqlStatus single =
                    connection->exec(insertStatement(static_cast<int>(p->scores.size()), scope.text), one);
                if (single.ok && single.rows == 1)
                    ++outcome.stored;
                else if ((single.ok && single.rows == 0) || single.error.code == ER_DUP_ENTRY)
                    outcome.refused.push_back(p->index);
                else
                    return false;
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
