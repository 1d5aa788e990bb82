/*
 * Writes the score-entry benchmark data in one explicit transaction: two categories and their
 * items, venues and judges at each host unit, forms and entries for every unit, and score records.
 * Each write goes through insertOrStop or runOrStop, which print the error and exit on failure;
 * nothing here rolls back, so exiting leaves the transaction uncommitted. Athlete names and sexes
 * are borrowed from the regional entries through someAthlete. The returned ScoreWorkload holds the
 * codes and row counts. The grid item's half-scored records are copied from its entries by one
 * INSERT … SELECT, so that statement must run after the entries are inserted.
 */
#include "support/ScoreFixture.h"

#include "db/Codes.h"
#include "db/PasswordHash.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace bench {

namespace {
// With 2 items per athlete, each form carries 50 entries, written as the last two values of its
// form row.
constexpr int kAthletesPerForm = 25;  // each in 2 of the 6 items
constexpr int kGridForms = 10;
constexpr int kGridAthletesPerForm = 50;
constexpr int kJudgesPerHostUnit = 2;

// Splits a space-separated column list into names; two spaces in a row would produce an empty
// name.
QStringList words(const char* spaceSeparated) { return QString::fromLatin1(spaceSeparated).split(QLatin1Char(' ')); }

void insertOrStop(db::Connection* c, const QString& table, const char* columns, const std::vector<QVariantList>& rows)
{
    QString error;
    if (!insertRows(c, table, words(columns), rows, &error)) {
        std::fprintf(stderr, "score fixture: %s\n", qPrintable(error));
        std::exit(1);
    }
}

void runOrStop(db::Connection* c, const QString& sql)
{
    const db::SqlStatus st = c->exec(sql);
    if (!st.ok) {
        std::fprintf(stderr, "score fixture: %s\n", qPrintable(st.error.message));
        std::exit(1);
    }
}

// Names of athletes for the new entries, taken from the regional ones.
const RegionalEntry& someAthlete(const RegionalData& data, int person)
{
    // Multiplying by 7919 spreads consecutive person numbers over the entries, and the modulo
    // keeps any index in range; at least one entry is required. With 1000 entries, person 1 picks
    // entry 7919 % 1000 = 919. Names can repeat.
    return data.entries[static_cast<size_t>(person * 7919) % data.entries.size()];
}
}  // namespace

