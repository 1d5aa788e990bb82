// Worker jobs: a thread and a database connection of their own, texts handed
// to the user-interface thread as queued signals in order, cancel and wait at
// shutdown.
#include "app/ExportJob.h"
#include "app/Session.h"
#include "app/WorkerJob.h"
#include "support/TestDatabase.h"
#include "exchange/ExternalDb.h"
#include "ui/Dialogs.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <atomic>
#include <stdexcept>
#include <thread>

using app::ClientConfiguration;
using app::SheetExportJob;
using app::WorkerContext;
using app::WorkerJob;

namespace {

// Records what arrives on the user-interface thread, and where it ran.
struct Receiver {
    // Every progress and message text in the order it arrived, each prefixed with "progress:" or
    // "message:" so both signals can be compared in one list.
    QStringList texts;
    // Starts true and is ANDed on every slot call, so a single call away from the application's
    // thread leaves it false for the rest of the test.
    bool allOnUiThread = true;
    bool finished = false;
    // A copy of texts taken when finished arrives; comparing it with the full expected list shows
    // that no text was delivered after finished.
    QStringList textsAtFinish;

    // The job is the context object of each connection, so these lambdas are dropped when the job
    // object is destroyed and run in the thread that object belongs to. The thread checks then
    // tell whether that is the user-interface thread. The Receiver must outlive the job's signals,
    // which each test ensures by waiting for finished.
    void attach(WorkerJob* job)
    {
        QObject::connect(job, &WorkerJob::progressReported, job, [this](const QString& t) { take(QStringLiteral("progress:") + t); });
        QObject::connect(job, &WorkerJob::messageReported, job, [this](const QString& t) { take(QStringLiteral("message:") + t); });
        QObject::connect(job, &WorkerJob::finished, job, [this] {
            allOnUiThread = allOnUiThread && QThread::currentThread() == qApp->thread();
            finished = true;
            textsAtFinish = texts;
        });
    }
    // Records one text together with the thread it was delivered on.
    void take(const QString& t)
    {
        allOnUiThread = allOnUiThread && QThread::currentThread() == qApp->thread();
        texts << t;
    }
};

}  // namespace

// The tests share one database set up once. config_ keeps its configuration so cleanup can put it
// back after a test such as jobWithoutADatabase points the client at a port where nothing listens.
class WorkerJobTest : public QObject {
    Q_OBJECT
    ClientConfiguration config_;

private slots:
    void initTestCase()
    {
        // Session state is reset before the login connection opens, so each job's connection can
        // be compared against this one login connection.
        config_ = testdb::freshDatabase();
        app::resetSessionState();
        testdb::openLoginConnection(config_);
    }

    void cleanup()
    {
        // Cancelling first stops any job a failed test left looping. The wait of up to 30 s keeps
        // a job from one test running into the next, and processEvents delivers the queued signals
        // still pending before the configuration is restored.
        app::cancelAllWorkerJobs();
        QVERIFY(app::waitForAllWorkerJobs(30000));
        QCoreApplication::processEvents();
        app::clientConfiguration() = config_;
    }

