/*
 * Fixture rows are written with plain parameterised INSERT statements through a db::Connection.
 * Each insert that the server refuses fails the current test, and the failure message gives the
 * server's message and the statement. An Item carries the defaults for one item row, and an
 * Athlete carries one contestant's fields. addEntry writes the entry row for an Athlete, addScore
 * writes the score row, and addEntrant calls both, in that order. Category and form rows are added
 * by their own calls.
 */
#pragma once
// Categories, items, registration forms, entries and score records inserted
// straight into the tables, for the results and result-list tests.
#include <QString>
#include <QVariantList>
#include <QtTest>

#include "db/Database.h"

namespace resultsdata {

// Defaults for one item row: two raw scores, with the single composite cj1+cj2 stored in cj11 and
// ranked by cj11 descending. Scope is 1 and partition is 2. Team results are off ('N'), and every
// team size is 0.
struct Item {
    QString category = QStringLiteral("A");
    QString code = QStringLiteral("101");
    QString name = QStringLiteral("橡筋动力飞机");
    int scores = 2;  // cjs
    // Titles of the two raw scores, separated by a comma, then after the bar the title of the one
    // composite, in the same bar layout as formula.
    QString titles = QStringLiteral("第一轮,第二轮|综合成绩");
    // Bars separate expressions; the tests run the first into cj11, the second into cj12 and so
    // on.
    QString formula = QStringLiteral("cj1+cj2");
    QString order = QStringLiteral("cj11 DESC");
    int scope = 1;      // pmfs1
    int partition = 2;  // pmfs2
    QVariant ratio1 = 0, ratio2 = 0, ratio3 = 0;
    QString team = QStringLiteral("N");
    // Team sizes (hhtt, boytt, girltt); teamFixture sets either mixed=3 or boys=2 with girls=1.
    int mixed = 0, boys = 0, girls = 0;
    QString mask = QStringLiteral("N");
};

// Values bind to the ? marks in order; a refused statement fails the test with the server's
// message followed by the SQL it ran.
inline void exec(db::Connection* c, const QString& sql, const QVariantList& values = {})
{
    const db::SqlStatus st = c->exec(sql, values);
    QVERIFY2(st.ok, qPrintable(st.error.message + QStringLiteral(" in ") + sql));
}

// Callers compare this text directly against expected strings, often a CONCAT_WS of several
// columns read as one value.
inline QString scalar(db::Connection* c, const QString& sql, const QVariantList& values = {})
{
    db::ResultSet r = c->query(sql, values);
    return r.readText(0);
}

// The category is always inserted enabled ('Y'); the creation time defaults to a fixed timestamp
// so rows compare alike across runs.
inline void addCategory(db::Connection* c, const QString& code, const QString& name, const QString& created = QStringLiteral("2024-01-01 08:00:00"))
{
    exec(c, QStringLiteral("INSERT INTO zvk_mxlb (lbdm, lbmc, sfqy, scrq) VALUES (?, ?, 'Y', ?)"), {code, name, created});
}

inline void addItem(db::Connection* c, const Item& i)
{
    exec(c,
         QStringLiteral("INSERT INTO zvk_mxxm (lbdm, mxxm, xmmc, cjs, cjbt, cjgs, pmfs, pmfs1, pmfs2, jjbl1, jjbl2, "
                        "jjbl3, sftt, hhtt, boytt, girltt, user1) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
         {i.category, i.code, i.name, i.scores, i.titles, i.formula, i.order, i.scope, i.partition, i.ratio1,
          i.ratio2, i.ratio3, i.team, i.mixed, i.boys, i.girls, i.mask});
}

// One form per account and category; school (xx) and host unit (dddw) are the names that ranking
// scopes 3 and 2 partition by.
inline void addForm(db::Connection* c, const QString& account, const QString& category, const QString& school,
                    const QString& hostUnit = QString(), int group = 1)
{
    exec(c, QStringLiteral("INSERT INTO zvk_bmxxb (yhm, mxlb, xx, dddw, zb) VALUES (?, ?, ?, ?, ?)"),
         {account, category, school, hostUnit, group});
}

// number (sfzh) is the entry number the tests select records by and sort columnOf output on.
struct Athlete {
    QString account;
    QString number;  // sfzh
    QString name;
    QString sex = QStringLiteral("男");
    int group = 1;
    QString coach;
};

inline void addEntry(db::Connection* c, const Athlete& a, const QString& category, const QString& item)
{
    exec(c,
         QStringLiteral("INSERT INTO zvk_xsbm (yhm, lbdm, sfzh, xsxm, xb, zb, mxxm, fdy) VALUES (?,?,?,?,?,?,?,?)"),
         {a.account, category, a.number, a.name, a.sex, a.group, item, a.coach});
}

// A score record with raw scores cj1.. and, when given, composites cj11...
inline void addScore(db::Connection* c, const Athlete& a, const QString& category, const QString& item,
                     const QVariantList& raw, const QVariantList& composites = {},
                     const QString& valid = QStringLiteral("Y"))
{
    // Nine fixed columns with a fixed creation time; valid ('sfyx') defaults to Y so only tests
    // that pass N get an invalid record.
    QStringList columns = {QStringLiteral("yhm"), QStringLiteral("xsxm"), QStringLiteral("xb"), QStringLiteral("sfzh"),
                           QStringLiteral("zb"),  QStringLiteral("lbdm"), QStringLiteral("mxxm"), QStringLiteral("sfyx"),
                           QStringLiteral("scrq")};
    QVariantList values = {a.account, a.name, a.sex, a.number, a.group, category, item, valid,
                           QStringLiteral("2024-05-06 09:00:00")};
    // Raw values fill cj1 upwards: {90, 0} gives cj1=90, cj2=0.
    for (int i = 0; i < raw.size(); ++i) {
        columns << QStringLiteral("cj%1").arg(i + 1);
        values << raw.at(i);
    }
    // Composites fill from cj11: {0,0,0,44,55,66} gives cj11..cj16; an empty list leaves those
    // columns to the table's defaults.
    for (int i = 0; i < composites.size(); ++i) {
        columns << QStringLiteral("cj%1").arg(11 + i);
        values << composites.at(i);
    }
    // One ? per column keeps the placeholders aligned with values: 9 fixed + 2 raw + 1 composite
    // gives 12 marks.
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    exec(c, QStringLiteral("INSERT INTO zvk_cjb (%1) VALUES (%2)").arg(columns.join(','), marks.join(',')), values);
}

// Entry and score record together.
inline void addEntrant(db::Connection* c, const Athlete& a, const QString& category, const QString& item,
                       const QVariantList& raw, const QVariantList& composites = {})
{
    addEntry(c, a, category, item);
    addScore(c, a, category, item, raw, composites);
}

}  // namespace resultsdata