ScoreWorkload fillScoreFixture(db::Connection* c, const RegionalData& data)
{
    ScoreWorkload w;
    w.progressCategory = QStringLiteral("S1");
    w.gridCategory = QStringLiteral("S2");
    w.gridItem = QStringLiteral("99");
    w.otherItem = QStringLiteral("01");
    w.uploadItem = QStringLiteral("98");
    // front() needs at least one host unit, and the lookup below assumes that unit's name is found
    // among the units, since host is dereferenced without a check.
    w.hostUnit = data.hostUnits.front();
    const auto host = std::find_if(data.units.begin(), data.units.end(),
                                   [&](const RegionalUnit& u) { return u.name == w.hostUnit; });
    w.hostAccount = host->account;
    if (!c->beginTransaction()) {
        std::fprintf(stderr, "score fixture: no transaction\n");
        std::exit(1);
    }

    insertOrStop(c, QStringLiteral("zvk_mxlb"), "lbdm lbmc sfqy qsrq jsrq zdxzxm hyz scrq",
                 {{w.progressCategory, QStringLiteral("科技体育联赛"), QStringLiteral("Y"), QStringLiteral("2020-01-01"),
                   QStringLiteral("2035-12-31"), 3, QStringLiteral("N"), QStringLiteral("2026-01-01")},
                  {w.gridCategory, QStringLiteral("计时竞速赛"), QStringLiteral("Y"), QStringLiteral("2020-01-01"),
                   QStringLiteral("2035-12-31"), 3, QStringLiteral("N"), QStringLiteral("2026-01-02")}});
    std::vector<QVariantList> rows;
    // Items 01 to 06 of the progress category, each with 3 scores.
    for (int i = 1; i <= 6; ++i)
        rows.push_back({w.progressCategory, QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')),
                        QStringLiteral("联赛项目%1").arg(i), 3, 1, 1, QStringLiteral("成绩1,成绩2,成绩3|综合"), 7});
    const QString tenTitles = QStringLiteral("成绩1,时间1,成绩2,时间2,成绩3,时间3,成绩4,时间4,成绩5,时间5|总");
    // The value order follows the column list below; the grid and upload items differ only in code
    // and name, with 10 scores in 5 rounds each.
    rows.push_back({w.gridCategory, w.otherItem, QStringLiteral("直线竞速"), 2, 1, 3, QStringLiteral("成绩,时间"), 7});
    rows.push_back({w.gridCategory, w.uploadItem, QStringLiteral("耐力赛"), 10, 5, 3, tenTitles, 7});
    rows.push_back({w.gridCategory, w.gridItem, QStringLiteral("五轮计时赛"), 10, 5, 3, tenTitles, 7});
    insertOrStop(c, QStringLiteral("zvk_mxxm"), "lbdm mxxm xmmc cjs lc lrfs cjbt xmdyzb", rows);

    // Both categories at every host unit, with two judges there for them.
    const QString hash = db::passwords::hashPassword(kRegionalPassword);
    std::vector<QVariantList> venues, judges, assignments;
    for (int h = 0; h < data.hostUnits.size(); ++h) {
        const QString& venue = data.hostUnits.at(h);
        for (const QString& category : {w.progressCategory, w.gridCategory})
            venues.push_back({category, venue, QStringLiteral("Y"), QStringLiteral("Y")});
        for (int j = 0; j < kJudgesPerHostUnit; ++j) {
            // Judge accounts are numbered from 1 across host units, two per unit, and padded to
            // three digits: h = 1, j = 0 gives pf003.
            const QString account = QStringLiteral("pf%1").arg(h * kJudgesPerHostUnit + j + 1, 3, 10, QLatin1Char('0'));
            const QString name = someAthlete(data, 100 + h * 10 + j).name;
            judges.push_back({account, hash, db::UserRole::Judge, name, QStringLiteral("市体育局"), QStringLiteral("Y"),
                              QStringLiteral("2020-01-01 00:00:00"), QStringLiteral("2026-03-01 08:00:00")});
            // Each judge is assigned to both categories at its own venue.
            for (const QString& category : {w.progressCategory, w.gridCategory})
                assignments.push_back({account, name, category, venue, QStringLiteral("全部"),
                                       QStringLiteral("2020-01-01 00:00:00"), QStringLiteral("2035-12-31 00:00:00"),
                                       QStringLiteral("Y")});
        }
    }
    insertOrStop(c, QStringLiteral("zvk_mxjsdw"), "mxlb dddw qzcs sfcy", venues);
    insertOrStop(c, QStringLiteral("zvk_yhb"), "yhm mm yhlx xm gzdw sfsh sqrq dlrq", judges);
    insertOrStop(c, QStringLiteral("zvk_cpzc"), "yhm xm zclb zcdw zcfw zcqsrq zcjsrq qyf", assignments);
    // Two per host unit.
    w.judges = static_cast<int>(judges.size());

    // Every unit in the progress category, each entry with its record.
    std::vector<QVariantList> forms, entries, records;
    for (int u = 0; u < static_cast<int>(data.units.size()); ++u) {
        const RegionalUnit& unit = data.units[static_cast<size_t>(u)];
        const QString venue = data.hostUnits.at(u % data.hostUnits.size());
        // Groups cycle 1, 2, 4 as one bit per unit: u = 5 gives 1 << 2 = 4.
        const int group = 1 << (u % 3);
        forms.push_back({unit.account, w.progressCategory, unit.name, venue, group, kAthletesPerForm,
                         2 * kAthletesPerForm});
        for (int a = 0; a < kAthletesPerForm; ++a) {
            const RegionalEntry& athlete = someAthlete(data, u * kAthletesPerForm + a);
            // The number is S1, then the unit index + 1 padded to three digits, then the athlete
            // index padded to two: u = 0, a = 7 gives S100107.
            const QString number = QStringLiteral("S1%1%2").arg(u + 1, 3, 10, QLatin1Char('0')).arg(a, 2, 10, QLatin1Char('0'));
            for (int k = 0; k < 2; ++k) {
                // The two items are consecutive and wrap around: a = 5 gives 06 and 01.
                const QString item = QStringLiteral("%1").arg((a + k) % 6 + 1, 2, 10, QLatin1Char('0'));
                entries.push_back({unit.account, w.progressCategory, item, number, athlete.name, athlete.sex, group,
                                   a + 1, 0});
                // A tenth of the records is unfinished: left 'N', or round 1 only.
                const int n = static_cast<int>(entries.size());
                const bool bare = n % 20 == 0;
                const bool roundOne = n % 20 == 10;
                records.push_back({unit.account, athlete.name, athlete.sex, number, group, w.progressCategory, item,
                                   bare ? QVariant() : QVariant(8.5 + n % 7),
                                   bare || roundOne ? QVariant() : QVariant(75.23),
                                   bare || roundOne ? QVariant() : QVariant(n % 11),
                                   QStringLiteral("2026-05-01 09:00:00"), w.hostAccount,
                                   bare ? QStringLiteral("N") : QStringLiteral("Y")});
            }
        }
    }
    // Taken before the grid entries are added, so it counts the progress category alone.
    w.records = static_cast<int>(records.size());

    // The grid category: the first units at the first host unit, 50 athletes
    // each in the three items.
    for (int f = 0; f < kGridForms; ++f) {
        // Needs at least kGridForms units.
        const RegionalUnit& unit = data.units[static_cast<size_t>(f)];
        forms.push_back({unit.account, w.gridCategory, unit.name, w.hostUnit, 2, kGridAthletesPerForm,
                         3 * kGridAthletesPerForm});
        for (int a = 0; a < kGridAthletesPerForm; ++a) {
            // Offset 50000 starts a different run of picks from the progress loop, though names
            // may still coincide.
            const RegionalEntry& athlete = someAthlete(data, 50000 + f * kGridAthletesPerForm + a);
            // S2, then the form index + 1 padded to two digits, then the athlete index padded to
            // three: f = 0, a = 12 gives S201012.
            const QString number = QStringLiteral("S2%1%2").arg(f + 1, 2, 10, QLatin1Char('0')).arg(a, 3, 10, QLatin1Char('0'));
            for (const QString& item : {w.gridItem, w.uploadItem, w.otherItem})
                entries.push_back({unit.account, w.gridCategory, item, number, athlete.name, athlete.sex, 2, a + 1, a + 1});
        }
    }
    w.forms = static_cast<int>(forms.size());
    w.entries = static_cast<int>(entries.size());
    insertOrStop(c, QStringLiteral("zvk_bmxxb"), "yhm mxlb xx dddw zb csrs user6", forms);
    insertOrStop(c, QStringLiteral("zvk_xsbm"), "yhm lbdm mxxm sfzh xsxm xb zb user3 user4", entries);
    insertOrStop(c, QStringLiteral("zvk_cjb"), "yhm xsxm xb sfzh zb lbdm mxxm cj1 cj2 cj3 scrq scyh sfyx", records);
    // Half of the grid item scored, all ten scores.
    runOrStop(c, QStringLiteral("insert into zvk_cjb (yhm, xsxm, xb, sfzh, zb, lbdm, mxxm, cj1, cj2, cj3, cj4, cj5, cj6,"
                                " cj7, cj8, cj9, cj10, scrq, scyh, sfyx) select yhm, xsxm, xb, sfzh, zb, lbdm, mxxm, 1.5,"
                                " 75.23, 2, 61.07, 3, 59.9, 4, 70.01, 5, 66.6, '2026-05-01 10:00:00', yhm, 'Y'"
                                " from zvk_xsbm where lbdm='S2' and mxxm='99' and mod(user3, 2)=0"));
    // user3 = a + 1 for a = 0..49 is even 25 times per form, so 10 × 50 / 2 = 250 records are
    // added.
    w.records += kGridForms * kGridAthletesPerForm / 2;
    if (!c->commit()) {
        std::fprintf(stderr, "score fixture: commit failed\n");
        std::exit(1);
    }
    return w;
}

}  // namespace bench
