#include "ScoreFixture.h"

#include <QVariantList>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace bench {

namespace {
constexpr int kUnits = 300;
constexpr int kHostUnits = 12;
constexpr int kEntriesPerForm = 50;  // 25 athletes in 2 items each
constexpr int kGridForms = 10;
constexpr int kGridAthletesPerForm = 50;

const char16_t* const kSurnames[] = {u"王", u"李", u"张", u"刘", u"陈", u"杨", u"黄", u"赵", u"周", u"吴"};
const char16_t* const kGiven[] = {u"伟", u"芳", u"娜", u"敏", u"静", u"磊", u"洋", u"勇", u"艳", u"杰", u"涛", u"明"};

QString personName(int i)
{
    return QString::fromUtf16(kSurnames[i % 10]) + QString::fromUtf16(kGiven[(i / 10) % 12]) +
           QString::fromUtf16(kGiven[(i / 7) % 12]);
}

// Rows of one table, written a thousand at a time with bound values.
class BulkInsert {
public:
    BulkInsert(db::Connection* connection, QString head, int columns)
        : connection_(connection), head_(std::move(head)), columns_(columns)
    {
    }
    void add(const QVariantList& row)
    {
        values_ += row;
        if (++rows_ == 1000)
            flush();
    }
    void flush()
    {
        if (rows_ == 0)
            return;
        QStringList marks;
        const QString one = QLatin1Char('(') + QStringList(columns_, QStringLiteral("?")).join(QLatin1Char(',')) +
                            QLatin1Char(')');
        for (int i = 0; i < rows_; ++i)
            marks << one;
        const db::SqlStatus st = connection_->exec(head_ + QStringLiteral(" values ") + marks.join(QLatin1Char(',')), values_);
        if (!st.ok) {
            std::fprintf(stderr, "score workload: %s\n", qPrintable(st.error.message));
            std::exit(1);
        }
        values_.clear();
        rows_ = 0;
    }

private:
    db::Connection* connection_;
    QString head_;
    int columns_;
    QVariantList values_;
    int rows_ = 0;
};

void run(db::Connection* c, const QString& sql)
{
    const db::SqlStatus st = c->exec(sql);
    if (!st.ok) {
        std::fprintf(stderr, "score workload: %s in %s\n", qPrintable(st.error.message), qPrintable(sql));
        std::exit(1);
    }
}
}  // namespace

