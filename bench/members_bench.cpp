// Members and fees on the regional workload with every athlete a member:
// the fee figures of all member entrants of the 20 categories, the fee query
// page on the category with a form of every unit, and the member fee dialog
// of a unit with 20 athletes with the booking of their payments.
#include "support/Failure.h"
#include "support/MembersFixture.h"
#include "support/RegionalFixture.h"
#include "support/TestDatabase.h"
#include "support/Timing.h"

#include "app/Session.h"
#include "db/Codes.h"
#include "members/FeeEntrants.h"
#include "members/FeeQueryPage.h"
#include "members/MemberFeeDialog.h"
#include "members/PaymentBooking.h"
#include "ui/CellGrid.h"
#include "ui/ReportList.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>

using namespace members;

namespace {
double elapsedMs(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e6; }

void measureFigures(const bench::RegionalData& regional)
{
    size_t entrants = 0;
    const std::vector<double> runs = bench::timeRuns(7, [&] {
        entrants = 0;
        for (const bench::RegionalCategory& c : regional.categories) {
            FeeEntrantFilter filter;
            filter.category = c.code;
            filter.mode = readFeeMode(app::loginConnection(), c.code).value_or(FeeMode::None);
            const auto rows = loadFeeEntrants(app::loginConnection(), filter);
            bench::require(rows.has_value(), QStringLiteral("fee figures of ") + c.code);
            entrants += rows->size();
        }
    });
    std::printf("member entrants of the 20 categories: %zu\n", entrants);
    bench::report(QStringLiteral("fee figures of all member entrants, one statement per category"), runs, 2000);
}

void measureFeeQuery(const bench::MembersWorkload& w)
{
    FeeQueryPage page;
    page.load();
    auto* categories = page.findChild<ui::ReportList*>(QStringLiteral("模型类别_超级列表框7"));
    auto* summary = page.findChild<ui::ReportList*>(QStringLiteral("超级列表框4"));
    auto* grid = page.findChild<ui::CellGrid*>(QStringLiteral("高级表格9"));
    int row = -1, other = -1;
    for (int r = 0; r < categories->rowCount(); ++r) {
        if (categories->text(r, 0) == w.allUnitsCategory)
            row = r;
        else if (other < 0)
            other = r;
    }
    std::vector<double> chooses, units;
    for (int i = 0; i < 7; ++i) {
        categories->selectRow(other);
        QElapsedTimer t;
        t.start();
        categories->selectRow(row);
        chooses.push_back(elapsedMs(t));
    }
    std::printf("300-unit category: %d units, %d grid rows\n", summary->rowCount(), grid->gridRows() - 2);
    bench::report(QStringLiteral("fee query: choose the 300-unit category (summary and grid)"), chooses, 1000);
    for (int i = 0; i < 15; ++i) {
        QElapsedTimer t;
        t.start();
        summary->selectRow((i * 37) % summary->rowCount());
        units.push_back(elapsedMs(t));
    }
    bench::report(QStringLiteral("fee query: choose a unit row"), units, 100);
}

void measureDialog(const bench::MembersWorkload& w)
{
    MemberFeeDialogParams params;
    params.memberFeeDialogCaller = 2;
    params.categoryCode = w.twentyUnitCategory;
    params.unitAccount = w.twentyUnitAccount;
    params.unitName = w.twentyUnitName;
    size_t shown = 0;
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
    request.bookedAt = QDateTime(QDate(2026, 5, 5), QTime(5, 5, 5));
    for (const FeeEntrant& e : d.entrants())
        request.rows.push_back({e.memberNumber, e.feeYear, e.items, e.figures.toPay()});
    std::vector<double> bookings;
    int booked = 0;
    for (int i = 0; i < 7; ++i) {
        QElapsedTimer t;
        t.start();
        const BookingOutcome outcome = bookPayments(app::loginConnection(), request);
        bookings.push_back(elapsedMs(t));
        booked = outcome.booked;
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
}  // namespace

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
    return 0;
}