    void runsOnItsOwnThreadAndConnection()
    {
        // The server's id for the login session, read before the job starts, to show that the
        // job's queries run in another session.
        const qint64 loginSession = static_cast<qint64>(app::loginConnection()->threadId());
        QThread* bodyThread = nullptr;
        db::Connection* bodyConnection = nullptr;
        qint64 bodySession = 0;

        Receiver rx;
        // The body writes these locals from its own thread; they are read only after finished has
        // arrived.
        WorkerJob* job = WorkerJob::start([&](WorkerContext& ctx) {
            bodyThread = QThread::currentThread();
            bodyConnection = ctx.database();
            // connection_id() is the server's id of the session running the query; the same id is
            // looked up in information_schema.processlist afterwards.
            bodySession = db::runQuery(bodyConnection, QStringLiteral("select connection_id() id")).readInt(QStringLiteral("id"));
            for (int i = 1; i <= 3; ++i)
                ctx.progress(QStringLiteral("正在导入,请等待,已导出%1条!").arg(i));
            ctx.message(QStringLiteral("恭喜您，导出成功！"));
        });
        rx.attach(job);
        // The QTRY macros spin the event loop while they poll, and that is what delivers the
        // queued texts and finished.
        QTRY_VERIFY_WITH_TIMEOUT(rx.finished, 30000);

        QVERIFY(bodyThread && bodyThread != qApp->thread());
        QVERIFY(bodyConnection && bodyConnection != app::loginConnection());
        QVERIFY(bodySession > 0);
        QVERIFY(bodySession != loginSession);
        QVERIFY(rx.allOnUiThread);
        const QStringList expected{QStringLiteral("progress:正在导入,请等待,已导出1条!"),
                                   QStringLiteral("progress:正在导入,请等待,已导出2条!"),
                                   QStringLiteral("progress:正在导入,请等待,已导出3条!"),
                                   QStringLiteral("message:恭喜您，导出成功！")};
        QCOMPARE(rx.texts, expected);
        QCOMPARE(rx.textsAtFinish, expected);  // finished() comes after every text

        // The job's connection is closed when it ends; the login connection stays.
        db::ConnectionPtr root = testdb::rootConnection();
        // Polled for up to 10 s through a separate root connection, because the server may drop
        // the session a little after the job closes it. A count of 0 means the job's session is
        // gone.
        QTRY_COMPARE_WITH_TIMEOUT(root->query(QStringLiteral("select count(*) n from information_schema.processlist where id=?"),
                                              {bodySession}).readInt(QStringLiteral("n")), qint64(0), 10000);
        // The login connection still answers a query after the job's connection is closed.
        QVERIFY(db::runQuery(app::loginConnection(), QStringLiteral("select 1 one")).readInt(QStringLiteral("one")) ==
                1);
    }

    void textsReachThePage()
    {
        ui::DialogScript script;
        // The label is a child of the page, so deleting the page below deletes the label too.
        auto* page = new QWidget;
        auto* label = new QLabel(page);
        QSemaphore go;
        // The body sends two progress texts and a message, then blocks on go until the page has
        // been deleted, and only then sends its last two texts.
        WorkerJob* job = WorkerJob::startForPage(page, label, [&go](WorkerContext& ctx) {
            ctx.progress(QStringLiteral("正在导入,请等待,已导出1条!"));
            ctx.progress(QStringLiteral("导出成功，已导出1条!"));
            ctx.message(QStringLiteral("恭喜您，导出成功！"));
            go.acquire();
            ctx.progress(QStringLiteral("after the page closed"));
            ctx.message(QStringLiteral("导出数据失败！"));
        });
        QSignalSpy finished(job, &WorkerJob::finished);
        // Only message boxes appear in script.messages(). Progress texts go to the label, which
        // keeps the last one shown, hence the second progress text.
        QTRY_COMPARE_WITH_TIMEOUT(script.messages(), QStringList{QStringLiteral("恭喜您，导出成功！")}, 30000);
        QCOMPARE(label->text(), QStringLiteral("导出成功，已导出1条!"));

        // The page goes away while the job still runs: later texts find no
        // label, the message box no parent, and nothing breaks.
        delete page;
        // Released only after the page is gone, so the last progress text and message are
        // delivered with no label and no parent.
        go.release();
        QVERIFY(finished.wait(30000));
        // The message sent after the page was deleted is still shown, after the first one.
        QCOMPARE(script.messages(), (QStringList{QStringLiteral("恭喜您，导出成功！"), QStringLiteral("导出数据失败！")}));
    }

