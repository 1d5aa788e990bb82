// Members and fees on the regional workload with every athlete a member:
// the fee figures of all member entrants of the 20 categories, the fee query
// page on the category with a form of every unit, the member fee dialog of a
// unit with 20 athletes with the booking of their payments, and the import of
// 3,000 members and 2,000 single-row writes by a session whose writes are
// checked, in transactions of many beside one transaction per record and
// beside writes that nothing checks.
#include "support/Failure.h"
#include "support/MembersFixture.h"
#include "support/RegionalFixture.h"
#include "support/TestDatabase.h"
#include "support/Timing.h"

#include "app/AccountWriteCheck.h"
#include "app/Session.h"
#include "db/Codes.h"
#include "exchange/BiffWriter.h"
#include "exchange/ExternalDb.h"
#include "exchange/Workbook.h"
#include "members/MemberExchange.h"
#include "members/MemberStore.h"
#include "members/FeeEntrants.h"
#include "members/FeeQueryPage.h"
#include "members/MemberFeeDialog.h"
#include "members/PaymentBooking.h"
#include "ui/CellGrid.h"
#include "ui/ReportList.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace members;

namespace {
// Dividing nanoseconds by 1e6 gives fractional milliseconds; for example, 1,500,000 ns is 1.5 ms.
double elapsedMs(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e6; }

void measureFigures(const bench::RegionalData& regional)
{
    size_t entrants = 0;
    // entrants is reset at the start of each run, so the printed count is that of one pass over
    // the categories, not the sum of seven passes.
    const std::vector<double> runs = bench::timeRuns(7, [&] {
        entrants = 0;
        for (const bench::RegionalCategory& c : regional.categories) {
            FeeEntrantFilter filter;
            filter.category = c.code;
            // A category for which readFeeMode returns no value is loaded with FeeMode::None.
            filter.mode = readFeeMode(app::loginConnection(), c.code).value_or(FeeMode::None);
            const auto rows = loadFeeEntrants(app::loginConnection(), filter);
            bench::require(rows.has_value(), QStringLiteral("fee figures of ") + c.code);
            // rows is an optional: a missing value fails the benchmark, and otherwise its size is
            // added to the count.
            entrants += rows->size();
        }
    });
    // The label says 20, but the loop covers however many categories regional.categories holds.
    std::printf("member entrants of the 20 categories: %zu\n", entrants);
    bench::report(QStringLiteral("fee figures of all member entrants, one statement per category"), runs, 2000);
}

// Times selecting the all-units category in the category list, always right after selecting
// another row. It then times selecting fifteen rows of the summary list that the last choice
// filled.
void measureFeeQuery(const bench::MembersWorkload& w)
{
    FeeQueryPage page;
    page.load();
    auto* categories = page.findChild<ui::ReportList*>(QStringLiteral("模型类别_超级列表框7"));
    auto* summary = page.findChild<ui::ReportList*>(QStringLiteral("超级列表框4"));
    auto* grid = page.findChild<ui::CellGrid*>(QStringLiteral("高级表格9"));
    int row = -1, other = -1;
    // row ends on the last row whose first column is the all-units category. other ends on the
    // first row that is not.
    for (int r = 0; r < categories->rowCount(); ++r) {
        if (categories->text(r, 0) == w.allUnitsCategory)
            row = r;
        else if (other < 0)
            other = r;
    }
    std::vector<double> chooses, units;
    for (int i = 0; i < 7; ++i) {
        // Selecting the other row first, untimed, makes every timed selection a real change of
        // category.
        categories->selectRow(other);
        QElapsedTimer t;
        t.start();
        categories->selectRow(row);
        chooses.push_back(elapsedMs(t));
    }
    // The printed figures are those left by the last selection of the timed loop.
    std::printf("300-unit category: %d units, %d grid rows\n", summary->rowCount(), grid->gridRows() - 2);
    bench::report(QStringLiteral("fee query: choose the 300-unit category (summary and grid)"), chooses, 1000);
    for (int i = 0; i < 15; ++i) {
        QElapsedTimer t;
        t.start();
        // Stepping by 37 and wrapping at the row count spreads the choices over the list. With 300
        // rows, for example, i = 9 gives 333 % 300 = 33.
        summary->selectRow((i * 37) % summary->rowCount());
        units.push_back(elapsedMs(t));
    }
    bench::report(QStringLiteral("fee query: choose a unit row"), units, 100);
}

// Times building the member fee dialog for the 20-athlete unit. It then books the payments of that
// dialog's entrants seven times, undoing each booking before the next run.
void measureDialog(const bench::MembersWorkload& w)
{
    MemberFeeDialogParams params;
    params.memberFeeDialogCaller = 2;
    params.categoryCode = w.twentyUnitCategory;
    params.unitAccount = w.twentyUnitAccount;
    params.unitName = w.twentyUnitName;
    size_t shown = 0;
    // Each run constructs and destroys a dialog. The entrant count printed is that of the last
    // one.
    const std::vector<double> opens = bench::timeRuns(15, [&] {
        MemberFeeDialog d(params);
        shown = d.entrants().size();
    });
    std::printf("member fee dialog of %s in %s: %zu members\n", qPrintable(w.twentyUnitAccount),
                qPrintable(w.twentyUnitCategory), shown);
    bench::report(QStringLiteral("member fee dialog of a 20-athlete unit"), opens, 200);

    MemberFeeDialog d(params);
    BookingRequest request;
    request.category = params.categoryCode;
    request.unitAccount = params.unitAccount;
    request.mode = readFeeMode(app::loginConnection(), params.categoryCode).value_or(FeeMode::None);
    request.method = payment_method::Cash;
    // The booking time is a fixed literal, and the undo statements below find this benchmark's
    // rows by that same literal.
    request.bookedAt = QDateTime(QDate(2026, 5, 5), QTime(5, 5, 5));
    // Each entrant becomes one booking row, with the amount taken from figures.toPay().
    for (const FeeEntrant& e : d.entrants())
        request.rows.push_back({e.memberNumber, e.feeYear, e.items, e.figures.toPay()});
    std::vector<double> bookings;
    int booked = 0;
    for (int i = 0; i < 7; ++i) {
        QElapsedTimer t;
        t.start();
        // Only the bookPayments call is timed; the checks and the undo run outside the timing.
        const BookingOutcome outcome = bookPayments(app::loginConnection(), request);
        bookings.push_back(elapsedMs(t));
        booked = outcome.booked;
        // Any entrant left unbooked, or no booking at all, fails the benchmark.
        bench::require(outcome.notBooked == 0 && booked > 0,
                       QStringLiteral("book the payments: %1 booked, %2 not").arg(booked).arg(outcome.notBooked));
        // Undo, so that every run books the same payments.
        bench::require(app::loginConnection()
                           ->exec(QStringLiteral(
                               "update zvk_hyjf a join (select hyh, jfnd, sum(jfje) s, count(*) n from zvk_hyjfmx "
                               "where jfrq='2026-05-05 05:05:05' group by hyh, jfnd) p on p.hyh=a.hyh and p.jfnd=a.jfnd "
                               "set a.jfje=a.jfje-p.s, a.jfcs=a.jfcs-p.n"))
                           .ok &&
                           app::loginConnection()->exec(QStringLiteral("delete from zvk_hyjfmx where jfrq='2026-05-05 05:05:05'")).ok,
                       QStringLiteral("undo the booked payments"));
    }
    std::printf("payments booked per run: %d\n", booked);
    bench::report(QStringLiteral("book the payments of a 20-athlete unit"), bookings, 500);
}

constexpr int kImported = 3000;
constexpr int kSingleWrites = 2000;
// Every imported member number starts with this prefix, so removeImported can delete exactly these
// rows with one LIKE pattern.
const QString kImportedPrefix = QStringLiteral("4401011990");

// Appends i, zero-padded to seven digits, and an X. For example, i = 42 gives the prefix, then
// 0000042X. The numbers stay distinct for any i below 10,000,000.
QString importedNumber(int i) { return kImportedPrefix + QStringLiteral("%1X").arg(i, 7, 10, QLatin1Char('0')); }

// Writes an .xls file whose row 0 holds the member sheet titles, with 3,000 members below. Only
// the number, name, sex and unit columns, found by their titles, are filled.
void writeMemberSheet(const QString& path)
{
    exchange::Workbook book;
    exchange::Sheet sheet;
    sheet.name = QStringLiteral("Sheet1");
    const QStringList titles = memberSheetTitles();
    for (int c = 0; c < titles.size(); ++c)
        sheet.setText(0, c, titles.at(c));
    const int number = static_cast<int>(titles.indexOf(QStringLiteral("会员号")));
    const int name = static_cast<int>(titles.indexOf(QStringLiteral("姓名")));
    const int sex = static_cast<int>(titles.indexOf(QStringLiteral("性别")));
    const int unit = static_cast<int>(titles.indexOf(QStringLiteral("单位")));
    for (int i = 0; i < kImported; ++i) {
        sheet.setText(i + 1, number, importedNumber(i));
        sheet.setText(i + 1, name, QStringLiteral("会员%1").arg(i));
        // Odd and even rows get the two sex values in turn, and the unit names cycle through 40
        // values.
        sheet.setText(i + 1, sex, i % 2 ? QStringLiteral("女") : QStringLiteral("男"));
        sheet.setText(i + 1, unit, QStringLiteral("第%1中学").arg(i % 40));
    }
    book.sheets.push_back(sheet);
    QFile f(path);
    bench::require(f.open(QIODevice::WriteOnly) && f.write(exchange::buildXlsFile(book)) > 0,
                   QStringLiteral("write the member sheet"));
}

// The import as it ran before every write was checked: each member's count
// and its insert on their own, the insert committed by itself.
int importUnchecked(db::Connection* connection, const QString& path)
{
    // The sheet is read through the external database layer with the default select statement, one
    // record at a time.
    exchange::ExternalDbPtr file = exchange::openExternalDb(path);
    bench::require(file != nullptr, QStringLiteral("open the member sheet"));
    exchange::ExternalRecordsPtr records = exchange::queryExternal(file.get(), exchange::selectStatement());
    bench::require(records != nullptr, QStringLiteral("read the member sheet"));
    const QStringList titles = memberSheetTitles();
    int imported = 0;
    for (exchange::firstRecord(records.get()); !exchange::isEndOfRecords(records.get());
         exchange::nextRecord(records.get())) {
        QStringList cells;  // in the order of the titles
        for (const QString& title : titles)
            cells << exchange::readExternalField(records.get(), title);
        MemberRecord m;
        // The number is taken from the value's text, while the other fields come from the cells
        // read by title.
        m.number = exchange::readExternalValue(records.get(), titles.at(0)).text;
        m.name = cells.at(1);
        m.sex = cells.at(2);
        m.nativePlace = cells.at(3);
        m.unit = cells.at(4);
        m.telephone = cells.at(5);
        m.email = cells.at(6);
        m.qq = cells.at(7);
        m.alipay = cells.at(8);
        // A row is skipped when its number fails isValidMemberNumber or countMembers finds it. A
        // failed count becomes 1 through value_or, so that row is skipped too.
        if (!isValidMemberNumber(m.number) || countMembers(connection, m.number).value_or(1) > 0)
            continue;
        // Only successful inserts are counted, so the result is the number of new members.
        if (insertMember(connection, m).ok)
            ++imported;
    }
    return imported;
}

void removeImported(db::Connection* root)
{
    // The pattern is the import prefix followed by %, so only rows written by this benchmark's
    // imports are deleted.
    bench::require(root->exec(QStringLiteral("delete from zvk_hyb where hyh like ?"), {kImportedPrefix + QLatin1Char('%')}).ok,
                   QStringLiteral("remove the imported members"));
}

// Each path in turn in every round, so that all of them meet the same
// state of the server.
void measureImport(db::Connection* root, const QString& path)
{
    // Six rounds, each importing the same sheet in three ways after removing the previous import:
    // importMembers with kMembersPerTransaction, importMembers with 1, and importUnchecked with
    // the write check cleared.
    db::Connection* login = app::loginConnection();
    // The connection's check is saved here and set back after the rounds, because the unchecked
    // way replaces it with an empty WriteCheck.
    const db::WriteCheck check = login->writeCheck();
    enum Path { Batched, PerRecord, Unchecked };
    std::vector<double> times[3];
    for (int round = 0; round < 6; ++round) {
        for (Path p : {Batched, PerRecord, Unchecked}) {
            removeImported(root);
            login->setWriteCheck(p == Unchecked ? db::WriteCheck() : check);
            QElapsedTimer t;
            t.start();
            int imported = 0;
            if (p == Unchecked) {
                imported = importUnchecked(login, path);
            } else {
                const MemberImportOutcome o = importMembers(login, path, p == Batched ? kMembersPerTransaction : 1);
                // An import that stopped at some row is mapped to -1, which fails the check below.
                // A stoppedAtRow of 0 means it ran through.
                imported = o.stoppedAtRow == 0 ? o.imported : -1;
            }
            const double ms = elapsedMs(t);
            bench::require(imported == kImported, QStringLiteral("import %1 members: %2").arg(kImported).arg(imported));
            if (round > 0)  // the first round warms up
                times[p].push_back(ms);
        }
    }
    login->setWriteCheck(check);
    // batched is the divisor of both ratios. For example, 800 ms for a transaction each against
    // 400 ms batched prints 2.
    const double batched = bench::report(
        QStringLiteral("import 3,000 members, checked, %1 per transaction").arg(kMembersPerTransaction),
        times[Batched]);
    const double perRecord =
        bench::report(QStringLiteral("import 3,000 members, checked, a transaction each"), times[PerRecord]);
    const double unchecked =
        bench::report(QStringLiteral("import 3,000 members, unchecked (before the check)"), times[Unchecked]);
    bench::reportRatio(QStringLiteral("import: a transaction each / batched"), perRecord, batched);
    // A ratio of at least 1 means the checked, batched import is no slower than the unchecked one.
    bench::reportRatio(QStringLiteral("import: unchecked / batched (>= 1: batched as fast)"), unchecked, batched);
}

// 2,000 single-row updates of imported members: each on its own (checked,
// in a transaction of its own), in transactions of 200 (checked once in
// each), and each on its own with nothing checked.
void measureSingleWrites(db::Connection* root, const QString& path)
{
    // Imports the members once, then runs six rounds, each updating lxdh of the first 2,000 of the
    // 3,000 imported members in three ways. The first round is dropped, as in measureImport.
    removeImported(root);
    db::Connection* login = app::loginConnection();
    bench::require(importMembers(login, path).imported == kImported, QStringLiteral("import the members to update"));
    const db::WriteCheck check = login->writeCheck();
    enum Way { Batched, OwnTransaction, Unchecked };
    std::vector<double> times[3];
    int value = 0;
    for (int round = 0; round < 6; ++round) {
        for (Way w : {Batched, OwnTransaction, Unchecked}) {
            login->setWriteCheck(w == Unchecked ? db::WriteCheck() : check);
            // value grows before each way, so every pass writes a value the rows do not hold yet,
            // and each update is checked to touch exactly one row.
            ++value;
            auto write = [&](int i) {
                return db::runSql(login, QStringLiteral("update zvk_hyb set lxdh=? where hyh=?"),
                                  {QString::number(value), importedNumber(i)})
                           .rows == 1;
            };
            bool written = true;
            QElapsedTimer t;
            t.start();
            if (w == Batched) {
                // The batched way works in chunks of 200: from takes the values 0, 200, …, 1800,
                // ten transactions in all. written takes each transaction's committed flag and
                // stops the loop when that flag is false.
                for (int from = 0; from < kSingleWrites && written; from += 200)
                    written = db::runInTransaction(login, [&] {
                                  for (int i = from; i < std::min(kSingleWrites, from + 200); ++i)
                                      if (!write(i))
                                          return false;
                                  return true;
                              }).committed;
            } else {
                // The other two ways send each update on its own. The loop stops at the first
                // update that does not touch exactly one row.
                for (int i = 0; i < kSingleWrites && written; ++i)
                    written = write(i);
            }
            const double ms = elapsedMs(t);
            bench::require(written, QStringLiteral("2,000 single-row writes"));
            if (round > 0)
                times[w].push_back(ms);
        }
    }
    // The saved check goes back onto the login connection, since the unchecked way left it empty.
    login->setWriteCheck(check);
    const double batched = bench::report(QStringLiteral("2,000 single-row writes, checked, 200 per transaction"),
                                         times[Batched]);
    const double own = bench::report(QStringLiteral("2,000 single-row writes, checked, a transaction each"),
                                     times[OwnTransaction]);
    const double unchecked =
        bench::report(QStringLiteral("2,000 single-row writes, unchecked, each committed"), times[Unchecked]);
    bench::reportRatio(QStringLiteral("single writes: a transaction each / batched"), own, batched);
    bench::reportRatio(QStringLiteral("single writes: unchecked / batched"), unchecked, batched);
}
}  // namespace

