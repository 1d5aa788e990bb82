/*
 * Fixture rows for the scoring tests are written straight into the tables through the connection
 * that app::loginConnection returns, and single values are read back through the same connection.
 * Every write goes through exec. When the server refuses a statement, exec records a test failure
 * with the server's message and the statement text, then returns from the helper; the calling test
 * keeps running. scalar and count read column 0 of a query's result as text or as a number. record
 * joins the chosen columns of one score record into a single string so a test can compare it
 * whole.
 */
#pragma once
// Rows the score-entry tests insert directly: categories, items, host units,
// registration forms, entries, score records and judge assignments.
#include "app/Session.h"
#include "db/Database.h"

#include <QtTest>

namespace scoringtest {

inline db::Connection* conn() { return app::loginConnection(); }

inline void exec(const QString& sql, const QVariantList& values = {})
{
    // A failure is reported only through st; nothing is thrown, so callers that need the row must
    // check the test's state themselves.
    db::SqlStatus st = conn()->exec(sql, values);
    QVERIFY2(st.ok, qPrintable(st.error.message + QStringLiteral(" in ") + sql));
}

inline QString scalar(const QString& sql, const QVariantList& values = {})
{
    db::ResultSet r = conn()->query(sql, values);
    // A result with no row reads as an empty string, which record relies on to report a missing
    // record.
    return r.readText(0);
}

// QString::toInt gives 0 for empty or non-numeric text, so a query that returns nothing counts as
// 0.
inline int count(const QString& sql, const QVariantList& values = {}) { return scalar(sql, values).toInt(); }

inline void addCategory(const QString& code, const QString& name, bool enabled = true, int order = 1)
{
    // The order becomes scrq as that many days after a fixed date. Order 1 is one day later and
    // order 2 is two days later, so the categories' scrq values rise with order. The flag is
    // stored as Y or N.
    exec(QStringLiteral("insert into zvk_mxlb (lbdm, lbmc, sfqy, scrq) values (?, ?, ?, "
                        "date_add('2026-01-01', interval ? day))"),
         {code, name, enabled ? QStringLiteral("Y") : QStringLiteral("N"), order});
}

inline void addItem(const QString& category, const QString& item, const QString& name, const QVariant& cjs,
                    const QVariant& lc, const QVariant& lrfs, const QString& titles)
{
    // The score count, the next two values and the titles are stored as given. QVariant lets a
    // test store NULL in them. xmdyzb is always 7 here.
    exec(QStringLiteral("insert into zvk_mxxm (lbdm, mxxm, xmmc, cjs, lc, lrfs, cjbt, xmdyzb) values (?, ?, ?, ?, ?, ?, ?, 7)"),
         {category, item, name, cjs, lc, lrfs, titles});
}

inline void addForm(const QString& account, const QString& category, const QString& school, const QVariant& hostUnit,
                    int group = 1, int athletes = 0, int entries = 0)
{
    // group, athletes and entries go into zb, csrs and user6 as numbers. A null or empty hostUnit
    // is passed to the driver unchanged.
    exec(QStringLiteral("insert into zvk_bmxxb (yhm, mxlb, xx, dddw, zb, csrs, user6) values (?, ?, ?, ?, ?, ?, ?)"),
         {account, category, school, hostUnit, group, athletes, entries});
}

inline void addEntry(const QString& account, const QString& category, const QString& item, const QString& number,
                     const QString& name, const QString& sex, int group = 1, int customOrder = 0)
{
    // user3 is always 1, and customOrder fills user4. The default 0 is what the custom-order check
    // treats as no order.
    exec(QStringLiteral("insert into zvk_xsbm (yhm, lbdm, mxxm, sfzh, xsxm, xb, zb, user3, user4) "
                        "values (?, ?, ?, ?, ?, ?, ?, 1, ?)"),
         {account, category, item, number, name, sex, group, customOrder});
}

// A score record with the given raw scores from cj1 on (a null QVariant: NULL).
inline void addRecord(const QString& account, const QString& category, const QString& item, const QString& number,
                      const QVariantList& scores, const QString& valid = QStringLiteral("Y"))
{
    // The column list and the placeholders grow together, one per score. Two scores give ", cj1,
    // cj2" and ", ?, ?", and no scores add no score column.
    QString columns, marks;
    for (int k = 1; k <= scores.size(); ++k) {
        columns += QStringLiteral(", cj%1").arg(k);
        marks += QStringLiteral(", ?");
    }
    // values follow the placeholders in order: account, entry number, category, item, each score,
    // then the validity flag.
    QVariantList values = {account, number, category, item};
    values += scores;
    values << valid;
    // The name, sex and group are fixed as '某', '男' and 1, and the time is fixed too. scyh is
    // 'old', which tells fixture records apart from uploaded ones whose scyh is the uploading
    // user.
    exec(QStringLiteral("insert into zvk_cjb (yhm, xsxm, xb, sfzh, zb, lbdm, mxxm") + columns +
             QStringLiteral(", scrq, scyh, sfyx) select ?, '某', '男', ?, 1, ?, ?") + marks +
             QStringLiteral(", '2020-01-01 08:00:00', 'old', ?"),
         values);
}

inline void assignJudge(const QString& judge, const QString& category, const QString& hostUnit,
                        const QVariant& start = {}, const QVariant& end = {}, const QString& inForce = QStringLiteral("Y"))
{
    // The judge's name is written both as the account and as the person's name. An empty start or
    // end becomes NULL.
    exec(QStringLiteral("insert into zvk_cpzc (yhm, xm, zclb, zcdw, zcqsrq, zcjsrq, qyf) values (?, ?, ?, ?, ?, ?, ?)"),
         {judge, judge, category, hostUnit, start, end, inForce});
}

// Text of the score record's columns, "-" for NULL; empty when there is no record.
inline QString record(const QString& account, const QString& item, const QString& number,
                      const QString& columns = QStringLiteral("cj1, cj2, cj3, scyh, sfyx"),
                      const QString& category = QStringLiteral("A"))
{
    QStringList parts;
    // columns is split on a comma followed by one space, so a list written without that space
    // stays one column.
    for (const QString& c : columns.split(QStringLiteral(", ")))
        parts << QStringLiteral("ifnull(%1, '-')").arg(c);
    // With "cj1, scyh" the query selects concat_ws('/', ifnull(cj1, '-'), ifnull(scyh, '-')),
    // which gives a string such as "75.23/hu1".
    return scalar(QStringLiteral("select concat_ws('/', ") + parts.join(QStringLiteral(", ")) +
                      QStringLiteral(") from zvk_cjb where yhm=? and lbdm=? and mxxm=? and sfzh=?"),
                  {account, category, item, number});
}

}  // namespace scoringtest
