// The set-up tool run by an association's administrator against a shared
// server over TCP: a new database gets its tables, seed rows, a limited
// application account and a hashed "admin" whose printed password logs in;
// a database that already holds the tables is refused and left untouched; a
// server that is not secure gets the certificate instructions; the settings
// and the CA certificate handed to the schools work from any folder.
#include "admin/LoginCheck.h"
#include "app/ClientConfiguration.h"
#include "db/Codes.h"
#include "db/DatabaseInstaller.h"
#include "db/PasswordHash.h"
#include "support/ServerWithoutTls.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kDatabase = QStringLiteral("t_shared_setup");
const QString kAppUser = QStringLiteral("t_shared_app");
const QString kAdmin = QStringLiteral("t_shared_dba");

struct ToolRun {
    int exitCode = -1;
    QString out, err;
};

}  // namespace

class SharedServerSetupTest : public QObject {
    Q_OBJECT
    db::ConnectionPtr owner_;
    QString adminPassword_;
    QTemporaryDir dir_;

    // The tool against the test server (or another port), started in
    // workingFolder when one is given.
    ToolRun runTool(const QString& host, const QStringList& more, const QString& workingFolder = {},
                    unsigned port = 0)
    {
        QProcess tool;
        if (!workingFolder.isEmpty())
            tool.setWorkingDirectory(workingFolder);
        const QString portText =
            port != 0 ? QString::number(port) : QString::fromLocal8Bit(qgetenv("TARVIX_TEST_PORT"));
        tool.start(QString::fromLocal8Bit(qgetenv("TARVIX_BINARY_DIR")) + QStringLiteral("/tools/tarvix-initdb"),
                   QStringList{QStringLiteral("--host"), host, QStringLiteral("--port"), portText,
                               QStringLiteral("--admin-user"), kAdmin, QStringLiteral("--database"), kDatabase,
                               QStringLiteral("--app-user"), kAppUser, QStringLiteral("--app-host"),
                               QStringLiteral("127.0.0.1")} +
                       more);
        // The administrator's password goes in on standard input, as typed.
        tool.write(adminPassword_.toUtf8() + '\n');
        tool.closeWriteChannel();
        ToolRun r;
        if (!tool.waitForFinished(120000))
            return r;
        r.exitCode = tool.exitCode();
        r.out = QString::fromLocal8Bit(tool.readAllStandardOutput());
        r.err = QString::fromLocal8Bit(tool.readAllStandardError());
        return r;
    }