ScoreWorkload fillScoreWorkload(db::Connection* connection)
{
    ScoreWorkload w;
    w.progressCategory = QStringLiteral("P");
    w.gridCategory = QStringLiteral("G");
    w.gridItem = QStringLiteral("99");
    w.otherItem = QStringLiteral("01");
    w.uploadItem = QStringLiteral("98");
    w.hostUnit = QStringLiteral("场馆01");
    w.hostAccount = QStringLiteral("h01");

    if (!connection->beginTransaction()) {
        std::fprintf(stderr, "score workload: no transaction\n");
        std::exit(1);
    }
    run(connection, QStringLiteral("insert into zvk_mxlb (lbdm, lbmc, sfqy, scrq) values "
                                   "('P', '航空模型', 'Y', '2026-01-01'), ('G', '车辆模型', 'Y', '2026-01-02')"));
    BulkInsert items(connection, QStringLiteral("insert into zvk_mxxm (lbdm, mxxm, xmmc, cjs, lc, lrfs, cjbt, xmdyzb)"), 8);
    for (int i = 1; i <= 6; ++i)
        items.add({QStringLiteral("P"), QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("项目%1").arg(i), 3,
                   1, 1, QStringLiteral("成绩1,成绩2,成绩3|综合"), 7});
    const QString tenTitles = QStringLiteral("成绩1,时间1,成绩2,时间2,成绩3,时间3,成绩4,时间4,成绩5,时间5|总");
    items.add({QStringLiteral("G"), QStringLiteral("01"), QStringLiteral("直线竞速"), 2, 1, 3, QStringLiteral("成绩,时间"), 7});
    items.add({QStringLiteral("G"), QStringLiteral("98"), QStringLiteral("耐力赛"), 10, 5, 3, tenTitles, 7});
    items.add({QStringLiteral("G"), QStringLiteral("99"), QStringLiteral("五轮计时赛"), 10, 5, 3, tenTitles, 7});
    items.flush();

    BulkInsert hosts(connection, QStringLiteral("insert into zvk_dddw (dwmc, user2)"), 2);
    BulkInsert venues(connection, QStringLiteral("insert into zvk_mxjsdw (mxlb, dddw, qzcs, sfcy)"), 4);
    BulkInsert judges(connection,
                      QStringLiteral("insert into zvk_cpzc (yhm, xm, zclb, zcdw, zcqsrq, zcjsrq, qyf)"), 7);
    for (int h = 1; h <= kHostUnits; ++h) {
        const QString name = QStringLiteral("场馆%1").arg(h, 2, 10, QLatin1Char('0'));
        hosts.add({name, name + QStringLiteral("|h%1").arg(h, 2, 10, QLatin1Char('0'))});
        for (const char* category : {"P", "G"}) {
            venues.add({QString::fromLatin1(category), name, QStringLiteral("Y"), QStringLiteral("Y")});
            for (int j = 1; j <= 4; ++j)
                judges.add({QStringLiteral("cp%1").arg(h * 10 + j), personName(h * 10 + j), QString::fromLatin1(category),
                            name, QStringLiteral("2000-01-01"), QStringLiteral("2099-12-31"), QStringLiteral("Y")});
        }
    }
    hosts.flush();
    venues.flush();
    judges.flush();

    BulkInsert forms(connection, QStringLiteral("insert into zvk_bmxxb (yhm, mxlb, xx, dddw, zb, csrs, user6)"), 7);
    BulkInsert entries(connection,
                       QStringLiteral("insert into zvk_xsbm (yhm, lbdm, mxxm, sfzh, xsxm, xb, zb, user3, user4)"), 9);
    BulkInsert records(connection,
                       QStringLiteral("insert into zvk_cjb (yhm, xsxm, xb, sfzh, zb, lbdm, mxxm, cj1, cj2, cj3, scrq, scyh, sfyx)"),
                       13);
    for (int u = 1; u <= kUnits; ++u) {
        const QString account = QStringLiteral("u%1").arg(u, 4, 10, QLatin1Char('0'));
        const QString school = QStringLiteral("第%1中学").arg(u);
        const QString host = QStringLiteral("场馆%1").arg(u % kHostUnits + 1, 2, 10, QLatin1Char('0'));
        const int group = 1 << (u % 3);
        forms.add({account, QStringLiteral("P"), school, host, group, kEntriesPerForm / 2, kEntriesPerForm});
        ++w.forms;
        for (int a = 0; a < kEntriesPerForm / 2; ++a) {
            const int person = u * 100 + a;
            const QString number = QStringLiteral("P%1%2").arg(u, 3, 10, QLatin1Char('0')).arg(a, 2, 10, QLatin1Char('0'));
            const QString sex = person % 2 ? QStringLiteral("男") : QStringLiteral("女");
            for (int k = 0; k < 2; ++k) {
                const QString item = QStringLiteral("%1").arg((a + k) % 6 + 1, 2, 10, QLatin1Char('0'));
                entries.add({account, QStringLiteral("P"), item, number, personName(person), sex, group, a + 1, 0});
                ++w.entries;
                // A tenth of the records is unfinished: left 'N', or round 1 only.
                const int n = w.entries;
                const bool bare = n % 20 == 0;
                const bool roundOne = n % 20 == 10;
                records.add({account, personName(person), sex, number, group, QStringLiteral("P"), item,
                             bare ? QVariant() : QVariant(8.5 + n % 7), bare || roundOne ? QVariant() : QVariant(75.23),
                             bare || roundOne ? QVariant() : QVariant(n % 11), QStringLiteral("2026-05-01 09:00:00"),
                             QStringLiteral("h01"), bare ? QStringLiteral("N") : QStringLiteral("Y")});
                ++w.records;
            }
        }
    }
    // The grid category: ten schools at one host unit, 500 athletes in both large items.
    for (int f = 1; f <= kGridForms; ++f) {
        const QString account = QStringLiteral("u%1").arg(f, 4, 10, QLatin1Char('0'));
        forms.add({account, QStringLiteral("G"), QStringLiteral("第%1中学").arg(f), w.hostUnit, 2, kGridAthletesPerForm,
                   2 * kGridAthletesPerForm});
        ++w.forms;
        for (int a = 0; a < kGridAthletesPerForm; ++a) {
            const int person = f * 1000 + a;
            const QString number = QStringLiteral("G%1%2").arg(f, 2, 10, QLatin1Char('0')).arg(a, 3, 10, QLatin1Char('0'));
            const QString sex = a % 2 ? QStringLiteral("男") : QStringLiteral("女");
            for (const QString& item : {w.gridItem, w.uploadItem}) {
                entries.add({account, QStringLiteral("G"), item, number, personName(person), sex, 2, a + 1, a + 1});
                ++w.entries;
            }
            entries.add({account, QStringLiteral("G"), w.otherItem, number, personName(person), sex, 2, a + 1, a + 1});
            ++w.entries;
        }
    }
    forms.flush();
    entries.flush();
    records.flush();
    // Half of the grid item scored, all ten scores.
    run(connection, QStringLiteral(
                        "insert into zvk_cjb (yhm, xsxm, xb, sfzh, zb, lbdm, mxxm, cj1, cj2, cj3, cj4, cj5, cj6, cj7, cj8, cj9,"
                        " cj10, scrq, scyh, sfyx) select yhm, xsxm, xb, sfzh, zb, lbdm, mxxm, 1.5, 75.23, 2, 61.07, 3, 59.9,"
                        " 4, 70.01, 5, 66.6, '2026-05-01 10:00:00', 'h01', 'Y' from zvk_xsbm"
                        " where lbdm='G' and mxxm='99' and mod(user3, 2)=0"));
    w.records += 250;
    if (!connection->commit()) {
        std::fprintf(stderr, "score workload: commit failed\n");
        std::exit(1);
    }
    return w;
}

}  // namespace bench
