// A sample export and import as the pages will run them: the entries of a
// unit exported on a worker job with its own connection, and an entry form
// imported into the entries table.
#include "app/Session.h"
#include "app/WorkerJob.h"
#include "db/Codes.h"
#include "exchange/BiffWriter.h"
#include "exchange/ExternalDb.h"
#include "exchange/SheetExport.h"
#include "support/TestDatabase.h"
#include "IndependentReader.h"
#include "XlsFixtures.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace exchange;

namespace {

// The entries of one unit in one category, in item order, into the entries
// template (what the registration page's export worker does).
void exportEntries(app::WorkerContext& ctx, const QString& path, const QString& unit, const QString& category)
{
    // The export is opened, filled row by row with appendRow and closed with finish. Every path
    // through this function sends at most one message, so runExport sees a single text on success
    // or on a reported failure.
    SheetExport out(path, TemplateId::EntriesExport, templateTitles(TemplateId::EntriesExport));
    if (!out.open()) {
        // A file that cannot be written is an export failure.
        ctx.message(texts::withDetail(texts::kRowFailed, out.errorText()));
        return;
    }
    // The inner joins keep only entries that have a registration row for the same unit and
    // category and an item row for the same category and item. In entriesExportOnAWorker this
    // drops the entry with item 199. Ordering is by item code only, so two entries with the same
    // item may come out in either order.
    db::ResultSet r = db::runQuery(
        ctx.database(),
        QStringLiteral("select sfzh, xsxm, xb, zvk_bmxxb.xx, zvk_xsbm.zb, zvk_xsbm.fdy, zvk_bmxxb.dddw, "
                       "zvk_xsbm.lbdm, zvk_xsbm.mxxm, zvk_mxxm.xmmc, zvk_xsbm.xmpl, zvk_xsbm.tzbz "
                       "from zvk_xsbm join zvk_bmxxb on zvk_bmxxb.yhm=zvk_xsbm.yhm and zvk_bmxxb.mxlb=zvk_xsbm.lbdm "
                       "join zvk_mxxm on zvk_mxxm.lbdm=zvk_xsbm.lbdm and zvk_mxxm.mxxm=zvk_xsbm.mxxm "
                       "where zvk_xsbm.yhm=? and zvk_xsbm.lbdm=? order by zvk_xsbm.mxxm"),
        {unit, category});
    // An unusable result still finishes the file, leaving the titles only, and sends no message at
    // all. runExport would then return an empty list.
    if (!r.isValid()) {
        out.finish();  // the blank template, no message
        return;
    }
    // i is the 序号 written in column 0; it advances together with the result row, so it runs 1, 2,
    // 3… in the order of the query.
    for (int i = 1; !r.atEnd(); ++i, r.nextRow()) {
        // zb is passed through groupNameOrNumber rather than written raw; entriesExportOnAWorker
        // expects group 2 to read back as 初中.
        const QVariantList row{i, r.readText(QStringLiteral("sfzh")), r.readText(QStringLiteral("xsxm")),
                               r.readText(QStringLiteral("xb")), r.readText(QStringLiteral("xx")),
                               db::groupNameOrNumber(static_cast<int>(r.readInt(QStringLiteral("zb")))),
                               r.readText(QStringLiteral("fdy")), r.readText(QStringLiteral("dddw")),
                               r.readText(QStringLiteral("lbdm")), r.readText(QStringLiteral("mxxm")),
                               r.readText(QStringLiteral("xmmc")), r.readText(QStringLiteral("xmpl")),
                               r.readText(QStringLiteral("tzbz"))};
        // After a failed row the file is still finished, its result ignored, and the message
        // carries no detail text.
        if (!out.appendRow(row)) {
            out.finish();
            ctx.message(texts::kRowFailed);
            return;
        }
    }
    // finish can fail even when every row was accepted; its error text is attached to the failure
    // heading.
    if (!out.finish()) {
        ctx.message(texts::withDetail(texts::kRowFailed, out.errorText()));
        return;
    }
    // Reached only when open, every appendRow and finish all succeeded.
    ctx.message(texts::kExportDone);
}

// The entry import: one entry per sheet row for the unit and category, each
// with the next running number.
QString importEntries(db::Connection* conn, const QString& path, const QString& unit, const QString& category, int group)
{
    // Sheet titles that records are read by. A title missing from the sheet's first row makes
    // queryExternal fail; damagedImportsInsertNothing shows this for 身份证号.
    const QStringList read{QStringLiteral("参赛编号"), QStringLiteral("姓名"), QStringLiteral("性别"),
                           QStringLiteral("身份证号"), QStringLiteral("辅导教师"), QStringLiteral("项目"),
                           QStringLiteral("频率"), QStringLiteral("同组备注")};
    // Filled by openExternalDb when it returns null. errorDetail turns it into the text after the
    // open-failure heading, which covers truncated files and non-xls files.
    ExchangeError error = ExchangeError::None;
    ExternalDbPtr sheet = openExternalDb(path, &error);
    if (!sheet)
        return texts::withDetail(texts::kOpenFailed, errorDetail(error));
    // On failure the reason is read from the sheet before the sheet is closed.
    ExternalRecordsPtr records = queryExternal(sheet.get(), selectStatement(), read);
    if (!records) {
        const QString why = sheet->lastErrorText();
        closeExternalDb(sheet);
        return texts::withDetail(texts::kQueryFailed, why);
    }
    // Highest running number for this unit and category. number is raised before each insert, so
    // with a stored maximum of 12 the three imported rows get 13, 14 and 15.
    qint64 number = db::runQuery(conn, QStringLiteral("select max(user3) m from zvk_xsbm where yhm=? and lbdm=?"),
                                 {unit, category}).readInt(QStringLiteral("m"));
    bool failed = false;
    // One insert per sheet record. The loop stops at the first failed insert, and rows inserted
    // before it are not removed here.
    for (firstRecord(records.get()); !isEndOfRecords(records.get()); nextRecord(records.get())) {
        ++number;
        // Reads the current record's column by its sheet title. Note the pairing in the insert:
        // 参赛编号 goes to sfzh and 身份证号 to hyh.
        auto field = [&](const char* title) { return readExternalField(records.get(), QString::fromUtf8(title)); };
        const db::SqlStatus st = db::runSql(
            conn,
            QStringLiteral("insert into zvk_xsbm (yhm, xsxm, xb, sfzh, hyh, zb, lbdm, mxxm, xmpl, tzbz, fdy, user3) "
                           "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {unit, field("姓名"), field("性别"), field("参赛编号"), field("身份证号"), group, category, field("项目"),
             field("频率"), field("同组备注"), field("辅导教师"), number});
        // A failed insert ends the loop; the sheet is still closed below before 导入失败 is returned.
        if (!st.ok) {
            failed = true;
            break;
        }
    }
    // Closed on both outcomes, after the last record has been read.
    closeExternalDb(sheet);
    return failed ? QStringLiteral("导入失败") : QStringLiteral("导入成功");
}

}  // namespace