    void exportOfCopiedRows()
    {
        // What a page does: copy its rows, start the export, return.
        ui::DialogScript script;
        QWidget page;
        auto* label = new QLabel(&page);
        QTemporaryDir dir;
        // The job carries its own copy of path, template, titles and rows, so the page can return
        // right after starting it; the test then reads the written file back.
        SheetExportJob job;
        job.path = dir.filePath(QStringLiteral("检录单.xls"));
        job.templ = exchange::TemplateId::RollCallExport;
        job.titles = exchange::templateTitles(exchange::TemplateId::RollCallExport);
        // Three rows; the last column holds 10 and 20 for the first two and is empty for the
        // third.
        for (int i = 1; i <= 3; ++i)
            job.rows.push_back({QString::number(i), QStringLiteral("00%1").arg(i), QStringLiteral("选手%1").arg(i),
                                QStringLiteral("男"), QStringLiteral("第一中学"), QStringLiteral("小学"),
                                QStringLiteral("101.四驱车"), QString(), i < 3 ? QString::number(i * 10) : QString()});
        // With rowProgress the label is updated as rows are written and ends on the total, 已导出3条
        // for three rows.
        job.rowProgress = true;
        WorkerJob* worker = app::startSheetExport(&page, label, job);
        QSignalSpy finished(worker, &WorkerJob::finished);
        QVERIFY(finished.wait(30000));
        QCOMPARE(label->text(), QStringLiteral("导出成功，已导出3条!"));
        QCOMPARE(script.messages(), QStringList{QStringLiteral("恭喜您，导出成功！")});
        QCOMPARE(script.lastShown().kind, ui::MessageKind::Information);

        // The file is opened again through exchange to check what was written, not just the
        // messages shown.
        exchange::ExternalDbPtr db = exchange::openExternalDb(job.path);
        QVERIFY(db);
        exchange::ExternalRecordsPtr r = exchange::queryExternal(db.get(), exchange::selectStatement(), job.titles);
        QVERIFY(r);
        QCOMPARE(r->recordCount(), 3);
        exchange::firstRecord(r.get());
        // 序号 comes back as a number, while 自定义序 holds 10 as text and 参赛编号 keeps its leading zeros
        // as 001.
        QCOMPARE(exchange::readExternalValue(r.get(), QStringLiteral("序号")).kind, exchange::CellValue::Kind::Number);
        QCOMPARE(exchange::readExternalField(r.get(), QStringLiteral("参赛编号")), QStringLiteral("001"));
        QCOMPARE(exchange::readExternalField(r.get(), QStringLiteral("自定义序")), QStringLiteral("10"));
        QCOMPARE(exchange::readExternalValue(r.get(), QStringLiteral("自定义序")).kind, exchange::CellValue::Kind::Text);
    }

    // A failed export shows its fixed text first, the reason below, with the
    // error icon.
    void failedExportShowsTheErrorIcon()
    {
        ui::DialogScript script;
        QWidget page;
        QTemporaryDir dir;
        SheetExportJob job;
        // The subfolder was never created inside the temporary folder, so the export cannot create
        // its file.
        job.path = dir.filePath(QStringLiteral("没有的文件夹/检录单.xls"));
        job.templ = exchange::TemplateId::RollCallExport;
        job.titles = exchange::templateTitles(exchange::TemplateId::RollCallExport);
        // No label is passed here, so the job has only the message box to report through.
        WorkerJob* worker = app::startSheetExport(&page, nullptr, job);
        QSignalSpy finished(worker, &WorkerJob::finished);
        QVERIFY(finished.wait(30000));
        // Exactly one box, so the failure is not reported twice.
        QCOMPARE(script.shown().size(), 1);
        const ui::ShownMessage shown = script.lastShown();
        // A file that cannot be written is an export failure, not a database one.
        QCOMPARE(shown.text.section('\n', 0, 0), QStringLiteral("导出数据失败！"));
        // Everything after the first line is the reason, which must not be empty.
        QVERIFY(!shown.text.section('\n', 1).isEmpty());
        QCOMPARE(shown.kind, ui::MessageKind::Error);
        QCOMPARE(shown.title, ui::defaultMessageTitle());
    }

