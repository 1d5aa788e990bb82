/*
 * Extends a database that already holds the regional workload with the members data, and mirrors
 * the forms, entries and member numbers it adds into the in-memory RegionalData. The first
 * transaction sets the category flags, adds the missing forms with their entrants, assigns member
 * numbers and writes the fee tables. Enrolment then runs through members::enrolEntrantsAsMembers
 * for each account and category. A second transaction records payments for a third of the members
 * and recomputes their fee accounts. A final query picks the unit nearest twenty member entrants,
 * and any failed statement ends the process through must.
 */
#include "support/MembersFixture.h"

#include "members/MemberEnrolment.h"

#include <QHash>
#include <QSet>

#include <cstdio>
#include <cstdlib>

namespace bench {

namespace {
// Exits the whole process with status 1 on failure, so callers never receive a partial workload.
void must(bool ok, const QString& what)
{
    if (!ok) {
        std::fprintf(stderr, "members fixture: %s\n", qPrintable(what));
        std::exit(1);
    }
}

// Runs one statement and stops the program on error, appending the SQL text to the server's
// message.
void exec(db::Connection* c, const QString& sql, const QVariantList& values = {})
{
    const db::SqlStatus st = c->exec(sql, values);
    must(st.ok, st.error.message + QStringLiteral(" in ") + sql);
}

// 18 characters, born so that the age in the fee year is 5 to 20.
QString memberNumber(int serial)
{
    // serial % 16 is 0 to 15, so the birth year runs from kMembersFeeYear-5 down to
    // kMembersFeeYear-20; for example, serial 3 gives 2018, an age of 8 in 2026. The padded serial
    // keeps the number at 18 characters only while serial is below 10000.
    const int year = kMembersFeeYear - 5 - serial % 16;
    return QStringLiteral("320199") + QString::number(year) + QStringLiteral("0101") +
           QStringLiteral("%1").arg(serial, 4, 10, QLatin1Char('0'));
}
}  // namespace

MembersWorkload fillMembersFixture(db::Connection* connection, RegionalData& regional)
{
    MembersWorkload w;
    must(connection->beginTransaction(), QStringLiteral("begin"));
    // Sets hyz and jsrq on every category row, matching the usesMembership flag that is set on the
    // in-memory categories below.
    exec(connection, QStringLiteral("update zvk_mxlb set hyz='Y', jsrq=?"),
         {QStringLiteral("%1-12-31 00:00:00").arg(kMembersFeeYear)});
    for (RegionalCategory& c : regional.categories)
        c.usesMembership = true;
    // Requires at least one category, since front() is taken unchecked.
    w.allUnitsCategory = regional.categories.front().code;

    // Forms of every unit in the first category: two athletes each, one entry;
    // the first added form has 20 (the member fee dialog is timed on it).
    QSet<QString> hasForm;
    // Units that already have a form in this category are skipped below, so every unit ends up
    // with a form in it.
    for (const RegionalForm& f : regional.forms)
        if (f.category == w.allUnitsCategory)
            hasForm.insert(f.account);
    // All new entries use the category's first item, and firstItem stays empty if the category has
    // no items.
    QString firstItem;
    for (const RegionalItem& i : regional.items)
        if (i.category == w.allUnitsCategory) {
            firstItem = i.code;
            break;
        }
    // Entry numbers keep counting up from this start across all added forms, so each new entrant
    // gets its own number.
    long long entryNumber = 3901000001LL;
    std::vector<QVariantList> forms, entries;
    for (const RegionalUnit& u : regional.units) {
        if (hasForm.contains(u.account))
            continue;
        // Host units rotate by the number of forms added so far: with three hosts, the fourth new
        // form goes to host 0 again. hostUnits must not be empty for the modulo.
        const QString host = regional.hostUnits.value(static_cast<int>(forms.size()) % regional.hostUnits.size());
        // Only the first added form gets 20 athletes; every later one gets 2.
        const int athletes = forms.empty() ? 20 : 2;
        forms.push_back({u.account, w.allUnitsCategory, u.name, QStringLiteral("路1号"), QStringLiteral("0571-1"), 1,
                         athletes, athletes, athletes, host});
        regional.forms.push_back({u.account, w.allUnitsCategory, 1, host, athletes, athletes});
        for (int a = 0; a < athletes; ++a) {
            RegionalEntry e;
            e.account = u.account;
            e.category = w.allUnitsCategory;
            e.entryNumber = QString::number(entryNumber++);
            e.name = QStringLiteral("学生%1").arg(a + 1);
            e.sex = a % 2 == 0 ? QStringLiteral("男") : QStringLiteral("女");
            e.group = 1;
            e.item = firstItem;
            e.sequence = a;
            // The values follow the column order passed to insertRows for zvk_xsbm.
            entries.push_back({e.account, e.category, e.entryNumber, e.name, e.sex, e.group, e.item, e.sequence});
            regional.entries.push_back(e);
        }
    }
    QString error;
    must(insertRows(connection, QStringLiteral("zvk_bmxxb"),
                    {"yhm", "mxlb", "xx", "xxdz", "lxdh", "zb", "yjcsrs", "csrs", "user6", "dddw"}, forms, &error),
         error);
    must(insertRows(connection, QStringLiteral("zvk_xsbm"),
                    {"yhm", "lbdm", "sfzh", "xsxm", "xb", "zb", "mxxm", "user3"}, entries, &error),
         error);

    // A member number for every athlete (the rows of one athlete follow each other).
    QHash<QString, QString> numbers;  // account|category|entry number
    int serial = 0;
    // Walks every entry, older ones included. The key includes the entry number, so all rows of
    // one athlete share a member number, and each new key takes the next serial, starting at 1.
    for (RegionalEntry& e : regional.entries) {
        const QString key = e.account + QLatin1Char('|') + e.category + QLatin1Char('|') + e.entryNumber;
        auto it = numbers.find(key);
        if (it == numbers.end())
            it = numbers.insert(key, memberNumber(++serial));
        e.memberNumber = *it;
    }
    // Runs one update per athlete rather than per row, and each update sets hyh on all of that
    // athlete's rows.
    for (auto it = numbers.cbegin(); it != numbers.cend(); ++it) {
        const QStringList k = it.key().split(QLatin1Char('|'));
        exec(connection, QStringLiteral("update zvk_xsbm set hyh=? where yhm=? and lbdm=? and sfzh=?"),
             {it.value(), k.at(0), k.at(1), k.at(2)});
    }
    // Counts distinct athletes across all entries, including those present before this fixture
    // ran.
    w.members = static_cast<int>(numbers.size());

    // Standards for 5 to 20; fees: even categories per category, odd per item.
    QString young = QStringLiteral("/"), older = QStringLiteral("/");
    // Both age lists are slash-delimited at each end: young becomes /5/6/…/12/ and older becomes
    // /13/…/20/.
    for (int age = 5; age <= 12; ++age)
        young += QString::number(age) + QLatin1Char('/');
    for (int age = 13; age <= 20; ++age)
        older += QString::number(age) + QLatin1Char('/');
    exec(connection, QStringLiteral("insert into zvk_hysfbz (hyxz, hylx, hfbz, bztj) values "
                                    "('个人会员', '学生会员', 100, ?), ('个人会员', '成人会员', 150, ?)"),
         {young, older});
    std::vector<QVariantList> fees;
    for (size_t c = 0; c < regional.categories.size(); ++c) {
        const QString code = regional.categories[c].code;
        // Even-indexed categories get a single flat 60.00 row with sffs 1 and no item. Odd ones
        // get an sffs 2 row per item, priced 10.50, 15.50, 20.50 and so on.
        if (c % 2 == 0) {
            fees.push_back({code, 1, QString(), QStringLiteral("60.00")});
            continue;
        }
        int n = 0;
        for (const RegionalItem& i : regional.items)
            if (i.category == code)
                fees.push_back({code, 2, i.code, QStringLiteral("%1.50").arg(10 + 5 * n++)});
    }
    must(insertRows(connection, QStringLiteral("zvk_hyxmsf"), {"sflb", "sffs", "sfxm", "sfje"}, fees, &error), error);
    must(connection->commit(), QStringLiteral("commit"));

    // Enrolment of every form's entrants, as the dialog does it.
    QSet<QString> enrolled;
    // Enrolment runs after the commit, once per account and category pair, even when several forms
    // share that pair.
    for (const RegionalForm& f : regional.forms) {
        if (enrolled.contains(f.account + f.category))
            continue;
        enrolled.insert(f.account + f.category);
        const members::EnrolmentResult r =
            members::enrolEntrantsAsMembers(connection, f.account, f.category);
        must(r.membersOk && r.accountsOk, QStringLiteral("enrolment of %1 in %2").arg(f.account, f.category));
    }

    // A third of the members have paid 20.00 for their category.
    must(connection->beginTransaction(), QStringLiteral("begin"));
    std::vector<QVariantList> payments;
    QSet<QString> paid;
    for (const RegionalEntry& e : regional.entries) {
        // mid(14) is the four-digit serial, so serials 3, 6, 9 and so on pay. The paid set keeps
        // each of them to a single payment row.
        if (paid.contains(e.memberNumber) || e.memberNumber.mid(14).toInt() % 3 != 0)
            continue;
        paid.insert(e.memberNumber);
        payments.push_back({e.memberNumber, kMembersFeeYear, QStringLiteral("2026-03-01 09:00:00"),
                            QStringLiteral("20.00"), e.account, e.category, e.item, QStringLiteral("现金"), QString()});
    }
    must(insertRows(connection, QStringLiteral("zvk_hyjfmx"),
                    {"hyh", "jfnd", "jfrq", "jfje", "jfyhm", "jflb", "jfxm", "jfbz", "user1"}, payments, &error),
         error);
    // Rewrites the yearly fee accounts from the payment details, with jfje as the sum and jfcs as
    // the count per member and year. Accounts without payments keep what enrolment wrote.
    exec(connection, QStringLiteral("update zvk_hyjf a join (select hyh, jfnd, sum(jfje) s, count(*) n from zvk_hyjfmx "
                                    "group by hyh, jfnd) p on p.hyh=a.hyh and p.jfnd=a.jfnd set a.jfje=p.s, a.jfcs=p.n"));
    must(connection->commit(), QStringLiteral("commit"));
    // Equals the number of paying members, since each has exactly one payment row.
    w.paidMembers = static_cast<int>(payments.size());

    // The unit whose member entrants in one category come nearest 20.
    db::ResultSet twenty = connection->query(
        QStringLiteral("select e.yhm, e.lbdm, max(b.xx) as xx from zvk_xsbm e join zvk_bmxxb b on b.yhm=e.yhm "
                       "and b.mxlb=e.lbdm group by e.yhm, e.lbdm "
                       "order by abs(count(distinct e.hyh)-20), e.lbdm, e.yhm limit 1"));
    // The query orders pairs by how far their distinct member count is from 20, breaking ties by
    // category and then account. An invalid result and an empty result both stop the program here.
    must(twenty.isValid() && !twenty.atEnd(), QStringLiteral("no unit with member entrants"));
    w.twentyUnitAccount = twenty.readText(QStringLiteral("yhm"));
    w.twentyUnitCategory = twenty.readText(QStringLiteral("lbdm"));
    w.twentyUnitName = twenty.readText(QStringLiteral("xx"));
    return w;
}

}  // namespace bench