// config_ comes from the fresh database in initTestCase. dir_ lives as long as the test object, so
// files written by one test stay in place for the later ones.
class SampleExchangeTest : public QObject {
    Q_OBJECT
    app::ClientConfiguration config_;
    QTemporaryDir dir_;

    // Every statement in these tests runs on the login connection opened in initTestCase.
    db::Connection* conn() { return app::loginConnection(); }
    // QVERIFY2 returns from exec only. The calling test keeps running after a failed statement,
    // though it is already marked failed.
    void exec(const QString& sql, const QVariantList& values = {})
    {
        const db::SqlStatus st = db::runSql(conn(), sql, values);
        QVERIFY2(st.ok, qPrintable(st.error.message));
    }
    // Runs the export for unit1 and category C1 on a worker job and collects each reported
    // message. If finished is not seen within 30 s, a marker text is appended so the caller's
    // comparison fails visibly.
    QStringList runExport(const QString& path)
    {
        QStringList messages;
        // path is captured by value because the lambda runs on the worker job, not on this stack
        // frame.
        app::WorkerJob* job = app::WorkerJob::start([path](app::WorkerContext& ctx) {
            exportEntries(ctx, path, QStringLiteral("unit1"), QStringLiteral("C1"));
        });
        connect(job, &app::WorkerJob::messageReported, this, [&messages](const QString& t) { messages << t; });
        // QSignalSpy::wait runs an event loop while it waits, which is when the job's messages can
        // reach the lambda above.
        QSignalSpy finished(job, &app::WorkerJob::finished);
        if (!finished.wait(30000))
            messages << QStringLiteral("(job did not finish)");
        return messages;
    }

private slots:
    // Order matters: the database is created first, session state is reset, and only then is the
    // login connection opened with its configuration.
    void initTestCase()
    {
        config_ = testdb::freshDatabase();
        app::resetSessionState();
        testdb::openLoginConnection(config_);
    }