    void cancelAndWaitAtShutdown()
    {
        QSemaphore started;
        QSemaphore hold;
        Receiver rx;
        // This body never looks at the cancel flag and ends only when hold is released.
        WorkerJob* blocked = WorkerJob::start([&hold](WorkerContext& ctx) {
            hold.acquire();
            ctx.message(QStringLiteral("released"));
        });
        // This body checks isCancelled on every pass, sleeping 1 ms each time, so it ends soon
        // after the cancel.
        WorkerJob* looping = WorkerJob::start([&started](WorkerContext& ctx) {
            started.release();
            int rows = 0;
            while (!ctx.isCancelled() && rows < 200000) {  // bounded, should cancel never arrive
                ++rows;
                QThread::msleep(1);
            }
            ctx.message(ctx.isCancelled() ? QStringLiteral("cancelled") : QStringLiteral("ran out"));
        });
        rx.attach(looping);
        // Waits until the looping body has begun, so both jobs are running when the count is
        // taken.
        QVERIFY(started.tryAcquire(1, 30000));
        QCOMPARE(app::runningWorkerJobCount(), 2);

        // A job that does not look at the flag keeps the wait from ending.
        app::cancelAllWorkerJobs();
        // Cancelling sets the flag of every job, whether or not its body ever reads it.
        QVERIFY(looping->isCancelled() && blocked->isCancelled());
        QVERIFY(looping->wait(30000));
        // The 50 ms wait fails because the blocked job is still waiting for hold, which leaves one
        // job counted.
        QVERIFY(!app::waitForAllWorkerJobs(50));
        QCOMPARE(app::runningWorkerJobCount(), 1);
        // The released job then sends "released", which rx does not see because it is attached to
        // the looping job only.
        hold.release();
        QVERIFY(app::waitForAllWorkerJobs(30000));
        QCOMPARE(app::runningWorkerJobCount(), 0);

        QTRY_VERIFY_WITH_TIMEOUT(rx.finished, 30000);
        QCOMPARE(rx.texts, QStringList{QStringLiteral("message:cancelled")});
    }

