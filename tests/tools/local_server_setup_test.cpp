// The set-up tool on the local server, through its socket, as ./run runs it:
// the application account reaches its own database and no other whose name
// differs only where its name has a "_"; names beyond letters, digits and _
// are refused before anything is made; a refused account statement names no
// password and leaves no database whose "admin" password nobody saw. After
// each, the same command (the cause mended) succeeds.
#include "app/ClientConfiguration.h"
#include "db/DatabaseInstaller.h"
#include "support/FileBytes.h"
#include "support/PrivateServer.h"
#include "support/SetUpTool.h"
#include "support/TestDatabase.h"

#include <QTemporaryDir>
#include <QtTest>

using testdb::fileBytes;

namespace {

const QString kDatabase = QStringLiteral("t_sock_x1");
// Differs from kDatabase at its "_" only.
const QString kLookalike = QStringLiteral("t_sockZx1");
const QString kAppUser = QStringLiteral("t_sock_app");

}  // namespace

class LocalServerSetupTest : public QObject {
    Q_OBJECT
    db::ConnectionPtr owner_;
    QTemporaryDir dir_;

    static testdb::SetUpToolRun runLocal(const QString& socket, unsigned port, const QString& configPath,
                                         const QString& database = kDatabase, const QString& appUser = kAppUser)
    {
        return testdb::runSetUpTool({QStringLiteral("--socket"), socket, QStringLiteral("--port"),
                                     QString::number(port), QStringLiteral("--database"), database,
                                     QStringLiteral("--app-user"), appUser, QStringLiteral("--config"), configPath});
    }
    static testdb::SetUpToolRun runOnTestServer(const QString& configPath, const QString& database = kDatabase,
                                                const QString& appUser = kAppUser)
    {
        return runLocal(qEnvironmentVariable("TARVIX_TEST_SOCKET"), qEnvironmentVariable("TARVIX_TEST_PORT").toUInt(),
                        configPath, database, appUser);
    }

