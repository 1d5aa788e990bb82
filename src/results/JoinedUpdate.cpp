#include "results/JoinedUpdate.h"

namespace results {

namespace {

// The derived table takes its column types from the first row; a NULL or a
// whole number there must not make a later row's real fit badly. Texts stay
// plain parameters: in the connection's character set they compare with the
// record's columns through their index.
QString placeholder(const JoinedColumn& column)
{
    switch (column.kind) {
    case JoinedColumn::Kind::Integer: return QStringLiteral("CAST(? AS SIGNED)");
    case JoinedColumn::Kind::Real: return QStringLiteral("(?+0e0)");
    case JoinedColumn::Kind::Text: break;
    }
    return QStringLiteral("?");
}

QString statementFor(const JoinedUpdate& u, int rows)
{
    QStringList first, later, on, set;
    for (const JoinedColumn& k : u.keys) {
        first << placeholder(k) + QStringLiteral(" AS ") + k.name;
        later << placeholder(k);
        on << QStringLiteral("c.%1<=>t.%1").arg(k.name);
    }
    for (const JoinedColumn& v : u.values) {
        first << placeholder(v) + QStringLiteral(" AS ") + v.name;
        later << placeholder(v);
        set << QStringLiteral("c.%1=t.%1").arg(v.name);
    }
    QString derived = QStringLiteral("SELECT ") + first.join(QLatin1Char(','));
    const QString more = QStringLiteral(" UNION ALL SELECT ") + later.join(QLatin1Char(','));
    for (int i = 1; i < rows; ++i)
        derived += more;
    return QStringLiteral("UPDATE zvk_cjb c JOIN (%1) t ON %2 SET %3 WHERE %4")
        .arg(derived, on.join(QStringLiteral(" AND ")), set.join(QLatin1Char(',')), u.condition);
}

}  // namespace

db::SqlStatus runJoinedUpdate(db::Connection* connection, const JoinedUpdate& update,
                              const std::vector<QVariantList>& rows, int rowsPerStatement)
{
    db::SqlStatus total;
    total.ok = true;
    const size_t step = static_cast<size_t>(std::max(1, rowsPerStatement));
    QString fullStatement;  // the same text for every full batch
    for (size_t from = 0; from < rows.size(); from += step) {
        const size_t count = std::min(step, rows.size() - from);
        QString sql;
        if (count == step) {
            if (fullStatement.isEmpty())
                fullStatement = statementFor(update, static_cast<int>(count));
            sql = fullStatement;
        } else {
            sql = statementFor(update, static_cast<int>(count));
        }
        QVariantList values;
        for (size_t i = from; i < from + count; ++i)
            values += rows[i];
        values += update.conditionValues;
        db::SqlStatus st = db::runSql(connection, sql, values);
        if (!st.ok)
            return st;
        total.rows += st.rows;
    }
    return total;
}

}  // namespace results
