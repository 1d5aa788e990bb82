/*
 * Fills the remaining tables of the regional workload from an existing RegionalData: accounts,
 * judge assignments, regions, notices, web statistics, a score per entry, members with fee
 * accounts and payments, fee standards, category fees and shop products. Random values come from a
 * Mersenne Twister seeded with data.seed + 1, so the same data always yields the same rows. Most
 * tables are written with a single insertRows call, and any failure prints to stderr and ends the
 * process. The returned counts report the judges, scores and members written.
 */
#include "support/RegionalEveryTable.h"

#include "db/PasswordHash.h"

#include <QSet>
#include <cstdio>
#include <cstdlib>
#include <random>

namespace bench {

namespace {

constexpr int kJudges = 24;
constexpr int kSuperUsers = 3;
constexpr int kNotices = 30;
constexpr int kProducts = 40;

// Splits on single spaces, so a doubled space in a column list would produce an empty column name.
QStringList names(const char* spaceSeparated) { return QString::fromLatin1(spaceSeparated).split(QLatin1Char(' ')); }

void insertOrStop(db::Connection* c, const QString& table, const char* columns, const std::vector<QVariantList>& rows)
{
    QString error;
    if (!insertRows(c, table, names(columns), rows, &error)) {
        std::fprintf(stderr, "regional fixture: %s\n", qPrintable(error));
        std::exit(1);
    }
}

}  // namespace

EveryTableCounts fillEveryTable(db::Connection* c, const RegionalData& data)
{
    std::mt19937 engine(data.seed + 1);
    // Yields 0 to n-1 by taking the 32-bit output modulo n, so n must be positive.
    auto below = [&engine](int n) { return static_cast<int>(engine() % static_cast<quint32>(n)); };
    EveryTableCounts counts;

    // Judges, super users and the web-site account.
    const QString hash = db::passwords::hashPassword(kRegionalPassword);
    std::vector<QVariantList> rows;
    // Numbers 1 to 24 become judges cp001 to cp024 with yhlx 2, and 25 to 27 become cj025 to cj027
    // with yhlx 3. Numbering carries on past the judges rather than restarting.
    for (int j = 1; j <= kJudges + kSuperUsers; ++j) {
        const bool judge = j <= kJudges;
        rows.push_back({QStringLiteral("%1%2").arg(judge ? QStringLiteral("cp") : QStringLiteral("cj")).arg(j, 3, 10, QLatin1Char('0')),
                        hash, judge ? QStringLiteral("2") : QStringLiteral("3"),
                        QStringLiteral("裁判%1").arg(j), QStringLiteral("市体育局"), QStringLiteral("Y"),
                        QStringLiteral("2020-01-01 00:00:00"), QStringLiteral("2026-03-01 08:00:00")});
    }
    rows.push_back({QStringLiteral("admin"), hash, QStringLiteral("3"), QStringLiteral("管理员"), QStringLiteral("协会"),
                    QStringLiteral("Y"), QStringLiteral("2020-01-01 00:00:00"), QStringLiteral("0100-01-01 00:00:00")});
    insertOrStop(c, QStringLiteral("zvk_yhb"), "yhm mm yhlx xm gzdw sfsh sqrq dlrq", rows);
    counts.judges = kJudges;

    // Judge assignments: each judge at two category venues.
    rows.clear();
    for (int j = 1; j <= kJudges; ++j) {
        for (int k = 0; k < 2; ++k) {
            // Judge j covers category indexes j and j+7, modulo the category count. With 10
            // categories, judge 5 gets indexes 5 and 2; with exactly seven categories the two
            // indexes coincide.
            const RegionalCategory& cat = data.categories[static_cast<size_t>((j + 7 * k) % data.categories.size())];
            // Categories without venues fall back to the first host unit, so in that case
            // hostUnits must not be empty.
            const QString venue = cat.venues.isEmpty() ? data.hostUnits.front() : cat.venues.front();
            rows.push_back({QStringLiteral("cp%1").arg(j, 3, 10, QLatin1Char('0')), QStringLiteral("裁判%1").arg(j),
                            cat.code, venue, QStringLiteral("全部"), cat.opensAt, cat.closesAt, QStringLiteral("Y")});
        }
    }
    insertOrStop(c, QStringLiteral("zvk_cpzc"), "yhm xm zclb zcdw zcfw zcqsrq zcjsrq qyf", rows);

    // Regions, where the installation has not put its own yet.
    const db::SqlStatus regions = c->exec(
        QStringLiteral("insert ignore into zvk_qyb (qymc) values (?), (?), (?), (?), (?)"),
        {QStringLiteral("市区"), QStringLiteral("郊区"), QStringLiteral("县区"), QStringLiteral("开发区"), QStringLiteral("新区")});
    // insert ignore leaves existing region names as they are, so only a statement error stops the
    // program.
    if (!regions.ok) {
        std::fprintf(stderr, "regional fixture: zvk_qyb: %s\n", qPrintable(regions.error.message));
        std::exit(1);
    }

    // Notices and the web statistics of each category.
    rows.clear();
    // Bodies repeat 1 to 4 times by n % 4, and dates cycle through months and days with n; notice
    // 13 is dated month 2, day 14.
    for (int n = 1; n <= kNotices; ++n)
        rows.push_back({n, QStringLiteral("关于第%1届青少年科技体育竞赛的通知").arg(n),
                        QStringLiteral("各参赛单位：\n请按时报名，按规定时间报到。").repeated(1 + n % 4),
                        QStringLiteral("2026年%1月%2日").arg(1 + n % 12).arg(1 + n % 28), QStringLiteral("Y")});
    insertOrStop(c, QStringLiteral("zvk_xxb"), "xh bt nr sq zt", rows);
    rows.clear();
    // Writes one web-statistics row per category, with its three counters at zero.
    for (const RegionalCategory& cat : data.categories)
        rows.push_back({cat.code, cat.name, QStringLiteral("Y"), 0, 0, 0});
    insertOrStop(c, QStringLiteral("cms_mxlb"), "mxlb lbsm sfxs zcsxx zcsrs zcsxs", rows);

    // A score record per entry, with raw scores, a composite and a rank.
    rows.clear();
    for (const RegionalEntry& e : data.entries) {
        // Each raw score lies between 40.0 and 99.9 in steps of 0.1, and cj11 is their sum. The
        // rank (1 to 50) and jjh (0 to 3) are drawn independently, so ranks do not follow the
        // scores.
        const double first = 40 + below(600) / 10.0;
        const double second = 40 + below(600) / 10.0;
        rows.push_back({e.account, e.name, e.sex, e.entryNumber, e.group, e.category, e.item, first, second,
                        first + second, 1 + below(50), below(4), QStringLiteral("2026-05-01 10:00:00"),
                        QStringLiteral("cp001"), QStringLiteral("Y")});
    }
    insertOrStop(c, QStringLiteral("zvk_cjb"), "yhm xsxm xb sfzh zb lbdm mxxm cj1 cj2 cj11 pm jjh scrq scyh sfyx", rows);
    // Equals the number of entries, one score row each.
    counts.scores = static_cast<int>(rows.size());

    // Members (the athletes of the membership categories), their fee
    // accounts for the year and a payment for every other one.
    std::vector<QVariantList> members, accounts, payments;
    QSet<QString> seen;
    for (const RegionalEntry& e : data.entries) {
        // Skips entries without a member number and writes repeated numbers once, giving one
        // member per athlete.
        if (e.memberNumber.isEmpty() || seen.contains(e.memberNumber))
            continue;
        seen.insert(e.memberNumber);
        // seen.size() is taken after the insert, so the first member sees 1 and is unpaid. The
        // second, fourth and so on are paid, with a charge of 30 and one payment of 30.
        const bool paid = seen.size() % 2 == 0;
        members.push_back({e.memberNumber, QStringLiteral("学生会员"), e.memberNumber, e.name, e.sex,
                           QStringLiteral("江苏南京"), e.account, QStringLiteral("2019-09-01 00:00:00"), 2026, 30,
                           paid ? 1 : 0, paid ? 30 : 0, e.account});
        // The member row and the fee account carry the same charge and payment figures, while
        // payment rows exist only for paid members.
        accounts.push_back({e.memberNumber, 2026, 30, paid ? 1 : 0, paid ? 30 : 0});
        if (paid)
            payments.push_back({e.memberNumber, 2026, QStringLiteral("2026-03-15 09:30:00"), 30, e.account,
                                QStringLiteral("会费"), QStringLiteral("年度会费"), QStringLiteral("现金")});
    }
    insertOrStop(c, QStringLiteral("zvk_hyb"), "hyh hyxz sfzh xm xb jg dw rhrq jfnd jfbz jfcs jfje user3", members);
    insertOrStop(c, QStringLiteral("zvk_hyjf"), "hyh jfnd jfbz jfcs jfje", accounts);
    insertOrStop(c, QStringLiteral("zvk_hyjfmx"), "hyh jfnd jfrq jfje jfyhm jflb jfxm jfbz", payments);
    counts.members = static_cast<int>(members.size());

    // Fee standards, a competition fee per category and the shop.
    insertOrStop(c, QStringLiteral("zvk_hysfbz"), "hyxz hylx hfbz bztj",
                 {{QStringLiteral("学生会员"), QString(), 30, QStringLiteral("在校学生")},
                  {QStringLiteral("教师会员"), QString(), 50, QStringLiteral("指导教师")},
                  {QStringLiteral("单位会员"), QString(), 500, QStringLiteral("学校或俱乐部")},
                  {QStringLiteral("学生会员"), QStringLiteral("新入会"), 40, QStringLiteral("含会员证工本费")}});
    rows.clear();
    for (const RegionalCategory& cat : data.categories)
        rows.push_back({cat.code, 1, QString(), 20 + 5 * below(4)});
    insertOrStop(c, QStringLiteral("zvk_hyxmsf"), "sflb sffs sfxm sfje", rows);
    rows.clear();
    // Writes products CP0001 to CP0040, with prices from 10 to 209.
    for (int p = 1; p <= kProducts; ++p)
        rows.push_back({QStringLiteral("CP%1").arg(p, 4, 10, QLatin1Char('0')), QStringLiteral("cp%1.jpg").arg(p),
                        QStringLiteral("http://example.org/image/cp%1.jpg").arg(p), QStringLiteral("比赛器材%1").arg(p),
                        QStringLiteral("模型厂"), QStringLiteral("标准型"), QStringLiteral("适用于正式比赛"),
                        10 + below(200), QStringLiteral("Y"), QStringLiteral("2026-02-01 00:00:00")});
    insertOrStop(c, QStringLiteral("zvk_mxcglb"), "nocp cptp cplj cpmc cpcs cpgg cpsm cpdj sxf sxrq", rows);
    return counts;
}

}  // namespace bench