    // A job that writes ends with its commit or rollback: the window's
    // closing waits for it a while, and then breaks off its statement, so
    // that a lock it waits for (or a network gone silent) does not hold the
    // program open. A job that only reads is broken off at once.
    void shutdownWaitsForAWriteAWhileOnly_data()
    {
        QTest::addColumn<bool>("writes");
        QTest::addColumn<bool>("lockLetGo");
        QTest::addColumn<QString>("stored");
        QTest::newRow("a write, its lock let go in time") << true << true << "written";
        QTest::newRow("a write, its lock held on") << true << false << "";
        QTest::newRow("a read, its lock held on") << false << false << "";
    }
    void shutdownWaitsForAWriteAWhileOnly()
    {
        QFETCH(bool, writes);
        QFETCH(bool, lockLetGo);
        QFETCH(QString, stored);
        db::ConnectionPtr root = testdb::rootConnection(config_.databaseName);
        // ckbt is cleared first, so afterwards it reads "written" only if the job's update
        // committed.
        QVERIFY(root->exec(QStringLiteral("update zvk_qxsz set ckbt=''")).ok);
        // The root connection locks the rows with select for update inside an open transaction, so
        // the job's update or locking read has to wait for that lock.
        QVERIFY(root->beginTransaction());
        QVERIFY(root->query(QStringLiteral("select ckbt from zvk_qxsz for update")).isValid());
        QSemaphore started;
        std::atomic<bool> failed{false};
        // The server id of the job's session, published for the main thread to find its lock wait.
        std::atomic<unsigned long> session{0};
        WorkerJob* job = WorkerJob::start([&](WorkerContext& ctx) {
            db::Connection* c = ctx.database();
            session = c ? c->threadId() : 0;
            started.release();
            const QString sql = writes ? QStringLiteral("update zvk_qxsz set ckbt='written'")
                                       : QStringLiteral("select ckbt from zvk_qxsz lock in share mode");
            // failed is true when the transaction did not commit, whether the statement failed or
            // was broken off.
            failed = !db::runInTransaction(c, [&] { return c->exec(sql).ok; }).committed;
        });
        // Marks the job as a write: stopAllWorkerJobs waits for it up to its time limit before
        // breaking it off, while a read is broken off at once.
        if (writes)
            job->finishWritesWhenCancelled();
        QVERIFY(started.tryAcquire(1, 30000));
        // Confirms that the job's statement is actually waiting on the row lock before the clock
        // starts.
        QVERIFY(testdb::waitsForRowLock(root.get(), session));
        std::thread release;
        // In the first row the lock is let go by a rollback 300 ms into the shutdown wait. It runs
        // on another thread, since the main thread is inside stopAllWorkerJobs.
        if (lockLetGo)
            release = std::thread([&] {
                QThread::msleep(300);
                root->rollback();
            });
        QElapsedTimer clock;
        clock.start();
        QVERIFY(app::stopAllWorkerJobs(2000));
        const qint64 took = clock.elapsed();
        // Otherwise the lock is still held and is released here, after the job has been broken
        // off.
        if (release.joinable())
            release.join();
        else
            root->rollback();

        QCOMPARE(bool(failed), !lockLetGo);
        // The write was waited for; the read, and a write whose lock stayed
        // held, were broken off (after the wait, for the write).
        QVERIFY2(writes ? took >= (lockLetGo ? 300 : 2000) : took < 1500, qPrintable(QString::number(took)));
        // No row may take 4000 ms or more in all.
        QVERIFY2(took < 3000 + 1000, qPrintable(QString::number(took)));
        QCOMPARE(root->query(QStringLiteral("select ckbt from zvk_qxsz")).readText(0), stored);
    }

    void cancelledBeforeItsConnection_data()
    {
        QTest::addColumn<bool>("writes");
        QTest::addColumn<bool>("brokenOff");
        QTest::addColumn<QString>("stored");
        QTest::newRow("a write told to finish") << true << false << "written";
        QTest::newRow("a write broken off") << true << true << "";
        QTest::newRow("a read") << false << false << "";
    }
    // The cancel comes before the job's thread has asked for its
    // connection (the window closed, or a busy machine started it late).
    void cancelledBeforeItsConnection()
    {
        QFETCH(bool, writes);
        QFETCH(bool, brokenOff);
        QFETCH(QString, stored);
        db::ConnectionPtr root = testdb::rootConnection(config_.databaseName);
        QVERIFY(root->exec(QStringLiteral("update zvk_qxsz set ckbt=''")).ok);
        QSemaphore go;
        std::atomic<bool> opened{false};
        // The body asks for its connection only after go, so the cancel and, in one row, the
        // break-off below both come first.
        WorkerJob* job = WorkerJob::start([&](WorkerContext& ctx) {
            go.acquire();
            db::Connection* c = ctx.database();
            opened = c != nullptr;
            if (c)
                db::runInTransaction(c, [&] { return c->exec(QStringLiteral("update zvk_qxsz set ckbt='written'")).ok; });
        });
        if (writes)
            job->finishWritesWhenCancelled();
        app::cancelAllWorkerJobs();
        if (brokenOff)
            job->breakOff();
        go.release();
        QVERIFY(app::waitForAllWorkerJobs(30000));
        // Only a write told to finish and not broken off still gets a connection after the cancel.
        // The read and the broken-off write get none, so nothing is stored.
        QCOMPARE(bool(opened), !stored.isEmpty());
        QCOMPARE(root->query(QStringLiteral("select ckbt from zvk_qxsz")).readText(0), stored);
    }