    static void dropEverything(db::Connection* owner)
    {
        for (const QString& database : {kDatabase, kLookalike, QStringLiteral("%")})
            owner->exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(database));
        // The names as SQL texts: the second is ab\.
        for (const char* user : {"'t_sock_app'", "'ab\\\\'"})
            for (const char* host : {"localhost", "127.0.0.1"})
                owner->exec(QStringLiteral("DROP USER IF EXISTS %1@'%2'").arg(QLatin1String(user), QLatin1String(host)));
    }

    static int accountsNamed(db::Connection* owner, const QString& user)
    {
        return owner->query(QStringLiteral("select count(*) as n from mysql.user where User=?"), {user}).readInt("n");
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        owner_ = testdb::rootConnection();
        QVERIFY(owner_);
    }
    void init() { dropEverything(owner_.get()); }
    void cleanupTestCase() { dropEverything(owner_.get()); }

    void accountReachesItsDatabaseAndNoLookalike()
    {
        QVERIFY(owner_->exec(QStringLiteral("CREATE DATABASE `%1`").arg(kLookalike)).ok);
        QVERIFY(owner_->exec(QStringLiteral("CREATE TABLE `%1`.t (a int)").arg(kLookalike)).ok);
        QVERIFY(owner_->exec(QStringLiteral("INSERT INTO `%1`.t VALUES (1)").arg(kLookalike)).ok);
        const QString configPath = dir_.filePath(QStringLiteral("lookalike/tarvix.ini"));

        for (const bool first : {true, false}) {
            const testdb::SetUpToolRun run = runOnTestServer(configPath);
            QVERIFY2(run.exitCode == 0, qPrintable(run.err));
            // A new database only the first time, and its password then.
            QCOMPARE(run.out.contains(QStringLiteral("user name: admin")), first);
            QVERIFY(testdb::settingsReachDatabase(configPath));
            db::ConnectionParams app = app::loadClientConfiguration(configPath).connectionParams();
            db::ConnectionPtr onOwn = db::connectDatabase(app);
            QVERIFY(onOwn);
            QVERIFY(!onOwn->query(QStringLiteral("select count(*) as n from `%1`.t").arg(kLookalike)).isValid());
            QVERIFY(!onOwn->exec(QStringLiteral("insert into `%1`.t values (2)").arg(kLookalike)).ok);
            app.database = kLookalike;
            QVERIFY(!db::connectDatabase(app));
        }
        QCOMPARE(owner_->query(QStringLiteral("select count(*) as n from `%1`.t").arg(kLookalike)).readInt("n"), 1);
    }

    void namesBeyondLettersDigitsAndUnderscoreAreRefused_data()
    {
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("appUser");
        QTest::newRow("database name %, every database") << QStringLiteral("%") << kAppUser;
        QTest::newRow("backslash in the account name") << kDatabase << QStringLiteral("ab\\");
    }
    void namesBeyondLettersDigitsAndUnderscoreAreRefused()
    {
        QFETCH(QString, database);
        QFETCH(QString, appUser);
        const QString configPath = dir_.filePath(QStringLiteral("names/tarvix.ini"));
        QFile::remove(configPath);
        const testdb::SetUpToolRun refused = runOnTestServer(configPath, database, appUser);
        QCOMPARE(refused.exitCode, 1);
        QVERIFY2(refused.err.contains(QStringLiteral("database and account names may hold only letters, digits and _")),
                 qPrintable(refused.err));
        QVERIFY(!db::databaseExists(owner_.get(), database));
        QVERIFY(!db::databaseExists(owner_.get(), kDatabase));
        QCOMPARE(accountsNamed(owner_.get(), appUser), 0);
        QVERIFY(!QFile::exists(configPath));

        // With plain names, the same command.
        const testdb::SetUpToolRun again = runOnTestServer(configPath);
        QVERIFY2(again.exitCode == 0, qPrintable(again.err));
        QVERIFY(testdb::settingsReachDatabase(configPath));
    }

    // A server whose password policy refuses the account's password: the
    // message says so without the password, the database the run made is
    // gone (its "admin" password was never shown) and the settings file is
    // as it was; without the policy the same command sets the server up.
    void refusedAccountPasswordIsNamedNowhere()
    {
        testdb::PrivateServer server;
        QVERIFY(server.isRunning());
        db::ConnectionPtr owner = server.rootConnection();
        QVERIFY(owner);
        QVERIFY(owner->exec(QStringLiteral("INSTALL SONAME 'simple_password_check'")).ok);

        // The password the settings hold is the one the account gets.
        const QString password = QStringLiteral("KnownPassword24Letters7x");
        app::ClientConfiguration earlier;
        earlier.databaseServer = QStringLiteral("127.0.0.1");
        earlier.databasePort = server.port();
        earlier.databaseAccount = kAppUser;
        earlier.databasePassword = password;
        earlier.databaseName = kDatabase;
        earlier.localServer = true;
        const QString configPath = dir_.filePath(QStringLiteral("policy/tarvix.ini"));
        QVERIFY(app::saveClientConfiguration(earlier, configPath));
        const QByteArray before = fileBytes(configPath);

        const testdb::SetUpToolRun refused = runLocal(server.socket(), server.port(), configPath);
        QCOMPARE(refused.exitCode, 1);
        QVERIFY2(refused.err.contains(QStringLiteral("cannot create the account")), qPrintable(refused.err));
        QVERIFY2(!refused.err.contains(password) && !refused.out.contains(password), qPrintable(refused.err));
        QVERIFY(!refused.out.contains(QStringLiteral("user name: admin")));
        QVERIFY(!db::databaseExists(owner.get(), kDatabase));
        QCOMPARE(accountsNamed(owner.get(), kAppUser), 0);
        QCOMPARE(fileBytes(configPath), before);

        QVERIFY(owner->exec(QStringLiteral("UNINSTALL SONAME 'simple_password_check'")).ok);
        const testdb::SetUpToolRun again = runLocal(server.socket(), server.port(), configPath);
        QVERIFY2(again.exitCode == 0, qPrintable(again.err));
        QVERIFY(again.out.contains(QStringLiteral("user name: admin")));
        QCOMPARE(app::loadClientConfiguration(configPath).databasePassword, password);
        QVERIFY(testdb::settingsReachDatabase(configPath));
    }
};

QTEST_GUILESS_MAIN(LocalServerSetupTest)
#include "local_server_setup_test.moc"