    // Before each test the tables are emptied, and three C1 items plus unit1's registration row
    // (school, group 2, site) are inserted; the exports and imports below rely on these.
    void init()
    {
        testdb::resetTables(config_);
        exec(QStringLiteral("insert into zvk_mxxm (lbdm, mxxm, xmmc) values ('C1','101','四驱车竞速'),('C1','102','遥控车'),('C1','103','航模')"));
        exec(QStringLiteral("insert into zvk_bmxxb (yhm, mxlb, xx, zb, dddw) values ('unit1','C1','第一中学',2,'科技馆')"));
    }

    // Waits for any worker still running, so no job outlives the test object.
    void cleanupTestCase()
    {
        QVERIFY(app::waitForAllWorkerJobs(30000));
    }

    // unit1 has five C1 entries. Item 199 has no item row and unit2 is filtered out by unit, so
    // four records are expected.
    void entriesExportOnAWorker()
    {
        const QString insert = QStringLiteral(
            "insert into zvk_xsbm (yhm, lbdm, sfzh, xsxm, xb, zb, mxxm, fdy, xmpl, tzbz, user3) values (?,?,?,?,?,?,?,?,?,?,?)");
        // An athlete in three items, another in one; an entry whose item is gone.
        exec(insert, {"unit1", "C1", "0012345678", "张三", "男", 2, "103", "王老师", "O'Brien 的备注", "A", 1});
        exec(insert, {"unit1", "C1", "0012345678", "张三", "男", 2, "101", "王老师", "", "A", 1});
        exec(insert, {"unit1", "C1", "0012345678", "张三", "男", 2, "102", "王老师", "", "", 1});
        exec(insert, {"unit1", "C1", "2026010002", "李四", "女", 2, "101", "王老师", "", "", 2});
        exec(insert, {"unit1", "C1", "2026010003", "王五", "男", 2, "199", "王老师", "", "", 3});
        exec(insert, {"unit2", "C1", "9", "他校", "男", 2, "101", "", "", "", 1});

        // A file name in Chinese characters also checks that non-Latin paths are handled.
        const QString path = dir_.filePath(QStringLiteral("报名导出.xls"));
        QCOMPARE(runExport(path), QStringList{QStringLiteral("恭喜您，导出成功！")});

        ExternalDbPtr db = openExternalDb(path);
        QVERIFY(db);
        ExternalRecordsPtr r = queryExternal(db.get(), selectStatement(), templateTitles(TemplateId::EntriesExport));
        QVERIFY(r);
        QCOMPARE(r->recordCount(), 4);
        QStringList items, numbers;
        for (firstRecord(r.get()); !isEndOfRecords(r.get()); nextRecord(r.get())) {
            numbers << readExternalField(r.get(), QStringLiteral("序号"));
            items << readExternalField(r.get(), QStringLiteral("项目"));
            QCOMPARE(readExternalField(r.get(), QStringLiteral("学校")), QStringLiteral("第一中学"));
            QCOMPARE(readExternalField(r.get(), QStringLiteral("组别")), QStringLiteral("初中"));
            QCOMPARE(readExternalField(r.get(), QStringLiteral("定点单位")), QStringLiteral("科技馆"));
            QCOMPARE(readExternalField(r.get(), QStringLiteral("模型类别")), QStringLiteral("C1"));
        }
        // 序号 follows output order, so it reads 1 to 4 whatever the item order.
        QCOMPARE(numbers, (QStringList{"1", "2", "3", "4"}));
        // The two item-101 rows come first, but their relative order is not checked.
        QCOMPARE(items.mid(0, 2), (QStringList{"101", "101"}));
        QCOMPARE(items.mid(2), (QStringList{"102", "103"}));
        // Rewinds and scans to the item-103 row to check that a note containing an apostrophe
        // survived unchanged and that the item name came from the joined item table.
        firstRecord(r.get());
        while (readExternalField(r.get(), QStringLiteral("项目")) != QStringLiteral("103"))
            nextRecord(r.get());
        QCOMPARE(readExternalField(r.get(), QStringLiteral("备注")), QStringLiteral("O'Brien 的备注"));
        QCOMPARE(readExternalField(r.get(), QStringLiteral("项目名称")), QStringLiteral("航模"));

        // gnumeric sees the entry number as text with its leading zeros, 序号 as a number.
        const std::optional<independent::Book> book = independent::read(path);
        // The independent reader checks cell types: column 0 is a number, while column 1 is text,
        // which keeps 0012345678's leading zeros for all three of that athlete's rows.
        QVERIFY(book);
        for (int row = 1; row <= 4; ++row) {
            QVERIFY(book->sheets[0].cell(row, 0)->isNumber());
            QVERIFY(book->sheets[0].cell(row, 1)->isString());
        }
        QStringList entryNumbers;
        for (int row = 1; row <= 4; ++row)
            entryNumbers << book->sheets[0].cell(row, 1)->text;
        QCOMPARE(entryNumbers.count(QStringLiteral("0012345678")), 3);
    }

