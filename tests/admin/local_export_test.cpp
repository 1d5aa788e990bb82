// The export of the main tables to a local Access file: what is copied and
// how, read back with mdbtools; the messages; failures that must leave the
// previous file alone; the snapshot and concurrent exports; the button, its
// progress and its cancel on the permissions page.
#include "admin/DataCleanupGroup.h"
#include "admin/LocalExport.h"
#include "admin/PermissionsPage.h"
#include "app/Session.h"
#include "app/WorkerJob.h"
#include "exchange/LocalExportTables.h"
#include "support/FileBytes.h"
#include "support/MdbTools.h"
#include "support/StatementBreakingProxy.h"
#include "ui/Dialogs.h"
#include "AdminTestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <algorithm>
#include <atomic>

using admin::PermissionsPage;
using admin::localexport::Outcome;
using testdb::fileBytes;

namespace {

const QStringList kSourceTables = {"zvk_yhb", "zvk_mxlb", "zvk_mxxm", "zvk_bmxxb", "zvk_xsbm"};

// Runs one statement and marks the test failed with the server's message and the SQL when it does
// not succeed. QVERIFY2 returns only from this helper, so the calling test goes on running after a
// failed seed statement.
void exec(db::Connection* conn, const QString& sql, const QVariantList& params = {})
{
    const db::SqlStatus st = conn->exec(sql, params);
    QVERIFY2(st.ok, qPrintable(st.error.message + QStringLiteral(" in ") + sql));
}

// The files in dir besides the ones named.
QStringList otherFiles(const QString& dir, const QStringList& known)
{
    // Lists every file in the folder, hidden and system ones included, so that a leftover dot-file
    // from an export is caught too. Directories are not listed, so a folder a test creates on
    // purpose never counts.
    QStringList out = QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& k : known)
        out.removeAll(k);
    return out;
}

