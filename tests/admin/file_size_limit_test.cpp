// The program under a file-size limit as a user's shell sets it (ulimit -f),
// the signal of a write past it left at its default action: an export past
// the limit, to the local Access file (权根管理 → 导出到本地数据库) or to a
// spreadsheet, fails with its message and keeps the file that was there,
// and the program goes on. The limit and the signal are set for a process
// from its start, so the checks run in a child: this test program again,
// under the limit, which starts as the program does.
#include "admin/DataCleanupGroup.h"
#include "admin/PermissionsPage.h"
#include "app/AppSetup.h"
#include "app/WorkerJob.h"
#include "exchange/SheetExport.h"
#include "support/FileBytes.h"
#include "ui/Dialogs.h"
#include "AdminTestSupport.h"

#include <QDir>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <sys/resource.h>

using testdb::fileBytes;

namespace {

// Set in the child that runs under the limit.
const char* const kUnderLimit = "TARVIX_TEST_UNDER_FILE_SIZE_LIMIT";
// Smaller than either file: an Access file and the template of an export
// are larger than this before a row is in.
constexpr rlim_t kLimit = 8192;

// Runs the test function of this program named function in a child whose
// files may not grow past kLimit, with the signal of a write past it at its
// default action. The child's output; exit code -1 when it did not end by
// itself (a signal ended it).
std::pair<int, QString> runUnderLimit(const QString& function)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kUnderLimit), QStringLiteral("1"));
    // A database of its own, apart from the one of this program.
    environment.insert(QStringLiteral("TARVIX_TEST_NAME"),
                       environment.value(QStringLiteral("TARVIX_TEST_NAME")) + QStringLiteral("_child"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.setChildProcessModifier([] {
        std::signal(SIGXFSZ, SIG_DFL);
        const rlimit limit{kLimit, kLimit};
        setrlimit(RLIMIT_FSIZE, &limit);
    });
    child.start(QCoreApplication::applicationFilePath(), {function});
    const bool ended = child.waitForFinished(300000);
    const QString output = QString::fromLocal8Bit(child.readAll());
    if (!ended || child.exitStatus() != QProcess::NormalExit)
        return {-1, output};
    return {child.exitCode(), output};
}

}  // namespace

class FileSizeLimitTest : public QObject {
    Q_OBJECT
    static bool underLimit() { return qEnvironmentVariableIsSet(kUnderLimit); }

private slots:
    void exportsPastTheLimitFailAndTheProgramGoesOn()
    {
        if (!underLimit()) {
            const auto [exitCode, output] = runUnderLimit(QString::fromLatin1(QTest::currentTestFunction()));
            QVERIFY2(exitCode == 0, qPrintable(QStringLiteral("the child ended with %1:\n%2").arg(exitCode).arg(output)));
            QVERIFY2(output.contains(QStringLiteral("PASS   : FileSizeLimitTest::exportsPastTheLimitFailAndTheProgramGoesOn")),
                     qPrintable(output));
            return;
        }
        // In the child, which starts as the program does.
        app::setUpApplication(*qobject_cast<QApplication*>(QCoreApplication::instance()));
        const app::ClientConfiguration config = testdb::freshDatabase();
        testdb::openLoginConnection(config);
        admintest::startAsAdmin(config);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QByteArray earlier("the file an earlier export left");

        // The local Access file, from its button on the permissions page.
        const QString accessFile = dir.filePath(QStringLiteral("本地.mdb"));
        {
            QFile f(accessFile);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write(earlier) == earlier.size());
        }
        admin::PermissionsPage page;
        ui::DialogScript script;
        script.answerSaveFile(accessFile);
        admintest::child<QPushButton>(&page, "超级按钮15")->click();
        app::WorkerJob* job = page.dataCleanup()->exportJob();
        QVERIFY(job);
        QSignalSpy finished(job, &app::WorkerJob::finished);
        QVERIFY(finished.wait(120000));
        QCOMPARE(script.messages().size(), 1);
        QVERIFY2(script.messages().first().startsWith(QStringLiteral("导出记录失败！\n")), qPrintable(script.messages().first()));
        QCOMPARE(fileBytes(accessFile), earlier);

        // A spreadsheet export, as each page runs it.
        const QString sheet = dir.filePath(QStringLiteral("报名.xls"));
        {
            QFile f(sheet);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write(earlier) == earlier.size());
        }
        QStringList shown;
        exchange::ExportFeedback feedback;
        feedback.message = [&shown](const QString& text, exchange::ExportOutcome) { shown << text; };
        const QStringList titles = exchange::templateTitles(exchange::TemplateId::EntriesExport);
        std::vector<QVariantList> rows;
        for (int i = 1; i <= 50; ++i) {
            QVariantList row{i};
            for (int c = 1; c < titles.size(); ++c)
                row << QStringLiteral("第%1行").arg(i);
            rows.push_back(row);
        }
        QCOMPARE(exchange::exportRows(sheet, exchange::TemplateId::EntriesExport, titles, rows, feedback),
                 exchange::ExportOutcome::RowFailed);
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown.first().startsWith(QStringLiteral("导出数据失败！\n")), qPrintable(shown.first()));
        QCOMPARE(fileBytes(sheet), earlier);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{QStringLiteral("报名.xls"), QStringLiteral("本地.mdb")}));
    }

    void cleanupTestCase()
    {
        app::cancelAllWorkerJobs();
        app::waitForAllWorkerJobs(60000);
    }
};

QTEST_MAIN(FileSizeLimitTest)
#include "file_size_limit_test.moc"