    // With no entries the query is valid but empty, so the file holds only titles and the success
    // message is still sent.
    void exportOfAUnitWithoutEntries()
    {
        const QString path = dir_.filePath(QStringLiteral("无报名.xls"));
        QCOMPARE(runExport(path), QStringList{QStringLiteral("恭喜您，导出成功！")});
        ExternalDbPtr db = openExternalDb(path);
        QVERIFY(db);
        QCOMPARE(queryExternal(db.get(), selectStatement())->recordCount(), 0);
    }

    // The target folder does not exist. Exactly one message is expected: the failure heading, a
    // newline, and then the detail.
    void exportIntoAMissingFolder()
    {
        const QString path = dir_.filePath(QStringLiteral("no/such/folder.xls"));
        const QStringList messages = runExport(path);
        QCOMPARE(messages.size(), 1);
        QVERIFY(messages.first().startsWith(QStringLiteral("导出数据失败！\n")));
    }

    void entryFormImport()
    {
        // Highest running number so far: 12.
        exec(QStringLiteral("insert into zvk_xsbm (yhm, lbdm, sfzh, mxxm, user3) values ('unit1','C1','old','101',12)"));

        // The form as downloaded, its red example deleted and three rows
        // typed in: the entry number once as text, twice as a number.
        Workbook filled = buildTemplate(TemplateId::EntryImport);
        // Keeps only the title row, dropping the template's example row, so the typed rows start
        // at row 1.
        Sheet& s = filled.sheets.front();
        s.rows.resize(1);
        struct Typed {
            QVariant number;
            const char* item;
            const char* rate;
            const char* team;
        };
        // The entry number is typed twice as a number and once as text; all three must import as
        // the same text 2026010009, with no decimal part.
        const Typed typed[] = {{2026010009.0, "101", "", "A"}, {2026010009.0, "102", "高", ""},
                               {QStringLiteral("2026010009"), "103", "", ""}};
        for (int i = 0; i < 3; ++i) {
            const int row = i + 1;
            // The cell kind follows the QVariant type, so the sheet holds a real number cell in
            // the first two rows.
            if (typed[i].number.typeId() == QMetaType::Double)
                s.setNumber(row, 1, typed[i].number.toDouble());
            else
                s.setText(row, 1, typed[i].number.toString());
            s.setText(row, 2, QStringLiteral("赵六"));
            s.setText(row, 3, QStringLiteral("男"));
            s.setText(row, 4, QStringLiteral("123456201001011234"));
            s.setText(row, 5, QStringLiteral("钱老师"));
            s.setText(row, 6, QString::fromUtf8(typed[i].item));
            s.setText(row, 7, QString::fromUtf8(typed[i].rate));
            s.setText(row, 8, QString::fromUtf8(typed[i].team));
        }
        const QString clean = dir_.filePath(QStringLiteral("导入.xls"));
        {
            QFile f(clean);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(buildXlsFile(filled));
        }
        // Group 2 is passed in and stored as zb for every imported row.
        QCOMPARE(importEntries(conn(), clean, QStringLiteral("unit1"), QStringLiteral("C1"), 2), QStringLiteral("导入成功"));

        db::ResultSet r = db::runQuery(conn(), QStringLiteral("select sfzh, hyh, mxxm, xmpl, tzbz, fdy, zb, user3 from zvk_xsbm "
                                                               "where yhm='unit1' and user3>12 order by user3"));
        QCOMPARE(r.rowCount(), 3);
        const QStringList items{"101", "102", "103"};
        for (int i = 0; i < 3; ++i, r.nextRow()) {
            QCOMPARE(r.readText(QStringLiteral("sfzh")), QStringLiteral("2026010009"));
            QCOMPARE(r.readText(QStringLiteral("hyh")), QStringLiteral("123456201001011234"));
            QCOMPARE(r.readText(QStringLiteral("mxxm")), items[i]);
            QCOMPARE(r.readText(QStringLiteral("fdy")), QStringLiteral("钱老师"));
            QCOMPARE(r.readInt(QStringLiteral("zb")), qint64(2));
            QCOMPARE(r.readInt(QStringLiteral("user3")), qint64(13 + i));
        }
        // Row 0 is item 101, which carries team A; row 1 is item 102, which carries rate 高.
        r.seekRow(0);
        QCOMPARE(r.readText(QStringLiteral("tzbz")), QStringLiteral("A"));
        r.seekRow(1);
        QCOMPARE(r.readText(QStringLiteral("xmpl")), QStringLiteral("高"));
    }

