/*
 * Builds the fixed column layouts of the seven export tables once and hands out a shared reference
 * to them. Each table's columns are appended in the order written, so the sequence of addColumns
 * and text50 calls is the column order, and reordering them changes the layout.
 */
#include "exchange/LocalExportTables.h"

#include <QStringList>

namespace exchange {

namespace {

using jet::ColumnDef;
using jet::ColumnType;

// Columns of one kind, given as a space-separated list of names.
void addColumns(std::vector<ColumnDef>& to, const char* names, ColumnType type, int length = 0)
{
    // Names are split on single spaces with empty parts dropped, so extra spaces add nothing;
    // every name gets the same type and length, and no duplicate check is made.
    for (const QString& n : QString::fromLatin1(names).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        to.push_back(ColumnDef{n, type, length});
}

// Text columns of length 50, the most common kind here; other text lengths go through addColumns
// directly.
void text50(std::vector<ColumnDef>& to, const char* names) { addColumns(to, names, ColumnType::Text, 50); }

std::vector<jet::TableDef> build()
{
    // Exactly seven entries, so the indexes 0 to 6 below must stay within that size.
    std::vector<jet::TableDef> t(7);

    t[0].name = QStringLiteral("bd_yhb");
    text50(t[0].columns, "yhm mm yhlx xm xb lxdh gzdw dwdz dwdh dzyj qq sfsh");
    // DateTime columns keep the default length 0, as do all the non-text kinds.
    addColumns(t[0].columns, "sqrq dlrq", ColumnType::DateTime);
    text50(t[0].columns, "bz hzcp1 hzcp2 hzcp3");

    t[1].name = QStringLiteral("bd_mxlb");
    text50(t[1].columns, "lbdm lbmc sfqy");
    addColumns(t[1].columns, "qsrq jsrq", ColumnType::DateTime);
    addColumns(t[1].columns, "zdxzxm", ColumnType::Int16);

    t[2].name = QStringLiteral("bd_mxxm");
    text50(t[2].columns, "lbdm");
    // Length-100 text columns sit between length-50 ones, hence the alternating calls.
    addColumns(t[2].columns, "lbmc", ColumnType::Text, 100);
    text50(t[2].columns, "mxxm");
    addColumns(t[2].columns, "xmmc", ColumnType::Text, 100);
    text50(t[2].columns, "xmpl tzbz");
    addColumns(t[2].columns, "xmdyzb", ColumnType::Int32);
    text50(t[2].columns, "bz");
    addColumns(t[2].columns, "cjs lc lrfs", ColumnType::Int32);
    addColumns(t[2].columns, "cjbt", ColumnType::Text, 100);
    addColumns(t[2].columns, "cjgs", ColumnType::Memo);
    text50(t[2].columns, "pmfs");
    addColumns(t[2].columns, "jjbl1 jjbl2 jjbl3", ColumnType::Single);
    text50(t[2].columns, "sftt");
    addColumns(t[2].columns, "hhtt boytt girltt", ColumnType::Int32);
    text50(t[2].columns, "ljxzxm user1 user2");

    t[3].name = QStringLiteral("bd_bmxxb");
    text50(t[3].columns, "yhm xx xxdz yb lxdh mxlb");
    addColumns(t[3].columns, "zb yjcsrs csrs", ColumnType::Int16);
    text50(t[3].columns, "ldxm lddh jlxm jldh");
    addColumns(t[3].columns, "ldbzsrs ldbzsts ldgzsrs ldgzsts xsbzsrs xsbzsts xsgzsrs xsgzsts", ColumnType::Int16);
    text50(t[3].columns, "dddw user1 user2");
    addColumns(t[3].columns, "user3", ColumnType::Int16);
    text50(t[3].columns, "user4 user5");
    addColumns(t[3].columns, "user6", ColumnType::Int16);

    t[4].name = QStringLiteral("bd_xsbm");
    text50(t[4].columns, "yhm xsxm xb sfzh");
    addColumns(t[4].columns, "zb", ColumnType::Int32);
    text50(t[4].columns, "lbdm mxxm xmpl tzbz fdy user1 user2");
    addColumns(t[4].columns, "user3 user4", ColumnType::Int32);

    t[5].name = QStringLiteral("bd_cjb");
    text50(t[5].columns, "yhm xsxm xb sfzh");
    addColumns(t[5].columns, "zb", ColumnType::Int32);
    text50(t[5].columns, "lbdm mxxm");
    // Sixteen Single columns, cj1 to cj16, in one call.
    addColumns(t[5].columns, "cj1 cj2 cj3 cj4 cj5 cj6 cj7 cj8 cj9 cj10 cj11 cj12 cj13 cj14 cj15 cj16",
               ColumnType::Single);
    addColumns(t[5].columns, "pm jjh", ColumnType::Int32);
    text50(t[5].columns, "jjm");
    addColumns(t[5].columns, "ttpm", ColumnType::Int32);
    addColumns(t[5].columns, "ttcj1 ttcj2 ttcj3 ttcj4 ttcj5 ttcj6", ColumnType::Single);
    addColumns(t[5].columns, "ttmch ttmc", ColumnType::Int32);
    text50(t[5].columns, "ttjj");
    addColumns(t[5].columns, "ttjjh", ColumnType::Int32);
    addColumns(t[5].columns, "scrq", ColumnType::DateTime);
    text50(t[5].columns, "scyh sfyx");

    t[6].name = QStringLiteral("bd_dddw");
    text50(t[6].columns, "dddw mxlb dqdddw");
    return t;
}

}  // namespace

const std::vector<jet::TableDef>& localExportTables()
{
    // A function-local static is built on the first call only, with initialisation that C++ makes
    // thread-safe; the reference stays valid for the rest of the program.
    static const std::vector<jet::TableDef> tables = build();
    return tables;
}

}  // namespace exchange
