/*
 * Writes the results part of the benchmark data in one transaction: ranking rules for each
 * regional item, a score record for each regional entry, and a large extra category with its
 * forms, entries and records. rulesFor derives an item's rules from its index alone, and the fill
 * code calls it both to write rules and to size each record's scores, so both calls must map items
 * to the same index. One seeded ScoreDraw supplies every random score, validity flag, unit and
 * sex, so the same seed and regional data give the same rows while the order of draws stays
 * unchanged. Rows are gathered in memory and inserted at the end; a failing statement ends the
 * transaction and the program exits.
 */
#include "ResultsFixture.h"

#include <cstdio>
#include <random>

namespace bench {

namespace {

// The rules of item number i: scope and partition cycle through the nine
// variants; teams alternate between 3 + 2 by sex and mixed teams of 4.
struct ItemRules {
    int scores = 2;
    QString titles, formula, order;
    // Both scope and partition run 1 to 3; rulesFor sets them from the item index, e.g. i = 5
    // gives scope (5/3)%3+1 = 2 and partition 5%3+1 = 3.
    int scope = 1, partition = 1;
    // Written to jjbl1..jjbl3; items whose index has i % 4 == 3 get 5, 15, 25 instead.
    float ratios[3] = {10, 30, 60};
    // Even indices keep teams of 3 boys and 2 girls with mixed 0; odd indices switch to mixed
    // teams of 4 with boys and girls both 0.
    int mixed = 0, boys = 3, girls = 2;
};

// Indices 0 to 8 cover every scope and partition pair once, because scope follows i/3 and
// partition i%3; index 9 starts the cycle again. Even indices get two scores ranked by cj11
// descending; odd indices get three scores and two formulas, ranked by cj11 descending and then
// cj12 ascending.
ItemRules rulesFor(int i)
{
    ItemRules r;
    r.scope = (i / 3) % 3 + 1;
    r.partition = i % 3 + 1;
    if (i % 2 == 0) {
        r.scores = 2;
        r.titles = QStringLiteral("第一轮,第二轮|总分");
        r.formula = QStringLiteral("cj1+cj2");
        r.order = QStringLiteral("cj11 DESC");
    } else {
        r.scores = 3;
        r.titles = QStringLiteral("飞行,时间,扣分|得分,用时");
        r.formula = QStringLiteral("cj1*10-cj3|cj2/cj3");
        r.order = QStringLiteral("cj11 DESC,cj12 ASC");
        r.mixed = 4;
        r.boys = r.girls = 0;
    }
    // Small ratios in some items, so that small partitions use the fixed limits.
    if (i % 4 == 3)
        r.ratios[0] = 5, r.ratios[1] = 15, r.ratios[2] = 25;
    return r;
}

// Returns whether the statement succeeded; on failure, and only when error is given, stores the
// message plus the first 80 characters of the SQL, so a long statement can still be recognised.
bool exec(db::Connection* c, const QString& sql, const QVariantList& values, QString* error)
{
    const db::SqlStatus st = c->exec(sql, values);
    if (!st.ok && error)
        *error = st.error.message + QStringLiteral(" in ") + sql.left(80);
    return st.ok;
}

// Updates the zvk_mxxm row for this category and item. The values list must follow the placeholder
// order exactly, and sftt and user1 are always written as 'Y'.
bool writeRules(db::Connection* c, const QString& category, const QString& item, const ItemRules& r, QString* error)
{
    return exec(c,
                QStringLiteral("UPDATE zvk_mxxm SET cjs=?, cjbt=?, cjgs=?, pmfs=?, pmfs1=?, pmfs2=?, jjbl1=?, jjbl2=?, "
                               "jjbl3=?, sftt='Y', hhtt=?, boytt=?, girltt=?, user1='Y' WHERE lbdm=? AND mxxm=?"),
                {r.scores, r.titles, r.formula, r.order, r.scope, r.partition, r.ratios[0], r.ratios[1], r.ratios[2],
                 r.mixed, r.boys, r.girls, category, item},
                error);
}

// Raw scores in half points, so that ties occur; now and then a record
// without a score, or one not valid yet.
struct ScoreDraw {
    std::mt19937 random;
    // Draws one value per score: about 1 in 100 is null, the third score is a whole number 1 to 9,
    // and the others are half points 0 to 20 (random()%41 / 2). Nulls pad the list to three
    // entries so it always fills cj1..cj3.
    QVariantList raw(int scores)
    {
        QVariantList values;
        for (int k = 0; k < scores; ++k) {
            if (random() % 100 == 0)
                values << QVariant();
            else
                values << (k == 2 ? 1 + static_cast<double>(random() % 9) : static_cast<double>(random() % 41) / 2.0);
        }
        while (values.size() < 3)
            values << QVariant();
        return values;
    }
    // About 1 record in 100 is marked 'N', the rest 'Y'.
    QString valid() { return random() % 100 == 0 ? QStringLiteral("N") : QStringLiteral("Y"); }
};

// Column order of every zvk_cjb row built below: seven entry fields, the three scores from raw,
// then date, user and validity. Each row must hold exactly these 13 values in this order.
const QStringList kScoreColumns = {QStringLiteral("yhm"), QStringLiteral("xsxm"), QStringLiteral("xb"),
                                   QStringLiteral("sfzh"), QStringLiteral("zb"),  QStringLiteral("lbdm"),
                                   QStringLiteral("mxxm"), QStringLiteral("cj1"), QStringLiteral("cj2"),
                                   QStringLiteral("cj3"),  QStringLiteral("scrq"), QStringLiteral("scyh"),
                                   QStringLiteral("sfyx")};

}  // namespace

ResultsWorkload fillResultsFixture(db::Connection* connection, const RegionalData& regional, const ResultsSize& size,
                                   quint32 seed)
{
    ResultsWorkload work;
    ScoreDraw draw{std::mt19937(seed)};
    QString error;
    const QString stored = QStringLiteral("2024-05-06 09:00:00");
    const db::TransactionResult done = db::runInTransaction(connection, [&]() -> bool {
        work = ResultsWorkload();
        // Rules for every regional item, and a score record per entry.
        QHash<QString, int> scoresOf;
        for (size_t i = 0; i < regional.items.size(); ++i) {
            const RegionalItem& item = regional.items[i];
            const ItemRules r = rulesFor(static_cast<int>(i));
            // Keyed by category/item so the entry loop can draw the right number of scores; an
            // entry whose item is not found falls back to 2 scores.
            scoresOf.insert(item.category + QLatin1Char('/') + item.code, r.scores);
            if (!writeRules(connection, item.category, item.code, r, &error))
                return false;
            // Because scope and partition repeat every nine indices, the first nine items are
            // exactly the nine variants.
            if (i < 9)
                work.variantItems.emplace_back(item.category, item.code);
        }
        std::vector<QVariantList> rows;
        for (const RegionalEntry& e : regional.entries) {
            QVariantList row = {e.account, e.name, e.sex, e.entryNumber, e.group, e.category, e.item};
            row << draw.raw(scoresOf.value(e.category + QLatin1Char('/') + e.item, 2)) << stored
                << QStringLiteral("admin") << draw.valid();
            rows.push_back(row);
        }

        // The large category: every unit has a form, its athletes one item each.
        work.largeCategory = QStringLiteral("BZ");
        if (!exec(connection, QStringLiteral("INSERT INTO zvk_mxlb (lbdm, lbmc, sfqy, scrq) VALUES (?, ?, 'Y', ?)"),
                  {work.largeCategory, QStringLiteral("全市青少年模型锦标赛"), stored}, &error))
            return false;
        std::vector<QVariantList> items, forms, entries;
        for (int k = 0; k < size.largeCategoryItems; ++k) {
            // Codes are padded to two digits: k = 0 gives BZ01, k = 7 gives BZ08.
            const QString code = QStringLiteral("BZ%1").arg(k + 1, 2, 10, QLatin1Char('0'));
            work.largeItems << code;
            items.push_back({work.largeCategory, code, QStringLiteral("竞速项目%1").arg(k + 1), 7});
        }
        // front() needs largeCategoryItems to be at least 1.
        work.largeItem = work.largeItems.front();
        if (!insertRows(connection, QStringLiteral("zvk_mxxm"),
                        {QStringLiteral("lbdm"), QStringLiteral("mxxm"), QStringLiteral("xmmc"), QStringLiteral("xmdyzb")},
                        items, &error))
            return false;
        for (int k = 0; k < size.largeCategoryItems; ++k) {
            // The large item ranks per school, group and sex: the most partitions.
            ItemRules r = rulesFor(k == 0 ? 6 : k + 1);
            if (!writeRules(connection, work.largeCategory, work.largeItems.at(k), r, &error))
                return false;
        }
        const int units = static_cast<int>(regional.units.size());
        const int groups[] = {1, 2, 4};
        for (int u = 0; u < units; ++u) {
            const RegionalUnit& unit = regional.units[static_cast<size_t>(u)];
            // Groups cycle 1, 2, 4 by unit index. The host unit cycles through hostUnits and is
            // empty when there are none.
            forms.push_back({unit.account, work.largeCategory, unit.name, groups[u % 3],
                             regional.hostUnits.isEmpty() ? QString() : regional.hostUnits.at(u % regional.hostUnits.size())});
        }
        int number = 0;
        for (int k = 0; k < size.largeCategoryItems; ++k) {
            const int rest = size.largeCategoryRecords - size.largeItemRecords;
            const int others = std::max(1, size.largeCategoryItems - 1);
            // The first item gets largeItemRecords; the rest are split evenly over the other
            // items, and the first rest % others of them take one more. With the defaults, rest =
            // 13000 and others = 7, so 13000/7 = 1857 remainder 1: BZ02 gets 1858 and BZ03..BZ08
            // get 1857 each, 15000 in all. max(1, …) keeps the division defined when there is only
            // one item.
            const int count = k == 0 ? size.largeItemRecords : rest / others + (k - 1 < rest % others ? 1 : 0);
            // Uses the same index mapping as the rules loop, so each record gets its item's score
            // count.
            const int scores = rulesFor(k == 0 ? 6 : k + 1).scores;
            for (int j = 0; j < count; ++j) {
                // The modulo needs at least one unit.
                const int u = static_cast<int>(draw.random() % static_cast<unsigned>(units));
                const RegionalUnit& unit = regional.units[static_cast<size_t>(u)];
                // Entry numbers are 99 followed by a running count padded to 8 digits, e.g. the
                // first is 9900000001, so none repeats within the run.
                const QString sfzh = QStringLiteral("99%1").arg(++number, 8, 10, QLatin1Char('0'));
                // About 55 in 100 athletes are drawn as 男.
                const QString sex = draw.random() % 100 < 55 ? QStringLiteral("男") : QStringLiteral("女");
                const QString name = QStringLiteral("选手%1").arg(number);
                // The group comes from the unit, so a unit's form and its entries agree.
                const int group = groups[u % 3];
                entries.push_back({unit.account, work.largeCategory, sfzh, name, sex, group, work.largeItems.at(k),
                                   QStringLiteral("教练%1").arg(u % 37)});
                QVariantList row = {unit.account, name, sex, sfzh, group, work.largeCategory, work.largeItems.at(k)};
                row << draw.raw(scores) << stored << QStringLiteral("admin") << draw.valid();
                rows.push_back(row);
            }
        }
        // Counts both the regional records and the large category's records.
        work.scoreRecords = static_cast<int>(rows.size());
        // Forms and entries are inserted before score records; && stops at the first failed
        // insert, so the body returns false.
        return insertRows(connection, QStringLiteral("zvk_bmxxb"),
                          {QStringLiteral("yhm"), QStringLiteral("mxlb"), QStringLiteral("xx"), QStringLiteral("zb"),
                           QStringLiteral("dddw")},
                          forms, &error) &&
               insertRows(connection, QStringLiteral("zvk_xsbm"),
                          {QStringLiteral("yhm"), QStringLiteral("lbdm"), QStringLiteral("sfzh"), QStringLiteral("xsxm"),
                           QStringLiteral("xb"), QStringLiteral("zb"), QStringLiteral("mxxm"), QStringLiteral("fdy")},
                          entries, &error) &&
               insertRows(connection, QStringLiteral("zvk_cjb"), kScoreColumns, rows, &error);
    });
    // Prefers the statement error collected by exec or insertRows, and falls back to the
    // transaction's own error when none was stored.
    if (!done.committed) {
        std::fprintf(stderr, "results fixture: %s\n", qPrintable(error.isEmpty() ? done.error.message : error));
        std::exit(1);
    }
    return work;
}

}  // namespace bench
