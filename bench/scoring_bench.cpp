// Score entry on the regional workload with its score part: the item choice
// that fills a 500-row grid, the upload of 500 rows (one transaction, beside
// the per-row autocommit inserts it replaced), and the progress window over
// 300 forms and 15,000 records.
#include "support/Failure.h"
#include "support/RegionalFixture.h"
#include "support/ScoreFixture.h"
#include "support/TestDatabase.h"
#include "support/Timing.h"

#include "app/Session.h"
#include "db/Codes.h"
#include "scoring/ScoreEntryGrid.h"
#include "scoring/ScoreEntryPage.h"
#include "scoring/ScoreEntryProgressWindow.h"
#include "scoring/ScoreUpload.h"
#include "ui/ReportList.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {
constexpr int kRuns = 9;

void select(scoring::ScoreEntryPage& page, const char* listName, const QString& code)
{
    auto* list = page.findChild<ui::ReportList*>(QString::fromUtf8(listName));
    for (int i = 0; i < list->rowCount(); ++i)
        if (list->text(i, 0) == code) {
            list->selectRow(i);
            return;
        }
    std::fprintf(stderr, "%s not listed\n", qPrintable(code));
    std::exit(1);
}

// The rows of the upload item as the grid would hand them over, all ten scores typed.
scoring::UploadJob uploadJob(db::Connection* c, const bench::ScoreWorkload& w)
{
    // Each row takes an account and entry number from zvk_xsbm for the grid category and upload
    // item, in sfzh order. Every row gets the same ten score strings, so both upload paths insert
    // identical values. The scope is the one scoring::entryScopeOf gives the host account of the
    // host unit, as the logged-in page would use.
    scoring::UploadJob job;
    job.categoryCode = w.gridCategory;
    job.itemCode = w.uploadItem;
    job.userName = w.hostAccount;
    job.scope = scoring::entryScopeOf(db::UserRole::Unit, w.hostAccount, w.hostUnit);
    db::ResultSet r = c->query(QStringLiteral("select yhm, sfzh from zvk_xsbm where lbdm=? and mxxm=? order by sfzh"),
                               {w.gridCategory, w.uploadItem});
    for (r.seekRow(0); !r.atEnd(); r.nextRow())
        job.rows.push_back({r.readText(QStringLiteral("yhm")), r.readText(QStringLiteral("sfzh")),
                            {"1.5", "75.23", "2", "61.07", "3", "59.9", "4", "70.01", "5", "66.6"}});
    return job;
}