    void entryFormWithFormulaColumns()
    {
        // A school numbers its rows with =ROW()-1 and builds the entry numbers
        // with a formula; the file is saved by another spreadsheet program.
        const QStringList titles = templateTitles(TemplateId::EntryImport);
        std::vector<fixtures::XmlCell> cells;
        for (int c = 0; c < titles.size(); ++c)
            cells.push_back({0, c, titles[c]});
        const char* items[] = {"101", "102", "103"};
        for (int r = 1; r <= 3; ++r) {
            cells.push_back({r, 0, QStringLiteral("=ROW()-1")});
            // Sheet row r is spreadsheet row r+1 because the titles take row 1. For r = 1, A2
            // holds =ROW()-1 = 1, and TEXT pads it to 01, giving 2026010001.
            cells.push_back({r, 1, QStringLiteral("=\"20260100\"&TEXT(A%1,\"00\")").arg(r + 1)});
            cells.push_back({r, 2, QStringLiteral("选手%1").arg(r)});
            cells.push_back({r, 3, QStringLiteral("女")});
            cells.push_back({r, 4, QStringLiteral("12345620100101%1").arg(1000 + r), true});
            cells.push_back({r, 5, QStringLiteral("=\"孙老师\"")});
            cells.push_back({r, 6, QString::fromLatin1(items[r - 1])});
        }
        const std::optional<QByteArray> xls = fixtures::gnumericWorkbook(
            {QStringLiteral("Sheet1")}, {fixtures::gnumericSheet(QStringLiteral("Sheet1"), cells, false)});
        // The workbook can be absent, which fails the test here rather than later.
        QVERIFY(xls);
        const QString path = dir_.filePath(QStringLiteral("公式.xls"));
        QVERIFY(biff::writeFile(path, *xls));

        ExternalDbPtr sheet = openExternalDb(path);
        QVERIFY(sheet);
        ExternalRecordsPtr records = queryExternal(sheet.get(), selectStatement(), titles);
        QVERIFY(records);
        QStringList numbers;
        for (firstRecord(records.get()); !isEndOfRecords(records.get()); nextRecord(records.get()))
            numbers << readExternalField(records.get(), QStringLiteral("序号"));
        // 序号 reads back as the computed values 1 to 3, not as formula text.
        QCOMPARE(numbers, (QStringList{"1", "2", "3"}));
        closeExternalDb(sheet);

        // init emptied the entries table, so ordering by user3 gives the three imported rows in
        // sheet order.
        QCOMPARE(importEntries(conn(), path, QStringLiteral("unit1"), QStringLiteral("C1"), 2), QStringLiteral("导入成功"));
        db::ResultSet r = db::runQuery(conn(), QStringLiteral("select sfzh, xsxm, fdy, mxxm from zvk_xsbm "
                                                               "where yhm='unit1' order by user3"));
        QCOMPARE(r.rowCount(), 3);
        for (int i = 1; i <= 3; ++i, r.nextRow()) {
            QCOMPARE(r.readText(QStringLiteral("sfzh")), QStringLiteral("202601000%1").arg(i));
            QCOMPARE(r.readText(QStringLiteral("xsxm")), QStringLiteral("选手%1").arg(i));
            QCOMPARE(r.readText(QStringLiteral("fdy")), QStringLiteral("孙老师"));
            QCOMPARE(r.readText(QStringLiteral("mxxm")), QString::fromLatin1(items[i - 1]));
        }
    }