    void dropEverything()
    {
        owner_->exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(kDatabase));
        owner_->exec(QStringLiteral("DROP USER IF EXISTS '%1'@'127.0.0.1'").arg(kAppUser));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        owner_ = testdb::rootConnection();
        adminPassword_ = db::randomPassword(20);
        // The administrator's own account, which reaches the server over TCP.
        for (const char* host : {"127.0.0.1", "localhost"}) {
            const QString account = QStringLiteral("'%1'@'%2'").arg(kAdmin, QLatin1String(host));
            QVERIFY(owner_->exec(QStringLiteral("DROP USER IF EXISTS %1").arg(account)).ok);
            QVERIFY(owner_->exec(QStringLiteral("CREATE USER %1 IDENTIFIED BY '%2'").arg(account, adminPassword_)).ok);
            QVERIFY(owner_->exec(QStringLiteral("GRANT ALL PRIVILEGES ON *.* TO %1 WITH GRANT OPTION").arg(account)).ok);
        }
    }
    void init() { dropEverything(); }
    void cleanupTestCase() { dropEverything(); }

    void newDatabaseOnASharedServer_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("tls");
        QTest::newRow("on the server itself") << QStringLiteral("127.0.0.1") << false;
        QTest::newRow("from another machine, over TLS") << QStringLiteral("127.0.0.2") << true;
    }
    void newDatabaseOnASharedServer()
    {
        QFETCH(QString, host);
        QFETCH(bool, tls);
        const QString configPath = dir_.filePath(QStringLiteral("school.ini"));
        QStringList more{QStringLiteral("--config"), configPath, QStringLiteral("--regions"),
                         QString::fromLocal8Bit(qgetenv("TARVIX_SOURCE_DIR")) + QStringLiteral("/src/db/regions.txt")};
        if (tls)
            more << QStringLiteral("--ca-file") << QString::fromLocal8Bit(qgetenv("TARVIX_TEST_TLS_CA"));
        const ToolRun run = runTool(host, more);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY(!run.out.contains(adminPassword_) && !run.err.contains(adminPassword_));
        // Reached on its own machine, the server's TLS is still to be set up.
        QCOMPARE(run.out.contains(QStringLiteral("ssl_cert")), !tls);

        // The settings file for the schools reaches the new database with the
        // limited account.
        const ClientConfiguration config = loadClientConfiguration(configPath);
        QCOMPARE(config.databaseServer, host);
        QCOMPARE(config.databaseAccount, kAppUser);
        QCOMPARE(config.databaseName, kDatabase);
        QVERIFY(!config.localServer);
        QCOMPARE(!config.databaseCaFile.isEmpty(), tls);
        QCOMPARE(QFile::permissions(configPath) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        db::DbError err;
        db::ConnectionPtr app = db::connectDatabase(config.connectionParams(), &err);
        QVERIFY2(app, qPrintable(err.message));
        QVERIFY(app->query(QStringLiteral("select count(*) from zvk_qyb")).readInt("count(*)") > 0);
        QVERIFY(app->query(QStringLiteral("select count(*) from zvk_zbb")).readInt("count(*)") > 0);
        // Rows only: no tables, and no other database.
        QVERIFY(!app->exec(QStringLiteral("create table zvk_extra (a int)")).ok);
        QVERIFY(!app->query(QStringLiteral("select count(*) from mysql.user")).isValid());
        db::ResultSet grants = owner_->query(
            QStringLiteral("select count(*) as n from information_schema.SCHEMA_PRIVILEGES where GRANTEE=? "
                           "and TABLE_SCHEMA<>?"),
            {QStringLiteral("'%1'@'127.0.0.1'").arg(kAppUser), kDatabase});
        QCOMPARE(grants.readInt("n"), 0);

        // "admin" is stored hashed and logs in with the printed password.
        const QRegularExpressionMatch printed =
            QRegularExpression(QStringLiteral("user name: admin\\s+password:\\s+(\\S+)")).match(run.out);
        QVERIFY(printed.hasMatch());
        const QString stored =
            app->query(QStringLiteral("select mm from zvk_yhb where yhm='admin'")).readText(QStringLiteral("mm"));
        QVERIFY(passwords::isPasswordHash(stored));
        const login::LoginOutcome o =
            login::checkLogin(app.get(), db::UserRole::Super, QStringLiteral("admin"), printed.captured(1), {});
        QVERIFY2(o.ok, qPrintable(o.message));
    }

    // TLS comes first: the refusal says how to give the server a
    // certificate for the name the schools use, and nothing is changed.
    void serverThatIsNotSecureGetsTheCertificateInstructions_data()
    {
        QTest::addColumn<bool>("withoutTls");
        QTest::newRow("server without TLS") << true;
        QTest::newRow("certificate that does not verify") << false;
    }
    void serverThatIsNotSecureGetsTheCertificateInstructions()
    {
        QFETCH(bool, withoutTls);
        std::optional<testdb::ServerWithoutTls> plainServer;
        unsigned port = 0;
        if (withoutTls) {
            plainServer.emplace();
            port = plainServer->port();
            QVERIFY(port != 0);
        }
        const QString configPath = dir_.filePath(QStringLiteral("refused/school.ini"));
        const ToolRun run = runTool(QStringLiteral("127.0.0.2"), {QStringLiteral("--config"), configPath}, {}, port);
        QCOMPARE(run.exitCode, 1);
        for (const QString& part :
             {QStringLiteral("no TLS"), QStringLiteral("openssl req -x509"), QStringLiteral("subjectAltName=IP:127.0.0.2"),
              QStringLiteral("[mariadb]"), QStringLiteral("[mysqld]"), QStringLiteral("ssl_cert"),
              QStringLiteral("ssl_key"), QStringLiteral("--ca-file ca.pem")})
            QVERIFY2(run.err.contains(part), qPrintable(part + QStringLiteral(" missing in:\n") + run.err));
        QVERIFY(!QFile::exists(configPath));
        QVERIFY(!db::databaseExists(owner_.get(), kDatabase));
    }

    // The settings name the CA file relatively, beside them: the two files
    // handed to a school connect whatever folder the client starts in.
    void relativeCaFileConnectsFromAnyFolder()
    {
        QTemporaryDir admin, school, elsewhere;
        QVERIFY(admin.isValid() && school.isValid() && elsewhere.isValid());
        const QString ca = QString::fromLocal8Bit(qgetenv("TARVIX_TEST_TLS_CA"));
        QVERIFY(QFile::copy(ca, admin.filePath(QStringLiteral("ca.pem"))));
        const QString configPath = admin.filePath(QStringLiteral("handover/school.ini"));
        const ToolRun run = runTool(QStringLiteral("127.0.0.2"),
                                    {QStringLiteral("--config"), QStringLiteral("handover/school.ini"),
                                     QStringLiteral("--ca-file"), QStringLiteral("ca.pem")},
                                    admin.path());
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY(run.out.contains(QStringLiteral("~/.config/tarvix/")));
        QCOMPARE(QSettings(configPath, QSettings::IniFormat).value(QStringLiteral("database/caFile")).toString(),
                 QStringLiteral("ca.pem"));
        QFile original(ca), copied(admin.filePath(QStringLiteral("handover/ca.pem")));
        QVERIFY(original.open(QIODevice::ReadOnly) && copied.open(QIODevice::ReadOnly));
        QCOMPARE(copied.readAll(), original.readAll());

        // At the school, both files in one folder; the client started elsewhere.
        for (const QString& name : {QStringLiteral("school.ini"), QStringLiteral("ca.pem")})
            QVERIFY(QFile::copy(admin.filePath(QStringLiteral("handover/") + name), school.filePath(name)));
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(elsewhere.path()));
        const ClientConfiguration config = loadClientConfiguration(school.filePath(QStringLiteral("school.ini")));
        db::DbError err;
        db::ConnectionPtr app = db::connectDatabase(config.connectionParams(), &err);
        QDir::setCurrent(before);
        QVERIFY2(app, qPrintable(err.userMessage() + QLatin1Char(' ') + err.message));
        QVERIFY(app->query(QStringLiteral("select count(*) from zvk_zbb")).readInt("count(*)") > 0);
    }

    // A ca.pem of another CA where the settings go is not overwritten, and
    // nothing on the server changes.
    void anotherCaFileWhereTheSettingsGoIsRefused()
    {
        QTemporaryDir handover;
        QVERIFY(handover.isValid());
        QVERIFY(QFile::copy(QString::fromLocal8Bit(qgetenv("TARVIX_TEST_TLS_WRONG_CA")),
                            handover.filePath(QStringLiteral("ca.pem"))));
        const ToolRun run = runTool(QStringLiteral("127.0.0.2"),
                                    {QStringLiteral("--config"), handover.filePath(QStringLiteral("school.ini")),
                                     QStringLiteral("--ca-file"),
                                     QString::fromLocal8Bit(qgetenv("TARVIX_TEST_TLS_CA"))});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(QStringLiteral("another CA certificate")), qPrintable(run.err));
        QVERIFY(!db::databaseExists(owner_.get(), kDatabase));
        QVERIFY(!QFile::exists(handover.filePath(QStringLiteral("school.ini"))));
    }

    void databaseWithTablesIsRefusedUntouched()
    {
        const QString first = dir_.filePath(QStringLiteral("first.ini"));
        QCOMPARE(runTool(QStringLiteral("127.0.0.1"), {QStringLiteral("--config"), first}).exitCode, 0);
        const ClientConfiguration config = loadClientConfiguration(first);
        db::ConnectionPtr app = db::connectDatabase(config.connectionParams());
        QVERIFY(app);
        QVERIFY(app->exec(QStringLiteral("insert into zvk_qyb (qymc) values ('学校自己的区')")).ok);
        const QString adminHash = app->query(QStringLiteral("select mm from zvk_yhb where yhm='admin'")).readText("mm");

        // A second run changes nothing and writes no settings file.
        const QString second = dir_.filePath(QStringLiteral("second.ini"));
        const ToolRun again = runTool(QStringLiteral("127.0.0.1"), {QStringLiteral("--config"), second});
        QCOMPARE(again.exitCode, 1);
        QVERIFY2(again.err.contains(QStringLiteral("already holds tables")), qPrintable(again.err));
        QVERIFY(!QFile::exists(second));
        db::ConnectionPtr stillThere = db::connectDatabase(config.connectionParams());
        QVERIFY2(stillThere, "the first settings file no longer works");
        QCOMPARE(stillThere->query(QStringLiteral("select count(*) from zvk_qyb where qymc='学校自己的区'"))
                     .readInt("count(*)"),
                 1);
        QCOMPARE(stillThere->query(QStringLiteral("select mm from zvk_yhb where yhm='admin'")).readText("mm"),
                 adminHash);
    }

    void wrongAdministratorPasswordChangesNothing()
    {
        const QString saved = adminPassword_;
        adminPassword_ = QStringLiteral("not-the-password");
        const ToolRun run =
            runTool(QStringLiteral("127.0.0.1"), {QStringLiteral("--config"), dir_.filePath(QStringLiteral("x.ini"))});
        adminPassword_ = saved;
        QCOMPARE(run.exitCode, 1);
        QVERIFY(!db::databaseExists(owner_.get(), kDatabase));
        QVERIFY(!QFile::exists(dir_.filePath(QStringLiteral("x.ini"))));
    }
};

QTEST_GUILESS_MAIN(SharedServerSetupTest)
#include "shared_server_setup_test.moc"