// Fills both fixtures through a root connection closed at the end of its block. It then measures
// as admin, and finally runs the import and the single writes as benchadmin with checked writes.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const app::ClientConfiguration config = testdb::freshDatabase(QStringLiteral("members_bench"));
    bench::MembersWorkload w;
    bench::RegionalData regional;
    {
        db::ConnectionPtr root = testdb::rootConnection(config.databaseName);
        QElapsedTimer t;
        t.start();
        regional = bench::fillRegionalFixture(root.get());
        w = bench::fillMembersFixture(root.get(), regional);
        std::printf("fixture: %d members, %d paid, %.1f s\n", w.members, w.paidMembers, t.elapsed() / 1000.0);
    }
    testdb::openLoginConnection(config);
    testdb::setLoggedIn(QStringLiteral("admin"), db::UserRole::Super);
    measureFigures(regional);
    measureFeeQuery(w);
    measureDialog(w);

    // The import and the single writes run as a logged-in super user whose
    // every write is checked.
    db::ConnectionPtr root = testdb::rootConnection(config.databaseName);
    // A second super account, used only for the two measurements whose writes are checked.
    testdb::addAccount(root.get(), QStringLiteral("benchadmin"), QStringLiteral("benchpw"), db::UserRole::Super, true);
    testdb::setLoggedIn(QStringLiteral("benchadmin"), db::UserRole::Super);
    // measureImport and measureSingleWrites save the check this call sets on the login connection
    // and restore it once they finish.
    app::checkWritesOfLoggedInAccount();
    QTemporaryDir dir;
    // The sheet is written once and read by every import in both measurements.
    const QString sheet = dir.filePath(QStringLiteral("members.xls"));
    writeMemberSheet(sheet);
    measureImport(root.get(), sheet);
    measureSingleWrites(root.get(), sheet);
    return 0;
}