// The former way: one autocommitted insert per row, values from the grid.
void uploadRowByRow(db::Connection* c, const scoring::UploadJob& job)
{
    const QString sql = QStringLiteral(
        "insert into zvk_cjb (yhm, xsxm, xb, sfzh, zb, lbdm, mxxm, cj1, cj2, cj3, cj4, cj5, cj6, cj7, cj8, cj9, cj10,"
        " scrq, scyh, sfyx) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'Y')");
    for (const scoring::UploadRow& row : job.rows) {
        QVariantList values = {row.account, QStringLiteral("某"), QStringLiteral("男"), row.entryNumber, 2,
                               job.categoryCode, job.itemCode};
        for (const QString& s : row.scores)
            values << s.toDouble();
        values << app::loginState().serverNow << job.userName;
        const db::SqlStatus st = c->exec(sql, values);
        // A refused insert ends the program through bench::require, so the slow figure never times
        // an error path.
        bench::require(st.ok, QStringLiteral("the row-by-row upload: ") + st.error.message);
    }
}
}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The benchmark works in its own database named after it, and the returned configuration
    // serves the login connection opened later.
    const app::ClientConfiguration config = testdb::freshDatabase(QStringLiteral("scoring_bench"));
    bench::ScoreWorkload w;
    {
        // The root connection exists only inside this block, so it goes out of scope before the
        // login connection opens. The printed fill time covers both fixtures.
        db::ConnectionPtr root = testdb::rootConnection(config.databaseName);
        QElapsedTimer fill;
        fill.start();
        const bench::RegionalData regional = bench::fillRegionalFixture(root.get());
        w = bench::fillScoreFixture(root.get(), regional);
        std::printf("workload: regional (%d forms, %d entries) and score part (%d forms, %d entries, %d score records,"
                    " %d judges) (%.1f s)\n",
                    static_cast<int>(regional.forms.size()), static_cast<int>(regional.entries.size()), w.forms,
                    w.entries, w.records, w.judges, fill.elapsed() / 1000.0);
    }
    testdb::openLoginConnection(config);
    // The page below sees the host account with the Unit role at the host unit, the same account
    // the upload job is built for.
    testdb::setLoggedIn(w.hostAccount, db::UserRole::Unit, w.hostUnit, w.hostUnit);

    // Item choice to the filled grid.
    scoring::ScoreEntryPage page;
    page.resize(1026, 666);
    page.load();
    // The category is chosen once. Each pass then moves to another item and back, so the timed
    // step is always a real change to the grid item and never a reselection of the current one.
    select(page, "模型类别_成绩录入_超级列表框2", w.gridCategory);
    std::vector<double> choice;
    for (int i = 0; i <= kRuns; ++i) {
        select(page, "模型项目_成绩录入_超级列表框2", w.otherItem);
        QElapsedTimer t;
        t.start();
        select(page, "模型项目_成绩录入_超级列表框2", w.gridItem);
        const double ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
        // The first pass is a warm-up and is dropped, which leaves kRuns timings.
        if (i > 0)
            choice.push_back(ms);
    }
    // The grid counts one row beyond its entries, and the message subtracts it, so 501 means the
    // 500 entries. The grid must also have ten score columns, or the timing did not fill the grid
    // being measured.
    if (page.grid()->gridRows() != 501 || page.grid()->scoreCount() != 10) {
        std::fprintf(stderr, "the grid holds %d rows\n", page.grid()->gridRows() - 1);
        return 1;
    }
    bench::report(QStringLiteral("item choice to the filled 500-row grid, half scored"), choice, 200);

    // Upload of 500 rows: one transaction beside one autocommitted insert per row.
    db::ConnectionPtr worker = app::openDatabaseConnection();
    // The upload gets its own connection, and the job is built once, so every pass inserts the
    // same 500 rows.
    const scoring::UploadJob job = uploadJob(worker.get(), w);
    // This removes every score row of the category and item, so each upload starts with no rows
    // and neither path meets the rows of the other.
    auto clear = [&] {
        worker->exec(QStringLiteral("delete from zvk_cjb where lbdm=? and mxxm=?"), {w.gridCategory, w.uploadItem});
    };
    std::vector<double> fast, slow;
    // Both paths run in the same pass, one after the other and each after a clear, so they face
    // the same table state.
    for (int i = 0; i <= kRuns; ++i) {
        clear();
        QElapsedTimer t;
        t.start();
        const scoring::UploadOutcome outcome = scoring::uploadScores(worker.get(), job);
        const double ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
        // The transactional upload must commit and store exactly 500 rows. Otherwise the program
        // stops with code 1, because its time would not be the work.
        if (!outcome.committed || outcome.stored != 500) {
            std::fprintf(stderr, "upload stored %d\n", outcome.stored);
            return 1;
        }
        clear();
        t.restart();
        uploadRowByRow(worker.get(), job);
        const double rowByRow = static_cast<double>(t.nsecsElapsed()) / 1e6;
        if (i > 0) {
            fast.push_back(ms);
            slow.push_back(rowByRow);
        }
    }
    const double fastMs = bench::report(QStringLiteral("upload of 500 rows in one transaction"), fast, 1000);
    const double slowMs = bench::report(QStringLiteral("upload of 500 rows, one autocommitted insert each"), slow);
    // The ratio is the row-by-row time over the transactional time, and the label asks for at
    // least 10.
    bench::reportRatio(QStringLiteral("upload: row by row / one transaction (at least 10)"), slowMs, fastMs);

    // The progress window over 300 forms and 15,000 records.
    testdb::setLoggedIn(QStringLiteral("root1"), db::UserRole::Super, QString(), QString());
    // The progress window is measured as root1 with the Super role and no units. rows keeps the
    // grid row count, less one, from the last run.
    int rows = 0;
    bench::report(QStringLiteral("progress window, 300 forms and 15,000 records"),
                  bench::timeRuns(kRuns,
                                  [&] {
                                      // Building the window is the whole timed step, so its
                                      // construction must load the grid.
                                      scoring::ScoreEntryProgressWindow window(
                                          w.progressCategory, QStringLiteral("科技体育联赛"), QString());
                                      rows = window.grid()->gridRows() - 1;
                                  }),
                  100);
    // The window must list all 300 forms of the progress category, or the timing measured a
    // smaller list.
    if (rows != 300) {
        std::fprintf(stderr, "the progress window lists %d forms\n", rows);
        return 1;
    }
    return 0;
}
