// Registration on the regional workload: opening the page of a unit with 200
// athletes and paging through them, saving an athlete, importing 5,000
// entries and exporting 15,000.
#include "support/AthleteInput.h"
#include "support/Failure.h"
#include "support/RegionalFixture.h"
#include "support/TestDatabase.h"
#include "support/Timing.h"

#include "app/Session.h"
#include "app/WorkerJob.h"
#include "db/Codes.h"
#include "exchange/BiffWriter.h"
#include "exchange/ExternalDb.h"
#include "registration/AthleteSave.h"
#include "registration/EntriesExport.h"
#include "registration/EntryFormStore.h"
#include "registration/EntryImport.h"
#include "members/MemberEnrolment.h"
#include "registration/RegistrationPage.h"
#include "ui/CellGrid.h"
#include "ui/Dialogs.h"
#include "ui/ReportList.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cstdio>

using namespace registration;
using members::enrolEntrantsAsMembers;

namespace {

// System settings are loaded before the login is set; measureSave reads maxEntrantsPerCategory
// from them.
void logIn(const app::ClientConfiguration& config, const QString& account)
{
    testdb::openLoginConnection(config);
    app::loadSystemSettings(app::loginConnection());
    testdb::setLoggedIn(account, db::UserRole::Unit);
}

// Returns the first row whose column 0 equals the code, or -1 when no row does.
int categoryRow(ui::ReportList* list, const QString& code)
{
    for (int r = 0; r < list->rowCount(); ++r)
        if (list->text(r, 0) == code)
            return r;
    return -1;
}

// Times switching the category list from another row to the large form's category fifteen times.
// Then, in three rounds, it reopens that category and times nine clicks on the next-page button.
void measurePage(const bench::RegionalData& data)
{
    RegistrationPage page;
    page.load();
    auto* list = page.findChild<ui::ReportList*>(QStringLiteral("模型类别_超级列表框2"));
    auto* grid = page.findChild<ui::CellGrid*>(QStringLiteral("高级表格1"));
    auto* next = page.findChild<QPushButton*>(QStringLiteral("下页_按钮17"));
    auto* pageBox = page.findChild<QLineEdit*>(QStringLiteral("页数_编辑框23"));
    const int large = categoryRow(list, data.largeFormCategory);
    // The row to switch from is 1 when the large category is row 0, and 0 otherwise.
    const int other = large == 0 ? 1 : 0;
    std::vector<double> opens;
    for (int i = 0; i < 15; ++i) {
        // Selecting the other row first, untimed, makes each timed selection a real change that
        // reloads the page.
        list->selectRow(other);
        QElapsedTimer t;
        t.start();
        list->selectRow(large);
        opens.push_back(t.nsecsElapsed() / 1e6);
    }
    bench::report(QStringLiteral("open the page of a unit with 200 athletes (its category chosen)"), opens, 100);
    std::vector<double> pages;
    for (int round = 0; round < 3; ++round) {
        // Reopening the category before each round starts the paging from the first page again.
        list->selectRow(other);
        list->selectRow(large);
        // p runs from page 2 to page 10: nine clicks after the first page.
        for (int p = 2; p <= 10; ++p) {
            QElapsedTimer t;
            t.start();
            next->click();
            pages.push_back(t.nsecsElapsed() / 1e6);
        }
    }
    bench::report(QStringLiteral("next page (20 athletes with their items)"), pages, 100);
    // The values printed are those after the last click; gridRows minus the header row gives the
    // athletes shown.
    std::printf("  shown last: page %s, %d rows\n", qPrintable(pageBox->text()), grid->gridRows() - 1);
}

// Saves generated athlete n into the large form. Any status other than Saved fails with the
// result's message and error text.
void save(const bench::RegionalData& data, int n)
{
    const AthleteSaveResult r = saveAthlete(app::loginConnection(), bench::newAthleteInput(data, n));
    bench::require(r.status == SaveStatus::Saved,
                   QStringLiteral("save an athlete: ") + r.message + QLatin1Char(' ') + r.error.message);
}

void recount(const bench::RegionalData& data)
{
    // A result with no value fails the benchmark.
    bench::require(
        recountEntryFormTotals(app::loginConnection(), data.largeFormAccount, data.largeFormCategory).has_value(),
        QStringLiteral("recount the form's totals"));
}

void enrol(const bench::RegionalData& data)
{
    const members::EnrolmentResult e =
        enrolEntrantsAsMembers(app::loginConnection(), data.largeFormAccount, data.largeFormCategory);
    // Enrolment passes only when both membersOk and accountsOk are set.
    bench::require(e.membersOk && e.accountsOk, QStringLiteral("enrol the entrants as members: ") + e.error.message);
}

// Times a plain save, a save followed by enrolment as the dialog does it, and then the recount and
// the enrolment each alone, all on the large form.
void measureSave(const bench::RegionalData& data)
{
    // Two runs of 30 saves and their warm-ups add 62 athletes to the form:
    // all of them must stay below the limit.
    const qint64 athletes =
        db::runQuery(app::loginConnection(), QStringLiteral("select count(distinct sfzh) n from zvk_xsbm where yhm=? and lbdm=?"),
                     {data.largeFormAccount, data.largeFormCategory})
            .readInt(QStringLiteral("n"));
    // The limit comes from the settings loaded at login.
    const int limit = app::systemSettings().maxEntrantsPerCategory;
    // athletes + 62 must stay below the limit. For example, 200 athletes and a limit of 300 pass,
    // since 262 < 300.
    bench::require(athletes + 62 < limit, QStringLiteral("the form holds %1 athletes and the limit is %2: no room for 62 more")
                                              .arg(athletes)
                                              .arg(limit));
    // n keeps counting across both save benchmarks, so no two saves pass the same n to
    // newAthleteInput.
    int n = 0;
    bench::report(QStringLiteral("save an athlete (checks, writes and totals in one transaction)"),
                  bench::timeRuns(30, [&] { save(data, ++n); }), 50);
    bench::report(QStringLiteral("save an athlete as the dialog does (with enrolment)"),
                  bench::timeRuns(30, [&] {
                      save(data, ++n);
                      enrol(data);
                  }),
                  50);
    bench::report(QStringLiteral("  of which: the totals recount, alone"), bench::timeRuns(30, [&] { recount(data); }));
    bench::report(QStringLiteral("  of which: the enrolment (nothing new to enrol)"),
                  bench::timeRuns(30, [&] { enrol(data); }));
}

// Collects the category's items that the form's group may enter. It then gives athletes numbered
// from 0 two or three items in turn, fewer when fewer items are open, until count rows exist. With
// five open items, for example, athlete 0 fills rows 0–1 and athlete 1 fills rows 2–4.
std::vector<ImportRow> importRows(const bench::RegionalData& data, const QString& account, const QString& category,
                                  int count)
{
    // Items open to the form's group, two or three per athlete.
    const auto form = std::find_if(data.forms.begin(), data.forms.end(), [&](const bench::RegionalForm& f) {
        return f.account == account && f.category == category;
    });
    QStringList items;
    for (const bench::RegionalItem& item : data.items)
        if (item.category == category && db::groupSetOffers(item.groupSet, form->group))
            items << item.code;
    std::vector<ImportRow> rows;
    for (int athlete = 0; static_cast<int>(rows.size()) < count; ++athlete)
        for (int k = 0; k < std::min<int>(items.size(), 2 + athlete % 2) && static_cast<int>(rows.size()) < count; ++k) {
            ImportRow r;
            // sheetRow starts at 2 for the first row and grows by one per row.
            r.sheetRow = static_cast<int>(rows.size()) + 2;
            // Every row of one athlete shares its entry number, name, sex and id number; athlete 7
            // gets entry number 8000000007.
            r.entryNumber = QStringLiteral("8%1").arg(athlete, 9, 10, QLatin1Char('0'));
            r.name = QStringLiteral("导入选手%1").arg(athlete);
            r.sex = athlete % 2 ? QStringLiteral("男") : QStringLiteral("女");
            r.idNumber = QStringLiteral("3201022012%1").arg(athlete, 8, 10, QLatin1Char('0'));
            r.instructor = QStringLiteral("辅导老师");
            r.item = items.at(k);
            rows.push_back(r);
        }
    return rows;
}

// Five runs import the same 5,000 rows twice into the large form, once with importEntries'
// defaults and once with 1 as the last argument, clearing before each import. A workbook of the
// same rows is then written, and the time to read it back is measured.
void measureImport(const bench::RegionalData& data)
{
    // The large form takes the rows; they go again after every run.
    const QString account = data.largeFormAccount, category = data.largeFormCategory;
    const std::vector<ImportRow> rows = importRows(data, account, category, 5000);
    auto clear = [&] {
        db::runSql(app::loginConnection(),
                   QStringLiteral("delete from zvk_xsbm where yhm=? and lbdm=? and sfzh like '8%'"),
                   {account, category});
    };
    // Any status other than Imported fails the benchmark with the outcome's message.
    auto imported = [](const ImportOutcome& outcome) {
        bench::require(outcome.status == ImportStatus::Imported, QStringLiteral("import 5,000 entries: ") + outcome.message);
    };
    std::vector<double> fast, slow;
    for (int run = 0; run < 5; ++run) {
        clear();
        QElapsedTimer t;
        t.start();
        // Only the importEntries call is timed; the status check runs after the timer is read.
        const ImportOutcome one = importEntries(app::loginConnection(), account, category, rows);
        fast.push_back(t.nsecsElapsed() / 1e6);
        imported(one);
        clear();
        t.restart();
        const ImportOutcome perRow = importEntries(app::loginConnection(), account, category, rows, 1);
        slow.push_back(t.nsecsElapsed() / 1e6);
        imported(perRow);
    }
    // A final clear removes the rows left by the last import before the sheet part begins.
    clear();
    const double f = bench::report(QStringLiteral("import 5,000 entries (one transaction, 200 rows a statement)"), fast, 2000);
    const double s = bench::report(QStringLiteral("import 5,000 entries (one transaction, a statement per row)"), slow);
    bench::reportRatio(QStringLiteral("import: a statement per row / 200 rows a statement"), s, f);

    // Reading the sheet file the user picks.
    exchange::Workbook wb;
    // Three sheets are created, and only the first is filled.
    for (const char* name : {"Sheet1", "Sheet2", "Sheet3"}) {
        exchange::Sheet sheet;
        sheet.name = QString::fromLatin1(name);
        wb.sheets.push_back(sheet);
    }
    // Column 0 holds a row number under a title placed before importTitles, and the eight fields
    // follow in columns 1 to 8.
    const QStringList titles = QStringList{QStringLiteral("序号")} + importTitles();
    for (int c = 0; c < titles.size(); ++c)
        wb.sheets.front().setText(0, c, titles.at(c));
    for (size_t i = 0; i < rows.size(); ++i) {
        const ImportRow& r = rows[i];
        const int row = static_cast<int>(i) + 1;
        // The row number is written as a number, not as text.
        wb.sheets.front().setNumber(row, 0, row);
        const QStringList fields{r.entryNumber, r.name, r.sex, r.idNumber, r.instructor, r.item, r.remark, r.teammates};
        for (int c = 0; c < fields.size(); ++c)
            wb.sheets.front().setText(row, c + 1, fields.at(c));
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("import.xls"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(exchange::buildXlsFile(wb));
    file.close();
    size_t read = 0;
    bench::report(QStringLiteral("read a 5,000-row import sheet"),
                  bench::timeRuns(5, [&] { read = readImportSheet(path).rows.size(); }));
    std::printf("  rows read: %zu\n", read);
    // readImportSheet must return exactly as many rows as were written.
    bench::require(read == rows.size(), QStringLiteral("read the import sheet: %1 of %2 rows").arg(read).arg(rows.size()));
}

// Builds another fresh database holding one unit, one category and 15,000 entries over 7,500
// athletes, and logs in as that unit. It then times the export job end to end, the export's query
// alone, and readEntriesExportRows alone.
void measureExport(QWidget* page)
{
    // A unit with 15,000 entries in one category.
    bench::RegionalSize size;
    size.units = 1;
    size.categories = 1;
    size.hostUnits = 1;
    size.athletes = 7500;
    size.largeFormAthletes = 7500;
    size.entries = 15000;
    // This runs last in main, so moving the login to this database does not affect the earlier
    // measurements.
    const app::ClientConfiguration config = testdb::freshDatabase(QStringLiteral("registration_bench_export"));
    bench::RegionalData data;
    {
        db::ConnectionPtr root = testdb::rootConnection(config.databaseName);
        data = bench::fillRegionalFixture(root.get(), size);
    }
    logIn(config, data.largeFormAccount);
    const qint64 entries = db::runQuery(app::loginConnection(), QStringLiteral("select count(*) n from zvk_xsbm"))
                               .readInt(QStringLiteral("n"));
    QTemporaryDir dir;
    int run = 0;
    // The script records the messages the export shows, and the last one must contain the success
    // text checked below.
    ui::DialogScript script;
    bench::report(QStringLiteral("export 15,000 entries (worker: query and file)"),
                  bench::timeRuns(5, [&] {
                      // Clearing the script each run makes lastMessage come from this run's job.
                      script.clear();
                      // Each run writes a file of its own, e1.xls, e2.xls and so on, so no run
                      // overwrites an earlier one.
                      app::WorkerJob* job = startEntriesExport(page, nullptr, dir.filePath(QStringLiteral("e%1.xls").arg(++run)),
                                                          data.largeFormAccount, data.largeFormCategory);
                      QSignalSpy done(job, &app::WorkerJob::finished);
                      // A job that does not emit finished within 60,000 ms fails the benchmark.
                      bench::require(done.wait(60000), QStringLiteral("export 15,000 entries: not done within a minute"));
                      bench::require(script.lastMessage().contains(QStringLiteral("导出成功")),
                                     QStringLiteral("export 15,000 entries: ") + script.lastMessage());
                  }),
                  1000);
    std::printf("  entries exported: %lld, last message: %s\n", static_cast<long long>(entries),
                qPrintable(script.lastMessage()));
    db::DbError error;
    // The same joined select as the export's, run and checked only for validity.
    bench::report(QStringLiteral("  of which: the query alone"), bench::timeRuns(5, [&] {
                      const db::ResultSet r = db::runQuery(app::loginConnection(),
                                   QStringLiteral("select x.sfzh, x.xsxm, x.xb, b.xx, x.zb, x.fdy, b.dddw, x.lbdm, x.mxxm, "
                                                  "m.xmmc, x.xmpl, x.tzbz from zvk_xsbm x "
                                                  "join zvk_bmxxb b on b.yhm=x.yhm and b.mxlb=x.lbdm "
                                                  "join zvk_mxxm m on m.lbdm=x.lbdm and m.mxxm=x.mxxm "
                                                  "where x.yhm=? and x.lbdm=? order by x.mxxm, x.user3, x.sfzh"),
                                   {data.largeFormAccount, data.largeFormCategory});
                      bench::require(r.isValid(), QStringLiteral("the export's query: ") + r.error().message);
                  }));
    bench::report(QStringLiteral("  of which: reading the 15,000 rows"),
                  bench::timeRuns(5, [&] {
                      // error lives outside the lambda, so its message can go into the failure
                      // text.
                      bench::require(readEntriesExportRows(app::loginConnection(), data.largeFormAccount,
                                                           data.largeFormCategory, &error)
                                         .has_value(),
                                     QStringLiteral("read the export's rows: ") + error.message);
                  }));
}

}  // namespace

// Fills the main database in a block that closes the root connection, logs in as the large form's
// unit, and runs the measurements in order. measureExport comes last because it logs in to a
// database of its own.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const app::ClientConfiguration config = testdb::freshDatabase(QStringLiteral("registration_bench"));
    bench::RegionalData data;
    {
        db::ConnectionPtr root = testdb::rootConnection(config.databaseName);
        data = bench::fillRegionalFixture(root.get());
    }
    logIn(config, data.largeFormAccount);
    measurePage(data);
    measureSave(data);
    measureImport(data);
    // A plain widget serves as the page passed to startEntriesExport.
    QWidget page;
    measureExport(&page);
    return 0;
}
