#include "results/JoinedUpdate.h"

#include "db/StatementSize.h"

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

QString firstDerivedRow(const JoinedUpdate& u)
{
    QStringList first;
    for (const std::vector<JoinedColumn>* columns : {&u.keys, &u.values})
        for (const JoinedColumn& c : *columns)
            first << placeholder(c) + QStringLiteral(" AS ") + c.name;
    return QStringLiteral("SELECT ") + first.join(QLatin1Char(','));
}

QString laterDerivedRow(const JoinedUpdate& u)
{
    QStringList later;
    for (const std::vector<JoinedColumn>* columns : {&u.keys, &u.values})
        for (const JoinedColumn& c : *columns)
            later << placeholder(c);
    return QStringLiteral(" UNION ALL SELECT ") + later.join(QLatin1Char(','));
}

QString statementFor(const JoinedUpdate& u, int rows)
{
    QStringList on, set;
    for (const JoinedColumn& k : u.keys)
        on << QStringLiteral("c.%1<=>t.%1").arg(k.name);
    for (const JoinedColumn& v : u.values)
        set << QStringLiteral("c.%1=t.%1").arg(v.name);
    QString derived = firstDerivedRow(u);
    const QString more = laterDerivedRow(u);
    derived.reserve(derived.size() + more.size() * (rows - 1));
    for (int i = 1; i < rows; ++i)
        derived += more;
    return QStringLiteral("UPDATE zvk_cjb c JOIN (%1) t ON %2 SET %3 WHERE %4")
        .arg(derived, on.join(QStringLiteral(" AND ")), set.join(QLatin1Char(',')), u.condition);
}

// As many rows as every statement may take, all of them as wide as the
// widest: the statement of one row, which holds a row's text, stands for
// what a statement holds besides its rows.
int rowsPerStatement(const JoinedUpdate& u, const std::vector<QVariantList>& rows)
{
    db::StatementBytes row = db::widestValues(rows);
    row.text = db::gbkBytes(laterDerivedRow(u));
    return db::recordsPerStatement(db::statementBytes(statementFor(u, 1), u.conditionValues), row);
}

}  // namespace

db::SqlStatus runJoinedUpdate(db::Connection* connection, const JoinedUpdate& update,
                              const std::vector<QVariantList>& rows)
{
    db::SqlStatus total;
    total.ok = true;
    const size_t step = static_cast<size_t>(rowsPerStatement(update, rows));
    QString fullStatement;  // the same text for every full batch
    for (size_t from = 0; from < rows.size(); from += step) {
        const size_t count = std::min(step, rows.size() - from);
        QVariantList values;
        for (size_t i = from; i < from + count; ++i)
            values += rows[i];
        values += update.conditionValues;
        db::SqlStatus st;
        if (count == step) {
            if (fullStatement.isEmpty())
                fullStatement = statementFor(update, static_cast<int>(count));
            st = db::runSqlRepeated(connection, fullStatement, values);
        } else {
            st = db::runSql(connection, statementFor(update, static_cast<int>(count)), values);
        }
        if (!st.ok)
            return st;
        total.rows += st.rows;
    }
    return total;
}

}  // namespace results
