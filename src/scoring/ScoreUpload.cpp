#include "scoring/ScoreUpload.h"

#include "scoring/ScoreText.h"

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
        for (int i = 0; i < static_cast<int>(job.rows.size()); ++i) {
            const UploadRow& row = job.rows[static_cast<size_t>(i)];
            QVariantList values;
            for (const QString& text : row.scores) {
                const std::optional<double> score = parseScore(text);
                if (!score)
                    break;
                values << *score;
            }
            if (values.size() != row.scores.size() || row.scores.isEmpty()) {
                outcome.refused.push_back(i);
                continue;
            }
            values << now << job.userName << row.account << job.categoryCode << job.itemCode << row.entryNumber;
            values += scope.values;
            const db::SqlStatus st =
                connection->exec(insertStatement(static_cast<int>(row.scores.size()), scope.text), values);
            if (afterRow)
                afterRow(i);
            if (st.ok && st.rows == 1)
                ++outcome.stored;
            else if ((st.ok && st.rows == 0) || st.error.code == ER_DUP_ENTRY)
                outcome.refused.push_back(i);
            else
                return false;
        }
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
