/*
 * Splits the rows into batches as large as recordsPerStatement allows for the insert head and the
 * widest row. Each batch runs as one multi-row insert, and the rows each statement reports are
 * summed.
 */
#include "db/RowInserts.h"

#include "db/StatementSize.h"

#include <QStringList>

namespace db {

SqlStatus insertRows(Connection* connection, const QString& insert, const QString& tuple,
                     const std::vector<QVariantList>& rows)
{
    SqlStatus total;
    total.ok = true;
    StatementBytes row = widestValues(rows);
    row.text = gbkBytes(tuple) + 1;  // and its comma
    const size_t step = static_cast<size_t>(recordsPerStatement(statementBytes(insert), row));
    const auto statementOf = [&](size_t rowCount) {
        return insert + QStringList(static_cast<qsizetype>(rowCount), tuple).join(QLatin1Char(','));
    };
    QString full;  // the same text for every full statement, whose preparation is kept
    for (size_t from = 0; from < rows.size(); from += step) {
        const size_t to = std::min(rows.size(), from + step);
        QVariantList values;
        for (size_t i = from; i < to; ++i)
            values += rows[i];
        // With 250 rows and a step of 100, the same full statement runs twice through
        // runSqlRepeated and a 50-row one runs once through runSql.
        if (to - from == step && full.isEmpty())
            full = statementOf(step);
        const SqlStatus st = to - from == step ? runSqlRepeated(connection, full, values)
                                               : runSql(connection, statementOf(to - from), values);
        if (!st.ok)
            return st;
        total.rows += st.rows;
    }
    return total;
}

}  // namespace db