// Ten accounts besides "admin" (six units, two judges, two super users), two
// enabled categories with 15 items, 5 forms and 25 entries, and a disabled
// category with rows of its own that the export leaves out.
void fillRegion(db::Connection* conn)
{
    // Accounts user1 to user10. yhlx is "1" for i 1–6, "2" for i 7–8 and "3" for i 9–10. Odd i
    // store the year-100 login date, which shown() turns into NULL. User 2's remark holds a comma,
    // quotes and a newline, so the mdbtools read-back must keep them intact.
    for (int i = 1; i <= 10; ++i) {
        const QString role = i <= 6 ? QStringLiteral("1") : i <= 8 ? QStringLiteral("2") : QStringLiteral("3");
        exec(conn,
             QStringLiteral("insert into zvk_yhb (yhm, mm, yhlx, xm, xb, lxdh, gzdw, dwdz, dwdh, dzyj, qq, sfsh, sqrq, "
                            "dlrq, bz) values (?, ?, ?, ?, '男', '13900000000', ?, '学院路1号', '', 'a@b.cn', NULL, "
                            "'Y', ?, ?, ?)"),
             {QStringLiteral("user%1").arg(i), QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$secret%1").arg(i), role,
              i == 1 ? QStringLiteral("王喆") : QStringLiteral("张堃%1").arg(i), QStringLiteral("第%1中学").arg(i),
              QDateTime(QDate(2025, 3, i), QTime(8, i, 59)),
              i % 2 ? QVariant(QStringLiteral("0100-01-01 00:00:00")) : QVariant(QDateTime(QDate(2026, 1, i), QTime(23, 59, 59))),
              i == 2 ? QStringLiteral("备注,含\"引号\"\n和换行") : QString()});
    }
    // A2 is created earlier than A1 (its scrq is in 2025, A1's in 2026), so the export's order by
    // creation time puts A2 first, as checked in copiesTheFiveTables. N1 has sfqy 'N' and is the
    // category whose rows are left out.
    exec(conn, QStringLiteral("insert into zvk_mxlb (lbdm, lbmc, sfqy, qsrq, jsrq, zdxzxm, scrq) values "
                              "('A1', '航空模型', 'Y', '2026-03-01 00:00:00', '2026-04-30 00:00:00', 3, '2026-01-01 00:00:00'),"
                              "('A2', '车辆模型', 'Y', '2026-03-01 00:00:00', NULL, 2, '2025-12-01 00:00:00'),"
                              "('N1', '停用类别', 'N', NULL, NULL, 1, '2025-01-01 00:00:00')"));
    // Items 1–8 belong to A1, 9–15 to A2 and 16–17 to N1, so 15 are exported. Item 1 has a
    // 1000-character cjgs that must arrive whole.
    for (int i = 1; i <= 17; ++i) {
        const QString category = i <= 8 ? QStringLiteral("A1") : i <= 15 ? QStringLiteral("A2") : QStringLiteral("N1");
        exec(conn,
             QStringLiteral("insert into zvk_mxxm (lbdm, lbmc, mxxm, xmmc, xmpl, plqz, tzbz, xmdyzb, bz, cjs, lc, lrfs, "
                            "cjbt, cjgs, pmfs, pmfs1, jjbl1, jjbl2, jjbl3, sftt, hhtt, boytt, girltt, ljxzxm, user1, "
                            "user2) values (?, '类别', ?, ?, 'Y', 'N', 'N', 7, '', 3, 1, 1, '成绩1|成绩2', ?, 'cj11 desc', "
                            "1, 0.1, 0.2, 0.3, 'N', 0, 3, 3, 'Y', 'N', NULL)"),
             {category, QStringLiteral("X%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("项目%1").arg(i),
              i == 1 ? QString(1000, QChar(u'式')) : QStringLiteral("(cj1+cj2)/2")});
    }
    // Forms 1–3 belong to A1, 4–5 to A2 and 6 to N1, which gives 5 exported. Only form 1 has user5
    // set; the others store an empty text, which comes back as NULL.
    for (int i = 1; i <= 6; ++i) {
        const QString category = i <= 3 ? QStringLiteral("A1") : i <= 5 ? QStringLiteral("A2") : QStringLiteral("N1");
        exec(conn,
             QStringLiteral("insert into zvk_bmxxb (yhm, mxlb, xx, xxdz, yb, lxdh, zb, yjcsrs, csrs, ldxm, lddh, jlxm, "
                            "jldh, ldbzsrs, ldbzsts, ldgzsrs, ldgzsts, xsbzsrs, xsbzsts, xsgzsrs, xsgzsts, dddw, user1, "
                            "user2, user3, user4, user5, user6) values (?, ?, ?, '路1号', '310000', '0571', 1, 5, 5, "
                            "'领队', '138', '教练', '139', 1, 2, 0, 0, 3, 2, 0, 0, '体育馆', NULL, NULL, 0, NULL, ?, 5)"),
             {QStringLiteral("user%1").arg(i), category, QStringLiteral("第%1中学").arg(i),
              i == 1 ? QStringLiteral("Y") : QString()});
    }
    // Entries 1–15 belong to A1, 16–25 to A2 and 26–28 to N1, which gives 25. The account cycles
    // through 1 + i % 5, so i = 5 gives user1 and i = 4 gives user5. sfzh is i padded to three
    // digits, for example 7 gives "007", and user3 is i itself.
    for (int i = 1; i <= 28; ++i) {
        const QString category = i <= 15 ? QStringLiteral("A1") : i <= 25 ? QStringLiteral("A2") : QStringLiteral("N1");
        exec(conn,
             QStringLiteral("insert into zvk_xsbm (yhm, lbdm, sfzh, xsxm, xb, hyh, zb, mxxm, xmpl, tzbz, fdy, user1, "
                            "user2, user3, user4) values (?, ?, ?, ?, ?, '330100200001011234', 1, 'X01', 'Y', 'N', "
                            "'辅导员', NULL, NULL, ?, 0)"),
             {QStringLiteral("user%1").arg(1 + i % 5), category, QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')),
              QStringLiteral("选手%1").arg(i), i % 2 ? QStringLiteral("男") : QStringLiteral("女"), i});
    }
}

// A single-precision value, however many digits its reader printed.
QString asSingle(const QString& text)
{
    // Rounds through float and prints 9 significant digits. This lets the server's "0.1" and a
    // reader's longer float text both end as "0.100000001" and compare equal.
    return QString::number(static_cast<double>(static_cast<float>(text.toDouble())), 'g', 9);
}

// A source value as mdbtools shows it once exported: NULL and a zero-length
// text both as NULL, an empty date (year 100) as NULL, dates to the second.
QString shown(const db::ResultSet& r, const exchange::jet::ColumnDef& column)
{
    // A target column the source row lacks, and a NULL, both read as "<NULL>".
    if (!r.hasColumn(column.name) || r.isNull(column.name))
        return QStringLiteral("<NULL>");
    const QString text = r.readText(column.name);
    switch (column.type) {
    case exchange::jet::ColumnType::Text:
    case exchange::jet::ColumnType::Memo:
        return text.isEmpty() ? QStringLiteral("<NULL>") : text;
    case exchange::jet::ColumnType::Single:
        return asSingle(text);
    case exchange::jet::ColumnType::DateTime:
        // The year-100 date marks "no date" in the source and becomes NULL in the file. Every
        // other date is compared as the text the server gives.
        return text.startsWith(QLatin1String("0100-")) ? QStringLiteral("<NULL>") : text;
    default:
        return text;
    }
}

// Finds a table's definition among the export's target tables by name. An unknown name stops the
// whole test run through qFatal, which never returns.
const exchange::jet::TableDef& target(const QString& name)
{
    for (const auto& t : exchange::localExportTables())
        if (t.name == name)
            return t;
    qFatal("no table %s", qPrintable(name));
}

// Rows of a query in the target table's column order, as mdbtools shows them.
QList<QStringList> expectedRows(db::Connection* conn, const QString& table, const QString& sql,
                                const QStringList& notCopied = {})
{
    // Each row is built in the target table's column order. Columns named in notCopied are forced
    // to "<NULL>" because the export leaves them empty. Both this list and exportedRows are
    // sorted, so the comparison ignores row order.
    QList<QStringList> out;
    db::ResultSet r = conn->query(sql);
    for (int i = 0; i < r.rowCount(); ++i) {
        r.seekRow(i);
        QStringList row;
        for (const auto& c : target(table).columns)
            row << (notCopied.contains(c.name) ? QStringLiteral("<NULL>") : shown(r, c));
        out << row;
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Reads a table back through mdbtools and lays it out in the same column order as expectedRows.
// Single values are normalised through asSingle, while NULLs are left as they are.
QList<QStringList> exportedRows(const QString& file, const QString& table)
{
    const testmdb::Table t = testmdb::exportTable(file, table);
    QList<QStringList> out;
    for (int i = 0; i < static_cast<int>(t.rows.size()); ++i) {
        QStringList row;
        for (const auto& c : target(table).columns) {
            const QString v = t.field(i, c.name);
            row << (c.type == exchange::jet::ColumnType::Single && v != QLatin1String("<NULL>") ? asSingle(v) : v);
        }
        out << row;
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Every exported row equals its source row, field by field.
void compareRows(const QString& table, const QList<QStringList>& exported, const QList<QStringList>& expected)
{
    // The row counts must match first; the loop then indexes expected by exported's positions.
    // Each failure names the table, sorted row index and column, and shows at most 40 characters
    // of each value.
    QCOMPARE(exported.size(), expected.size());
    const auto& columns = target(table).columns;
    for (qsizetype r = 0; r < exported.size(); ++r)
        for (qsizetype c = 0; c < exported[r].size(); ++c)
            QVERIFY2(exported[r][c] == expected[r][c],
                     qPrintable(QStringLiteral("%1 row %2 %3: %4 instead of %5")
                                    .arg(table)
                                    .arg(r)
                                    .arg(columns[static_cast<size_t>(c)].name, exported[r][c].left(40),
                                         expected[r][c].left(40))));
}

// Runs the export on a thread of its own with a connection of its own.
class ExportThread {
public:
    // The connection is opened on the calling thread, before the thread starts, and is afterwards
    // used only inside it.
    ExportThread(const app::ClientConfiguration& config, QString path, QString password,
                 admin::localexport::Feedback feedback)
    {
        connection_ = db::connectDatabase(config.connectionParams());
        thread_.reset(QThread::create([this, path, password, feedback] {
            // outcome_ is written on the worker thread. It is read only after wait(), which orders
            // that write before the read.
            outcome_ = admin::localexport::exportToLocalDatabase(connection_.get(), path, password, feedback);
        }));
        thread_->start();
    }
    // Waits so the running lambda never outlives this object's connection and outcome.
    ~ExportThread() { thread_->wait(); }
    const Outcome& outcome()
    {
        thread_->wait();
        return outcome_;
    }
    unsigned long sessionId() const { return connection_->threadId(); }

private:
    db::ConnectionPtr connection_;
    std::unique_ptr<QThread> thread_;
    Outcome outcome_;
};

}  // namespace

// config_ holds one database prepared for the whole run. dir_ is replaced before each test, so
// file checks see only that test's files.
class LocalExportTest : public QObject {
    Q_OBJECT
    app::ClientConfiguration config_;
    std::unique_ptr<QTemporaryDir> dir_;

    // The login connection, used here to seed rows and to read the expected values.
    db::Connection* conn() { return app::loginConnection(); }
    QString path(const QString& name) const { return dir_->filePath(name); }

    // Opens a fresh worker connection for each call, as the page's job does. The export never
    // shares the login connection, and the worker connection closes when the call returns.
    Outcome runExport(const QString& file, const QString& password = QString(),
                      admin::localexport::Feedback feedback = {})
    {
        db::ConnectionPtr worker = db::connectDatabase(config_.connectionParams());
        return admin::localexport::exportToLocalDatabase(worker.get(), file, password, feedback);
    }

private slots:
    void initTestCase()
    {
        config_ = testdb::freshDatabase();
        testdb::openLoginConnection(config_);
    }

    // A new temporary folder comes first, so the otherFiles checks start from an empty folder.
    // Session state is then reset, the login connection reopened, the test's configuration
    // installed and admin signed in, in that order.
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        app::resetSessionState();
        testdb::openLoginConnection(config_);
        app::clientConfiguration() = config_;
        admintest::startAsAdmin(config_);
    }

    // Cancels any export job a test left running and waits up to 60 s for all jobs. Queued events
    // are then processed, so no job carries over into the next test.
    void cleanup()
    {
        app::cancelAllWorkerJobs();
        QVERIFY(app::waitForAllWorkerJobs(60000));
        QCoreApplication::processEvents();
    }

    void copiesTheFiveTables()
    {
        // Expected total: 10 accounts + 2 categories + 15 items + 5 forms + 25 entries = 57, which
        // is the count in the success message.
        fillRegion(conn());
        const QString file = path(QStringLiteral("本地.mdb"));
        const Outcome out = runExport(file, QStringLiteral("密码pw"));
        QCOMPARE(out.end, Outcome::End::Written);
        QCOMPARE(out.copied, (std::array<int, 5>{10, 2, 15, 5, 25}));
        QCOMPARE(out.message(), QStringLiteral("导出57记录成功！"));

        QCOMPARE(testmdb::version(file), QStringLiteral("JET4"));
        QCOMPARE(testmdb::databasePassword(file), std::optional<QString>(QStringLiteral("密码pw")));
        // %1 is the category column of each table. Only rows whose category is enabled are
        // expected.
        const QString enabled = QStringLiteral(" join zvk_mxlb l on l.lbdm=%1 where l.sfqy='Y'");
        // The admin account is expected to be missing. The password column and hzcp1–hzcp3 are
        // expected empty in the file.
        compareRows("bd_yhb", exportedRows(file, "bd_yhb"),
                    expectedRows(conn(), "bd_yhb", "select * from zvk_yhb where yhm<>'admin'",
                                 {"mm", "hzcp1", "hzcp2", "hzcp3"}));
        compareRows("bd_mxlb", exportedRows(file, "bd_mxlb"),
                    expectedRows(conn(), "bd_mxlb", "select * from zvk_mxlb where sfqy='Y'"));
        compareRows("bd_mxxm", exportedRows(file, "bd_mxxm"),
                    expectedRows(conn(), "bd_mxxm", "select m.* from zvk_mxxm m" + enabled.arg("m.lbdm")));
        compareRows("bd_bmxxb", exportedRows(file, "bd_bmxxb"),
                    expectedRows(conn(), "bd_bmxxb", "select b.* from zvk_bmxxb b" + enabled.arg("b.mxlb")));
        compareRows("bd_xsbm", exportedRows(file, "bd_xsbm"),
                    expectedRows(conn(), "bd_xsbm", "select x.* from zvk_xsbm x" + enabled.arg("x.lbdm")));
        // These two target tables are created but receive no rows.
        QCOMPARE(exportedRows(file, "bd_cjb").size(), 0);
        QCOMPARE(exportedRows(file, "bd_dddw").size(), 0);

        // The rules the comparison above relies on, spelled out.
        const testmdb::Table users = testmdb::exportTable(file, QStringLiteral("bd_yhb"));
        QStringList names, roles;
        for (int i = 0; i < static_cast<int>(users.rows.size()); ++i) {
            names << users.field(i, "yhm");
            roles << users.field(i, "yhlx");
            QCOMPARE(users.field(i, "mm"), QStringLiteral("<NULL>"));
        }
        QVERIFY(!names.contains(QStringLiteral("admin")));
        // Two accounts each of roles 2 and 3, from users 7–8 and 9–10, keep their role.
        QCOMPARE(roles.count(QStringLiteral("2")), 2);
        QCOMPARE(roles.count(QStringLiteral("3")), 2);
        const testmdb::Table categories = testmdb::exportTable(file, QStringLiteral("bd_mxlb"));
        QCOMPARE(categories.field(0, "lbdm"), QStringLiteral("A2"));  // by creation time, then code
        QCOMPARE(categories.field(1, "lbdm"), QStringLiteral("A1"));
        const testmdb::Table items = testmdb::exportTable(file, QStringLiteral("bd_mxxm"));
        for (int i = 0; i < static_cast<int>(items.rows.size()); ++i)
            QVERIFY(items.field(i, "lbdm") != QLatin1String("N1"));
    }

    // Five values are adjusted: bz (300 characters cut to 50), gzdw (51 cut to 50), zdxzxm (70000
    // left empty), cjbt (500 cut to 100) and csrs (32768 left empty). xm at exactly 50 characters,
    // and the bound values -32768, 32767, -2147483648 and 2147483647, fit and are not counted. The
    // five records are one per table.
    void adjustedValuesAreCounted()
    {
        // Nothing is dropped: texts are cut to their column's characters and
        // numbers outside the column's range left empty, and the message says so.
        exec(conn(), QStringLiteral("insert into zvk_yhb (yhm, yhlx, xm, bz, gzdw, dlrq, sqrq) values ('u1', '1', ?, ?, ?, "
                                    "'0000-00-00 00:00:00', NULL)"),
             {QString(50, QChar(u'名')), QString(300, QChar(u'注')), QString(51, QChar(u'校'))});
        // 70000 is beyond the range the file's column takes, as csrs at 32768 is below.
        exec(conn(), QStringLiteral("insert into zvk_mxlb (lbdm, lbmc, sfqy, zdxzxm) values ('A1', '航模', 'Y', 70000)"));
        exec(conn(), QStringLiteral("insert into zvk_mxxm (lbdm, mxxm, cjbt, cjgs) values ('A1', 'X1', ?, ?)"),
             {QString(500, QChar(u'标')), QString(1000, QChar(u'式'))});
        // -32768 and 32767 are the column's exact bounds and must be kept, while 32768, one past
        // the top, is left empty.
        exec(conn(), QStringLiteral("insert into zvk_bmxxb (yhm, mxlb, csrs, yjcsrs, user6) values ('u1', 'A1', 32768, "
                                    "-32768, 32767)"));
        exec(conn(), QStringLiteral("insert into zvk_xsbm (yhm, lbdm, sfzh, mxxm, zb, user3) values ('u1', 'A1', '1', "
                                    "'X1', -2147483648, 2147483647)"));
        const QString file = path(QStringLiteral("cut.mdb"));
        const Outcome out = runExport(file);
        QCOMPARE(out.end, Outcome::End::Written);
        QCOMPARE(out.adjusted, 5);  // bz, gzdw, zdxzxm, cjbt, csrs
        QCOMPARE(out.message(), QStringLiteral("导出5记录成功！\n有5个值超出本地数据库字段的长度或范围，文字已截断，数字已留空。"));

        // The zero date in dlrq becomes NULL without counting as an adjusted value.
        const testmdb::Table user = testmdb::exportTable(file, QStringLiteral("bd_yhb"));
        QCOMPARE(user.field(0, "xm"), QString(50, QChar(u'名')));
        QCOMPARE(user.field(0, "bz"), QString(50, QChar(u'注')));
        QCOMPARE(user.field(0, "gzdw"), QString(50, QChar(u'校')));
        QCOMPARE(user.field(0, "dlrq"), QStringLiteral("<NULL>"));  // the zero date
        QCOMPARE(testmdb::exportTable(file, QStringLiteral("bd_mxlb")).field(0, "zdxzxm"), QStringLiteral("<NULL>"));
        const testmdb::Table item = testmdb::exportTable(file, QStringLiteral("bd_mxxm"));
        QCOMPARE(item.field(0, "cjbt"), QString(100, QChar(u'标')));
        QCOMPARE(item.field(0, "cjgs"), QString(1000, QChar(u'式')));
        const testmdb::Table form = testmdb::exportTable(file, QStringLiteral("bd_bmxxb"));
        QCOMPARE(form.field(0, "csrs"), QStringLiteral("<NULL>"));
        QCOMPARE(form.field(0, "yjcsrs"), QStringLiteral("-32768"));
        QCOMPARE(form.field(0, "user6"), QStringLiteral("32767"));
        const testmdb::Table entry = testmdb::exportTable(file, QStringLiteral("bd_xsbm"));
        QCOMPARE(entry.field(0, "zb"), QStringLiteral("-2147483648"));
        QCOMPARE(entry.field(0, "user3"), QStringLiteral("2147483647"));
    }

    // A date the server holds but no calendar has (a server that allows
    // invalid dates stored it) is left empty in the file, and the message
    // says so; the zero date and NULL stand for none and are not counted.
    void unreadableDatesAreCounted()
    {
        // Only a root session with ALLOW_INVALID_DATES can store 30 February and 31 April. The
        // rows that need no invalid date go through the normal login connection below.
        db::ConnectionPtr lax = testdb::rootConnection(config_.databaseName);
        exec(lax.get(), QStringLiteral("set session sql_mode='ALLOW_INVALID_DATES'"));
        exec(lax.get(), QStringLiteral("insert into zvk_yhb (yhm, yhlx, xm, sqrq, dlrq) values ('u1', '1', '王', "
                                       "'2026-02-30 08:00:00', '0000-00-00 00:00:00')"));
        exec(lax.get(), QStringLiteral("insert into zvk_mxlb (lbdm, lbmc, sfqy, qsrq, jsrq, zdxzxm) values "
                                       "('A1', '航模', 'Y', '2026-03-01 00:00:00', '2026-04-31 00:00:00', 3)"));
        exec(conn(), QStringLiteral("insert into zvk_mxxm (lbdm, mxxm) values ('A1', 'X1')"));
        exec(conn(), QStringLiteral("insert into zvk_bmxxb (yhm, mxlb) values ('u1', 'A1')"));
        exec(conn(), QStringLiteral("insert into zvk_xsbm (yhm, lbdm, sfzh, mxxm, zb) values ('u1', 'A1', '1', 'X1', 1)"));
        const QString file = path(QStringLiteral("dates.mdb"));
        const Outcome out = runExport(file);
        QCOMPARE(out.end, Outcome::End::Written);
        // The two unreadable dates, sqrq and jsrq, are counted apart from adjusted values. That
        // keeps adjusted at 0 and gives the message's separate count of 2, while the zero date in
        // dlrq adds nothing.
        QCOMPARE(out.adjusted, 0);
        QCOMPARE(out.message(), QStringLiteral("导出5记录成功！\n有2个日期无法读取，已留空。"));
        const testmdb::Table user = testmdb::exportTable(file, QStringLiteral("bd_yhb"));
        QCOMPARE(user.field(0, "sqrq"), QStringLiteral("<NULL>"));
        QCOMPARE(user.field(0, "dlrq"), QStringLiteral("<NULL>"));
        const testmdb::Table category = testmdb::exportTable(file, QStringLiteral("bd_mxlb"));
        QCOMPARE(category.field(0, "qsrq"), QStringLiteral("2026-03-01 00:00:00"));
        QCOMPARE(category.field(0, "jsrq"), QStringLiteral("<NULL>"));
    }

    void emptyTableStillWritesTheFile()
    {
        // With the forms deleted, entries still follow their categories, so all 25 remain.
        fillRegion(conn());
        exec(conn(), QStringLiteral("delete from zvk_bmxxb"));
        const QString file = path(QStringLiteral("no-forms.mdb"));
        const Outcome out = runExport(file);
        QCOMPARE(out.end, Outcome::End::Written);
        QCOMPARE(out.copied, (std::array<int, 5>{10, 2, 15, 0, 25}));
        // The outcome is Written and the other tables are in the file, yet the message expected
        // with no forms is the same text a failed export shows.
        QCOMPARE(out.message(), QStringLiteral("导出记录失败！"));
        QCOMPARE(exportedRows(file, "bd_yhb").size(), 10);
        QCOMPARE(exportedRows(file, "bd_mxxm").size(), 15);
        QCOMPARE(exportedRows(file, "bd_bmxxb").size(), 0);
    }

    void exportingTwiceGivesOneCopy()
    {
        fillRegion(conn());
        const QString file = path(QStringLiteral("twice.mdb"));
        // The second export replaces the first file instead of adding to it: 25 entries, not 50,
        // and no working file is left beside it.
        QCOMPARE(runExport(file).end, Outcome::End::Written);
        QCOMPARE(runExport(file).end, Outcome::End::Written);
        QCOMPARE(exportedRows(file, "bd_xsbm").size(), 25);
        QCOMPARE(exportedRows(file, "bd_yhb").size(), 10);
        QCOMPARE(otherFiles(dir_->path(), {"twice.mdb"}), QStringList());
    }

    void failuresLeaveThePreviousFile_data()
    {
        // A name starting with "/" is used as an absolute path; any other name is placed inside
        // the test's folder.
        QTest::addColumn<QString>("name");        // the path, below the test folder
        // kind selects how the export is broken: "folder" puts a directory at the path, while
        // "kill", "rename" and "cancel" act once the accounts have been read.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("firstLine");   // empty: no message
        QTest::newRow("missing folder") << "nowhere/x.mdb" << "" << "导出记录失败！";
        QTest::newRow("a folder as the path") << "folder.mdb" << "folder" << "导出记录失败！";
        // An absolute path under /proc, where no file can be created, so the failure comes from
        // the file side.
        QTest::newRow("unwritable folder") << "/proc/tarvix-export.mdb" << "" << "导出记录失败！";
        QTest::newRow("connection killed mid-read") << "previous.mdb" << "kill" << "导出记录失败！";
        QTest::newRow("items unreadable") << "previous.mdb" << "rename" << "导出记录失败！";
        QTest::newRow("cancelled") << "previous.mdb" << "cancel" << "";
    }

    void failuresLeaveThePreviousFile()
    {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(QString, firstLine);
        fillRegion(conn());
        const QString file = name.startsWith(QLatin1Char('/')) ? name : path(name);
        const QByteArray previous("an earlier export");
        // Names without "/" start with a file holding known bytes, which must be unchanged
        // afterwards. Names in a missing folder or under /proc start with nothing and must still
        // have nothing.
        if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(file));
        } else if (!name.contains(QLatin1Char('/'))) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(previous);
        }

        db::ConnectionPtr root = testdb::rootConnection(config_.databaseName);
        db::ConnectionPtr worker = db::connectDatabase(config_.connectionParams());
        admin::localexport::Feedback feedback;
        std::atomic<bool> cancel{false};
        feedback.cancelled = [&cancel] { return cancel.load(); };
        // Table 0 is the accounts, the first table read, so each failure hits before any later
        // table is read.
        feedback.tableRead = [&](int table) {
            if (table != 0)  // after the accounts
                return;
            if (kind == QLatin1String("kill"))
                root->exec(QStringLiteral("kill %1").arg(worker->threadId()));
            else if (kind == QLatin1String("rename"))
                root->exec(QStringLiteral("rename table zvk_mxxm to zvk_mxxm_away"));
            else if (kind == QLatin1String("cancel"))
                cancel = true;
        };
        const Outcome out = admin::localexport::exportToLocalDatabase(worker.get(), file, QString(), feedback);
        // The items table is renamed back right after the export, before any check can fail. A
        // failed check cannot leave the table missing for later tests.
        if (kind == QLatin1String("rename"))
            exec(root.get(), QStringLiteral("rename table zvk_mxxm_away to zvk_mxxm"));

        const QStringList lines = out.message().split(QLatin1Char('\n'));
        // An empty firstLine means a cancel, which ends with no message at all. Every other
        // failure has exactly two lines: the fixed text, then a reason that is not empty.
        if (firstLine.isEmpty()) {
            QCOMPARE(out.end, Outcome::End::Cancelled);
            QCOMPARE(out.message(), QString());
        } else {
            QCOMPARE(out.end, Outcome::End::Failed);
            QCOMPARE(lines.size(), 2);  // the fixed text, then the reason
            QCOMPARE(lines[0], firstLine);
            QVERIFY(!lines[1].isEmpty());
        }
        if (kind == QLatin1String("kill"))
            QCOMPARE(lines[1], QStringLiteral("与数据库服务器的连接已断开，请稍后再试。"));
        if (kind == QLatin1String("folder"))
            QVERIFY(QFileInfo(file).isDir());
        else if (!name.contains(QLatin1Char('/')))
            QCOMPARE(fileBytes(file), previous);
        else
            QVERIFY(!QFile::exists(file));
        const QString folder = name.startsWith(QLatin1Char('/')) ? QStringLiteral("/proc") : dir_->path();
        // Leftover files are checked only in the test's folder. Because only files are listed, the
        // directory of the "folder" row does not count.
        if (!name.startsWith(QLatin1Char('/')))
            QCOMPARE(otherFiles(folder, {"previous.mdb"}), QStringList());
    }

    // Sixteen thousand entries (about a megabyte) over a slow link: the
    // server has handed the whole table to the network long before the
    // client has it, yet the export's snapshot is not ended for it.
    void largeTableOverASlowLink()
    {
        // 16000 more entries, all in enabled category A1 with sfzh "B1" to "B16000", are inserted
        // through the server's seq_1_to_16000 sequence table.
        fillRegion(conn());
        db::ConnectionPtr root = testdb::rootConnection(config_.databaseName);
        exec(root.get(),
             QStringLiteral("insert into zvk_xsbm (yhm, lbdm, sfzh, xsxm, xb, hyh, zb, mxxm, xmpl, tzbz, fdy, user1, "
                            "user2, user3, user4) select 'user1', 'A1', concat('B', seq), concat('选手', seq), '男', "
                            "'330100200001011234', 1, 'X01', 'Y', 'N', '辅导员', NULL, NULL, seq, 0 "
                            "from seq_1_to_16000"));
        testdb::StatementBreakingProxy proxy(config_.databasePort);
        db::ConnectionParams params = config_.workerConnectionParams();
        params.host = QStringLiteral("127.0.0.1");
        params.port = proxy.port();
        // The worker's idle-transaction limit is set to 2 s, and its traffic goes through a local
        // proxy that throttles what reaches the client.
        params.idleTransactionSeconds = 2;
        db::ConnectionPtr worker = db::connectDatabase(params);
        QVERIFY(worker);
        proxy.throttleToClients(200 * 1024);

        QElapsedTimer clock;
        clock.start();
        admin::localexport::SourceRows rows;
        QString reason;
        // readSourceRows is called directly with no feedback, so only the read is timed, not the
        // writing of a file.
        const admin::localexport::ReadEnd end = admin::localexport::readSourceRows(worker.get(), {}, &rows, &reason);
        QCOMPARE(int(end), int(admin::localexport::ReadEnd::Done));
        // The read must take longer than twice the 2 s idle limit (2 × 2000 ms). It still has to
        // end Done with every row, so the limit did not end the snapshot while rows were still
        // arriving.
        QVERIFY2(clock.elapsed() > 2 * 2000, "the link was not slow enough to show anything");
        // Index 4 is the entries table, the last in copy order: 16000 added plus the 25 from
        // fillRegion.
        QCOMPARE(int(rows.tables[4].size()), 16000 + 25);
    }

    void formCommittedDuringTheExport()
    {
        // Another client commits a form with its entries after the forms were
        // read and before the entries are: the file has neither.
        fillRegion(conn());
        db::ConnectionPtr other = db::connectDatabase(config_.connectionParams());
        admin::localexport::Feedback feedback;
        bool committed = false;
        // Table 3 is the forms. The other client's commit lands after they are read and before the
        // entries are.
        feedback.tableRead = [&](int table) {
            if (table != 3)  // after the forms
                return;
            committed = true;
            // The transaction commits only when both inserts succeed. A committed result proves
            // the new form and its two entries are really in the database while the export runs.
            const db::TransactionResult t = db::runInTransaction(other.get(), [&] {
                return other->exec(QStringLiteral("insert into zvk_bmxxb (yhm, mxlb, xx) values ('user9', 'A1', '新校')")).ok &&
                       other->exec(QStringLiteral("insert into zvk_xsbm (yhm, lbdm, sfzh, mxxm, xsxm) values "
                                                  "('user9', 'A1', '901', 'X01', '新人'), ('user9', 'A1', '902', 'X01', "
                                                  "'新人二')")).ok;
            });
            QVERIFY(t.committed);
        };
        const QString file = path(QStringLiteral("snapshot.mdb"));
        const Outcome out = runExport(file, QString(), feedback);
        QVERIFY(committed);
        // The counts equal an untouched export, which shows all five tables were read from one
        // snapshot taken before the commit.
        QCOMPARE(out.copied, (std::array<int, 5>{10, 2, 15, 5, 25}));
        QCOMPARE(exportedRows(file, "bd_bmxxb").size(), 5);
        QCOMPARE(exportedRows(file, "bd_xsbm").size(), 25);
        // The next export has both.
        QCOMPARE(runExport(file).copied, (std::array<int, 5>{10, 2, 15, 6, 27}));
    }

    void twoExportsToOnePath()
    {
        fillRegion(conn());
        const QString file = path(QStringLiteral("both.mdb"));
        // Both hold after their accounts until the other has got there too.
        QSemaphore arrived;
        admin::localexport::Feedback meet;
        meet.tableRead = [&arrived](int table) {
            if (table == 0) {
                arrived.release();
                arrived.tryAcquire(2, 30000);
                arrived.release(2);
            }
        };
        ExportThread a(config_, file, QStringLiteral("a"), meet);
        ExportThread b(config_, file, QStringLiteral("b"), meet);
        QCOMPARE(a.outcome().end, Outcome::End::Written);
        QCOMPARE(b.outcome().end, Outcome::End::Written);
        // The file is one whole export, from either thread, with that thread's password. No
        // working file from either is left.
        QCOMPARE(testmdb::version(file), QStringLiteral("JET4"));
        QCOMPARE(exportedRows(file, "bd_xsbm").size(), 25);
        QCOMPARE(exportedRows(file, "bd_yhb").size(), 10);
        const std::optional<QString> password = testmdb::databasePassword(file);
        QVERIFY(password == QStringLiteral("a") || password == QStringLiteral("b"));
        QCOMPARE(otherFiles(dir_->path(), {"both.mdb"}), QStringList());
    }

    // ---------------------------------------------------------------- the page

    void buttonRunsTheExportAsAJob()
    {
        fillRegion(conn());
        // The page's job reads the local file password from the client configuration.
        app::clientConfiguration().localExportDatabasePassword = QStringLiteral("本地密码");
        PermissionsPage page;
        auto* group = page.dataCleanup();
        auto* button = admintest::child<QPushButton>(&page, "超级按钮15");
        auto* label = admintest::child<QLabel>(&page, "导出进度标签");
        auto* cancel = admintest::child<QPushButton>(&page, "取消导出按钮");
        QCOMPARE(button->text(), QStringLiteral("导出到本地数据库"));
        QVERIFY(cancel->isHidden() && label->isHidden());

        // The job has a connection of its own: the login connection is not needed.
        app::loginState().dbConnection.reset();
        ui::DialogScript script;
        script.answerSaveFile(path(QStringLiteral("地区数据")));  // a bare name gets ".mdb"
        button->click();
        app::WorkerJob* job = group->exportJob();
        QVERIFY(job);  // the handler returned with the job still to finish
        QSignalSpy finished(job, &app::WorkerJob::finished);
        // While the job runs, the button stays disabled and the cancel button and progress label
        // are shown.
        QVERIFY(!button->isEnabled());
        QVERIFY(!cancel->isHidden() && !label->isHidden());
        QVERIFY(label->text().startsWith(QStringLiteral("正在导出,请等待,已导出")));
        QVERIFY(finished.wait(60000));

        // Exactly one message, the information with the 57 count. Afterwards the button is enabled
        // again and both progress controls are hidden.
        QCOMPARE(script.messages(), QStringList{QStringLiteral("导出57记录成功！")});
        QCOMPARE(script.lastShown().kind, ui::MessageKind::Information);
        QVERIFY(button->isEnabled());
        QVERIFY(cancel->isHidden() && label->isHidden());
        const QString file = path(QStringLiteral("地区数据.mdb"));
        QCOMPARE(testmdb::databasePassword(file), std::optional<QString>(QStringLiteral("本地密码")));
        QCOMPARE(exportedRows(file, "bd_xsbm").size(), 25);
        QVERIFY(script.unexpected().isEmpty());
    }

    void cancelLeavesThePreviousFile_data()
    {
        QTest::addColumn<bool>("atShutdown");
        QTest::newRow("取消") << false;
        QTest::newRow("window closing") << true;
    }

    void cancelLeavesThePreviousFile()
    {
        QFETCH(bool, atShutdown);
        fillRegion(conn());
        const QString file = path(QStringLiteral("first.mdb"));
        // A first, complete export gives the bytes that the cancelled export must leave untouched.
        QCOMPARE(runExport(file).end, Outcome::End::Written);
        const QByteArray first = fileBytes(file);

        // Another client holds the accounts table, so the export waits on its
        // first read until the test lets it go.
        db::ConnectionPtr locker = testdb::rootConnection(config_.databaseName);
        // The write lock blocks the export's first read of zvk_yhb, so the cancel lands while the
        // job is waiting.
        exec(locker.get(), QStringLiteral("lock tables zvk_yhb write"));
        PermissionsPage page;
        auto* button = admintest::child<QPushButton>(&page, "超级按钮15");
        auto* cancel = admintest::child<QPushButton>(&page, "取消导出按钮");
        ui::DialogScript script;
        script.answerSaveFile(file);
        button->click();
        app::WorkerJob* job = page.dataCleanup()->exportJob();
        QVERIFY(job);
        QSignalSpy finished(job, &app::WorkerJob::finished);
        // The "window closing" row cancels through cancelAllWorkerJobs; the other row clicks the
        // page's cancel button.
        if (atShutdown)
            app::cancelAllWorkerJobs();
        else
            cancel->click();
        // Releasing the lock lets the blocked read return, so the job can see the cancel and
        // finish.
        exec(locker.get(), QStringLiteral("unlock tables"));
        QVERIFY(finished.wait(60000));

        // A cancel shows no message, and the first file, the folder and the button are all as
        // before the click.
        QCOMPARE(script.messages(), QStringList());
        QCOMPARE(fileBytes(file), first);
        QCOMPARE(otherFiles(dir_->path(), {"first.mdb"}), QStringList());
        QVERIFY(button->isEnabled());
        QVERIFY(cancel->isHidden());
    }

    // The link goes silent as the second table is read (no close reaches
    // either side): 取消, or the window closing, ends the job within a few
    // seconds, as cancelled, with the earlier file left as it was. The
    // job's read would otherwise wait out its ten-minute timeout.
    void cancelBreaksOffAReadOnASilentLink_data()
    {
        QTest::addColumn<bool>("atShutdown");
        QTest::newRow("取消") << false;
        QTest::newRow("window closing") << true;
    }

    void cancelBreaksOffAReadOnASilentLink()
    {
        QFETCH(bool, atShutdown);
        fillRegion(conn());
        const QString file = path(QStringLiteral("first.mdb"));
        QCOMPARE(runExport(file).end, Outcome::End::Written);
        const QByteArray first = fileBytes(file);

        testdb::LoginThroughProxy login(config_);
        // Matches the read of the second target table, whose select list begins with that table's
        // first column.
        const QString secondTable =
            QStringLiteral("select ") + exchange::localExportTables()[1].columns.front().name + QLatin1Char(',');
        // The proxy passes the statement on but never forwards the answer and sends no close
        // either way, so the read waits on a silent link.
        login.proxy().cutNext(secondTable, testdb::StatementBreakingProxy::Cut::SilentBeforeTheAnswer);
        PermissionsPage page;
        auto* button = admintest::child<QPushButton>(&page, "超级按钮15");
        auto* cancel = admintest::child<QPushButton>(&page, "取消导出按钮");
        ui::DialogScript script;
        script.answerSaveFile(file);
        button->click();
        app::WorkerJob* job = page.dataCleanup()->exportJob();
        QVERIFY(job);
        QSignalSpy finished(job, &app::WorkerJob::finished);
        // Waits until the export has actually reached the cut read before cancelling.
        QTRY_VERIFY_WITH_TIMEOUT(login.proxy().hasCut(), 20000);

        QElapsedTimer clock;
        clock.start();
        if (atShutdown) {
            // At shutdown, stopAllWorkerJobs must report success. The job's finished signal may
            // still be queued and is waited for below, within 5 s.
            QVERIFY(app::stopAllWorkerJobs());
        } else {
            cancel->click();
            QVERIFY(finished.wait(app::kShutdownWaitMs));
        }
        // Either path must end within kShutdownWaitMs. Otherwise the read would wait out its own
        // much longer timeout.
        QVERIFY2(clock.elapsed() < app::kShutdownWaitMs, qPrintable(QString::number(clock.elapsed())));
        if (atShutdown)
            QVERIFY(finished.wait(5000));

        QCOMPARE(script.messages(), QStringList());
        QCOMPARE(fileBytes(file), first);
        QCOMPARE(otherFiles(dir_->path(), {"first.mdb"}), QStringList());
        QVERIFY(button->isEnabled());
        QVERIFY(cancel->isHidden());
    }

    void refusedBeforeTheDialog_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        // Role "2" is refused with some message; no fixed text is checked for it.
        QTest::newRow("judge") << "2" << "" << "";
        // 21 characters is one over the 20-character limit given in the warning text. Role "3"
        // here passes the role check, so the refusal comes from the password length.
        QTest::newRow("21-character password") << "3" << QString(21, QLatin1Char('p'))
                                               << "本地数据库密码不能超过20个字符！";
    }

    void refusedBeforeTheDialog()
    {
        QFETCH(QString, role);
        QFETCH(QString, password);
        QFETCH(QString, message);
        fillRegion(conn());
        // Signs in as user7 with the row's role, replacing admin for this test.
        testdb::setLoggedIn(QStringLiteral("user7"), role);
        app::clientConfiguration().localExportDatabasePassword = password;
        PermissionsPage page;
        ui::DialogScript script;
        script.answerSaveFile(path(QStringLiteral("refused.mdb")));
        admintest::child<QPushButton>(&page, "超级按钮15")->click();
        // No job is started and no file is written, although a save answer was ready.
        QVERIFY(!page.dataCleanup()->exportJob());
        QCOMPARE(script.messages().size(), 1);  // the refusal, and no dialog after it
        if (!message.isEmpty()) {
            QCOMPARE(script.lastMessage(), message);
            QCOMPARE(script.lastShown().kind, ui::MessageKind::Warning);
        }
        QCOMPARE(otherFiles(dir_->path(), {}), QStringList());
    }

    void emptyPasswordAndCancelledDialog()
    {
        fillRegion(conn());
        app::clientConfiguration().localExportDatabasePassword.clear();
        PermissionsPage page;
        auto* button = admintest::child<QPushButton>(&page, "超级按钮15");
        {
            ui::DialogScript script;
            // An empty answer stands for a cancelled save dialog: no job, no message and no file.
            script.answerSaveFile(QString());  // cancelled
            button->click();
            QVERIFY(!page.dataCleanup()->exportJob());
            QCOMPARE(script.messages(), QStringList());
            QCOMPARE(otherFiles(dir_->path(), {}), QStringList());
        }
        ui::DialogScript script;
        // A path ending in ".MDB" in capitals is kept as chosen; no second ".mdb" is added.
        script.answerSaveFile(path(QStringLiteral("open.MDB")));
        button->click();
        QSignalSpy finished(page.dataCleanup()->exportJob(), &app::WorkerJob::finished);
        QVERIFY(finished.wait(60000));
        QCOMPARE(otherFiles(dir_->path(), {}), QStringList{"open.MDB"});
        // An empty configured password gives a file whose read-back password is empty, not absent.
        QCOMPARE(testmdb::databasePassword(path(QStringLiteral("open.MDB"))), std::optional<QString>(QString()));
    }

    void mdbSuffix_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        QTest::newRow("bare name") << "/tmp/地区" << "/tmp/地区.mdb";
        QTest::newRow("with .mdb") << "/tmp/a.mdb" << "/tmp/a.mdb";
        QTest::newRow("other suffix kept") << "/tmp/a.bak" << "/tmp/a.bak";
        // Only the last path component counts. The dot in the folder "v1.2" is not a suffix, so
        // ".mdb" is still appended.
        QTest::newRow("dot in a folder") << "/tmp/v1.2/out" << "/tmp/v1.2/out.mdb";
    }

    void mdbSuffix()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        QCOMPARE(admin::localexport::withMdbSuffix(chosen), written);
    }
};

// Creates the application object and runs the private slots in order, with init before and cleanup
// after each test. The page tests need widgets and an event loop.
QTEST_MAIN(LocalExportTest)
#include "local_export_test.moc"