    // A wait of the job's outside its connection (a transfer to another
    // server) is ended by the action it sets: when the job is broken off,
    // or at once when it was already, and never by a plain cancel of a
    // write told to finish.
    void breakOffAction_data()
    {
        QTest::addColumn<bool>("writes");
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("runs");
        QTest::newRow("a read, cancelled") << false << "cancel" << true;
        QTest::newRow("a write told to finish, cancelled") << true << "cancel" << false;
        QTest::newRow("a write told to finish, the window closed") << true << "close" << true;
        QTest::newRow("a write broken off before the action is set") << true << "before" << true;
    }
    void breakOffAction()
    {
        QFETCH(bool, writes);
        QFETCH(QString, how);
        QFETCH(bool, runs);
        QSemaphore go, set, woken;
        std::atomic<bool> ran{false};
        std::atomic<bool> wokenInTime{false};
        // After go the body sets up its action and then waits up to 3 s for the action to run.
        WorkerJob* job = WorkerJob::start([&](WorkerContext& ctx) {
            go.acquire();
            // In the "before" row the job is already cancelled and broken off when this action is
            // set, so it is expected to run at once.
            const app::BreakOffAction action(ctx, [&] {
                ran = true;
                woken.release();
            });
            set.release();
            // wokenInTime is true only if the action ran within 3 s. In the row where it must not
            // run, the body just returns after the 3 s, so the wait below still ends.
            wokenInTime = woken.tryAcquire(1, 3000);
        });
        if (writes)
            job->finishWritesWhenCancelled();
        if (how == QLatin1String("before")) {
            job->cancel();
            job->breakOff();
        }
        go.release();
        QVERIFY(set.tryAcquire(1, 30000));
        // A plain cancel is enough to run the action of a read. "close" goes through
        // stopAllWorkerJobs with a 200 ms wait, after which the write told to finish is broken
        // off, since its body is waiting on a semaphore and not on a commit.
        if (how == QLatin1String("cancel"))
            job->cancel();
        else if (how == QLatin1String("close"))
            QVERIFY(app::stopAllWorkerJobs(200));
        QVERIFY(app::waitForAllWorkerJobs(30000));
        QCOMPARE(bool(ran), runs);
        QCOMPARE(bool(wokenInTime), runs);
    }

    void jobWithoutADatabase()
    {
        ClientConfiguration bad = config_;
        bad.databasePort = 1;  // nothing listens there
        app::clientConfiguration() = bad;
        Receiver rx;
        bool queryFailed = false;
        WorkerJob* job = WorkerJob::start([&queryFailed](WorkerContext& ctx) {
            // ctx.database() returns null when the connection cannot be opened, and the body
            // reports that as a message.
            if (!ctx.database())
                ctx.message(QStringLiteral("no connection"));
            // runQuery is given the null connection and returns an invalid result instead of
            // throwing, so the body goes on to finish.
            queryFailed = !db::runQuery(ctx.database(), QStringLiteral("select 1")).isValid();
        });
        rx.attach(job);
        QTRY_VERIFY_WITH_TIMEOUT(rx.finished, 30000);
        QCOMPARE(rx.texts, QStringList{QStringLiteral("message:no connection")});
        QVERIFY(queryFailed);
    }

    void failingBodyStillFinishes()
    {
        Receiver rx;
        // The exception leaves the body, yet finished is still delivered and the job is no longer
        // counted as running.
        WorkerJob* job = WorkerJob::start([](WorkerContext& ctx) {
            ctx.progress(QStringLiteral("before"));
            throw std::runtime_error("broken");
        });
        rx.attach(job);
        QTRY_VERIFY_WITH_TIMEOUT(rx.finished, 30000);
        // The progress text sent before the throw is still delivered.
        QCOMPARE(rx.texts, QStringList{QStringLiteral("progress:before")});
        QCOMPARE(app::runningWorkerJobCount(), 0);
    }
};

QTEST_MAIN(WorkerJobTest)
#include "worker_job_test.moc"