    // Three damaged inputs. Each must fail with its own message, and the row count compared at the
    // end shows that none inserted anything.
    void damagedImportsInsertNothing()
    {
        auto count = [this] {
            return db::runQuery(conn(), QStringLiteral("select count(*) from zvk_xsbm")).readInt(QStringLiteral("count(*)"));
        };
        const qint64 before = count();

        // A truncated workbook.
        const QString exported = dir_.filePath(QStringLiteral("whole.xls"));
        // A finished export gives a whole workbook; dropping its last 700 bytes gives the
        // truncated file.
        SheetExport out(exported, TemplateId::EntryImport, templateTitles(TemplateId::EntryImport));
        QVERIFY(out.open());
        QVERIFY(out.finish());
        QFile whole(exported);
        QVERIFY(whole.open(QIODevice::ReadOnly));
        const QByteArray bytes = whole.readAll();
        const QString cut = dir_.filePath(QStringLiteral("cut.xls"));
        {
            QFile f(cut);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes.left(bytes.size() - 700));
        }
        const QString damaged = importEntries(conn(), cut, QStringLiteral("unit1"), QStringLiteral("C1"), 2);
        // The truncated file fails at opening, so the open-failure heading is followed by the text
        // for ExchangeError::Damaged.
        QCOMPARE(damaged, texts::withDetail(QStringLiteral("数据库连接失败！"), errorDetail(ExchangeError::Damaged)));
        QVERIFY(damaged.contains(QStringLiteral("已损坏")));

        // A text file renamed .xls.
        const QString text = dir_.filePath(QStringLiteral("text.xls"));
        {
            QFile f(text);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("参赛编号,姓名\n1001,张三\n");
        }
        // A text file gets the same heading but a different detail.
        QCOMPARE(importEntries(conn(), text, QStringLiteral("unit1"), QStringLiteral("C1"), 2),
                 QStringLiteral("数据库连接失败！\n该文件不是Excel 97-2003工作簿(*.xls)。"));

        // An export of entries picked by mistake: it has no 身份证号 column.
        const QString entries = dir_.filePath(QStringLiteral("entries.xls"));
        // This file opens as a workbook, but its titles lack 身份证号, so the failure comes from the
        // query step.
        SheetExport wrong(entries, TemplateId::EntriesExport, {QStringLiteral("序号"), QStringLiteral("参赛编号")});
        QVERIFY(wrong.open());
        QVERIFY(wrong.appendRow({1, QStringLiteral("1001")}));
        QVERIFY(wrong.finish());
        QCOMPARE(importEntries(conn(), entries, QStringLiteral("unit1"), QStringLiteral("C1"), 2),
                 QStringLiteral("查询失败!\n工作表第一行缺少标题“身份证号”。"));

        // The count must be unchanged after all three failed imports.
        QCOMPARE(count(), before);
    }
};

// QTEST_GUILESS_MAIN runs the tests without a GUI application, since only the core event loop and
// worker jobs are needed.
QTEST_GUILESS_MAIN(SampleExchangeTest)
#include "sample_exchange_test.moc"
