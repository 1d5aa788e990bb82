// The set-up tool on the local server, through its socket, as ./run runs it:
// the application account reaches its own database and no other whose name
// differs only where its name has a "_"; names beyond letters, digits and _
// (a line break after them too) are refused before anything is made; a
// refused account statement names no password and leaves no database whose
// "admin" password nobody saw; a run that ends early (an interrupt at any
// step, output that cannot be written, no room for the settings) takes back
// what it made and gives an account that was there its earlier password.
// After each, the same command (the cause mended) succeeds.
#include "app/ClientConfiguration.h"
#include "db/DatabaseInstaller.h"
#include "support/FileBytes.h"
#include "support/PrivateServer.h"
#include "support/SetUpTool.h"
#include "support/TestDatabase.h"

#include "support/PausedServer.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <csignal>

using testdb::fileBytes;
using Output = testdb::SetUpToolEnd::Output;

namespace {

const QString kDatabase = QStringLiteral("t_sock_x1");
// Differs from kDatabase at its "_" only.
const QString kLookalike = QStringLiteral("t_sockZx1");
const QString kAppUser = QStringLiteral("t_sock_app");

// What is there before a run that ends early.
enum Before {
    NothingYet,
    // The database and the account, and settings that log in with a
    // password the tool does not take as its own.
    SettingsWithForeignPassword,
    // The database, the account and its settings; --config names another path.
    SettingsElsewhere,
};

}  // namespace

class LocalServerSetupTest : public QObject {
    Q_OBJECT
    db::ConnectionPtr owner_;
    QTemporaryDir dir_;

    static testdb::SetUpToolRun runLocal(const QString& socket, unsigned port, const QString& configPath,
                                         const QString& database = kDatabase, const QString& appUser = kAppUser,
                                         std::optional<qint64> roomInFiles = std::nullopt,
                                         const testdb::SetUpToolEnd& end = {})
    {
        return testdb::runSetUpTool({QStringLiteral("--socket"), socket, QStringLiteral("--port"),
                                     QString::number(port), QStringLiteral("--database"), database,
                                     QStringLiteral("--app-user"), appUser, QStringLiteral("--config"), configPath},
                                    {}, {}, roomInFiles, end);
    }
    static testdb::SetUpToolRun runOnTestServer(const QString& configPath, const QString& database = kDatabase,
                                                const QString& appUser = kAppUser,
                                                std::optional<qint64> roomInFiles = std::nullopt,
                                                const testdb::SetUpToolEnd& end = {})
    {
        return runLocal(qEnvironmentVariable("TARVIX_TEST_SOCKET"), qEnvironmentVariable("TARVIX_TEST_PORT").toUInt(),
                        configPath, database, appUser, roomInFiles, end);
    }

    static void dropEverything(db::Connection* owner)
    {
        for (const QString& database : {kDatabase, kLookalike, QStringLiteral("%")})
            owner->exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(database));
        // Every account of the names tried, whatever its host (also one a
        // line break made, should a run have made it).
        db::ResultSet accounts = owner->query(
            QStringLiteral("select User, Host from mysql.user where User like 't\\_sock\\_app%' or User='ab\\\\'"));
        const auto quoted = [](QString text) {
            text.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("''"));
            return QLatin1Char('\'') + text + QLatin1Char('\'');
        };
        for (accounts.seekRow(0); !accounts.atEnd(); accounts.nextRow())
            owner->exec(QStringLiteral("DROP USER IF EXISTS %1@%2")
                            .arg(quoted(accounts.readText(QStringLiteral("User"))),
                                 quoted(accounts.readText(QStringLiteral("Host")))));
    }

    static QString adminHash(db::Connection* owner)
    {
        return owner->query(QStringLiteral("select mm from `%1`.zvk_yhb where yhm='admin'").arg(kDatabase)).readText("mm");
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
        QTest::addColumn<QString>("refusal");  // which value, and why
        QTest::newRow("database name %, every database")
            << QStringLiteral("%") << kAppUser
            << QStringLiteral("the database name \"%\" is refused: it holds other characters than letters, digits and _");
        QTest::newRow("backslash in the account name")
            << kDatabase << QStringLiteral("ab\\")
            << QStringLiteral("the account name \"ab\\\\\" is refused: it holds other characters");
        QTest::newRow("line break after the account name")
            << kDatabase << kAppUser + QLatin1Char('\n')
            << QStringLiteral("the account name \"t_sock_app\\n\" is refused: it holds other characters");
        QTest::newRow("line break after the database name")
            << kDatabase + QLatin1Char('\n') << kAppUser
            << QStringLiteral("the database name \"t_sock_x1\\n\" is refused: it holds other characters");
        QTest::newRow("account name of 65 characters")
            << kDatabase << QString(65, QLatin1Char('a'))
            << QStringLiteral("is refused: it has 65 characters, more than 64");
        QTest::newRow("empty account name") << kDatabase << QString()
                                            << QStringLiteral("the account name \"\" is refused: it is empty");
    }
    void namesBeyondLettersDigitsAndUnderscoreAreRefused()
    {
        QFETCH(QString, database);
        QFETCH(QString, appUser);
        QFETCH(QString, refusal);
        const QString configPath = dir_.filePath(QStringLiteral("names/tarvix.ini"));
        QFile::remove(configPath);
        const testdb::SetUpToolRun refused = runOnTestServer(configPath, database, appUser);
        QCOMPARE(refused.exitCode, 1);
        QVERIFY2(refused.err.contains(QStringLiteral("database and account names may hold only letters, digits and _")),
                 qPrintable(refused.err));
        QVERIFY2(refused.err.contains(refusal), qPrintable(refused.err));
        QVERIFY2(refused.err.contains(QStringLiteral("nothing was changed")), qPrintable(refused.err));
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
        testdb::PrivateServer& server = privateServer();
        QVERIFY(server.isRunning());
        db::ConnectionPtr owner = server.rootConnection();
        QVERIFY(owner);
        dropEverything(owner.get());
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

    // The checks of names, host and password hold for the whole text: a line
    // break after a value that is plain up to it makes it not plain.
    void plainChecksHoldForTheWholeText_data()
    {
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("appUser");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("host");
        const QString password = QStringLiteral("Plain0123456789Plain012");
        QTest::newRow("database name") << kDatabase + QLatin1Char('\n') << kAppUser << password
                                       << QStringLiteral("127.0.0.1");
        QTest::newRow("account name") << kDatabase << kAppUser + QLatin1Char('\n') << password
                                      << QStringLiteral("127.0.0.1");
        QTest::newRow("password") << kDatabase << kAppUser << password + QLatin1Char('\n')
                                  << QStringLiteral("127.0.0.1");
        QTest::newRow("host") << kDatabase << kAppUser << password << QStringLiteral("127.0.0.1\n");
    }
    void plainChecksHoldForTheWholeText()
    {
        QFETCH(QString, database);
        QFETCH(QString, appUser);
        QFETCH(QString, password);
        QFETCH(QString, host);
        QCOMPARE(db::isPlainName(database), !database.endsWith(QLatin1Char('\n')));
        QCOMPARE(db::isPlainName(appUser), !appUser.endsWith(QLatin1Char('\n')));
        QCOMPARE(db::isPlainHost(host), !host.endsWith(QLatin1Char('\n')));
        QVERIFY(owner_->exec(QStringLiteral("CREATE DATABASE `%1`").arg(kDatabase)).ok);
        QString error;
        QVERIFY(!db::grantApplicationAccount(owner_.get(), database, appUser, password, &error, {host}));
        QCOMPARE(error, QStringLiteral("account, host, database or password not plain"));
        QCOMPARE(owner_->query(QStringLiteral("select count(*) as n from mysql.user where User like 't\\_sock\\_app%'"))
                     .readInt("n"),
                 0);
    }

    // Settings whose password ends in a line break: not a password the tool
    // takes as its own, so the account gets a new one, which the settings
    // then hold.
    void settingsPasswordWithALineBreakIsReplaced()
    {
        const QString configPath = dir_.filePath(QStringLiteral("linebreak/tarvix.ini"));
        app::ClientConfiguration earlier;
        earlier.databaseServer = QStringLiteral("127.0.0.1");
        earlier.databasePort = qEnvironmentVariable("TARVIX_TEST_PORT").toUInt();
        earlier.databaseAccount = kAppUser;
        earlier.databasePassword = QStringLiteral("KnownPassword24Letters7x\n");
        earlier.databaseName = kDatabase;
        earlier.localServer = true;
        QVERIFY(app::saveClientConfiguration(earlier, configPath));
        QCOMPARE(app::loadClientConfiguration(configPath).databasePassword, earlier.databasePassword);

        const testdb::SetUpToolRun run = runOnTestServer(configPath);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        const QString password = app::loadClientConfiguration(configPath).databasePassword;
        QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9]{24}")))
                     .match(password)
                     .hasMatch(),
                 qPrintable(password));
        QVERIFY(testdb::settingsReachDatabase(configPath));
    }

    // However a run ends before it is done, what it made is gone and what it
    // changed is as it was: a new database whose "admin" password was never
    // shown, or the password of an account that was there, which the
    // clients' settings hold. The interrupts and failed output leave the
    // signals at their default, as a user's shell does; the same command
    // then succeeds.
    void runThatEndsEarlyIsUndone_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<QString>("stopAfter");
        QTest::addColumn<int>("signal");
        QTest::addColumn<int>("output");
        QTest::addColumn<int>("roomInFiles");  // -1: no limit
        QTest::addColumn<QString>("said");
        const auto interrupt = [](Before before, const char* name, const char* step, int signal, const QString& said) {
            QTest::newRow(name) << int(before) << QString::fromLatin1(step) << signal << int(Output::Captured) << -1
                                << said;
        };
        const auto lost = [](Before before, const char* name, Output output, int room, const QString& said) {
            QTest::newRow(name) << int(before) << QString() << 0 << int(output) << room << said;
        };
        const QString outputLost = QStringLiteral("cannot write to standard output: ");
        const QString givenBack = QStringLiteral("the earlier password of the account 't_sock_app'@'localhost' given "
                                                 "back, the earlier password of the account 't_sock_app'@'127.0.0.1' "
                                                 "given back");

        interrupt(NothingYet, "new database: SIGINT once connected", "connected", SIGINT,
                  QStringLiteral("the run was interrupted (SIGINT)\ntarvix-initdb: the run had made nothing yet"));
        interrupt(NothingYet, "new database: SIGINT after the database was made", "database-made", SIGINT,
                  QStringLiteral("everything this run made is removed again (the database t_sock_x1)"));
        interrupt(NothingYet, "new database: SIGHUP after the tables were laid down", "tables-laid-down", SIGHUP,
                  QStringLiteral("interrupted (SIGHUP"));
        interrupt(NothingYet, "new database: SIGTERM after the account was made", "account-granted", SIGTERM,
                  QStringLiteral("removed again (the account 't_sock_app'@'localhost', the account "
                                 "'t_sock_app'@'127.0.0.1', the database t_sock_x1)"));
        interrupt(NothingYet, "new database: SIGINT after the settings were written", "settings-written", SIGINT,
                  QStringLiteral("the database t_sock_x1, the file "));
        lost(NothingYet, "new database: output to a full disk", Output::FullDisk, -1,
             outputLost + QStringLiteral("No space left on device"));
        lost(NothingYet, "new database: output into a pipe nobody reads", Output::ClosedPipe, -1,
             outputLost + QStringLiteral("Broken pipe"));
        lost(NothingYet, "new database: output appended to a log at its size limit", Output::AppendedToFile, 4096,
             outputLost + QStringLiteral("File too large"));

        lost(SettingsWithForeignPassword, "foreign password: no room for the settings", Output::Captured, 0,
             givenBack);
        lost(SettingsWithForeignPassword, "foreign password: output to a full disk", Output::FullDisk, -1,
             givenBack + QStringLiteral(", the settings file "));
        interrupt(SettingsWithForeignPassword, "foreign password: SIGTERM after the account got a new one",
                  "account-granted", SIGTERM, givenBack);
        interrupt(SettingsWithForeignPassword, "foreign password: SIGHUP after the settings were written",
                  "settings-written", SIGHUP, QStringLiteral(" put back as it was"));

        lost(SettingsElsewhere, "settings elsewhere: no room for them", Output::Captured, 0, givenBack);
        lost(SettingsElsewhere, "settings elsewhere: output into a pipe nobody reads", Output::ClosedPipe, -1,
             givenBack + QStringLiteral(", the file "));
        interrupt(SettingsElsewhere, "settings elsewhere: SIGINT after they were written", "settings-written", SIGINT,
                  givenBack + QStringLiteral(", the file "));
    }
    void runThatEndsEarlyIsUndone()
    {
        QFETCH(int, before);
        QFETCH(QString, stopAfter);
        QFETCH(int, signal);
        QFETCH(int, output);
        QFETCH(int, roomInFiles);
        QFETCH(QString, said);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        // The settings the clients use, and those the run writes.
        const QString clients = folder.filePath(QStringLiteral("clients/tarvix.ini"));
        QString configPath = clients;
        QString hashBefore;
        if (before != NothingYet) {
            const testdb::SetUpToolRun first = runOnTestServer(clients);
            QVERIFY2(first.exitCode == 0, qPrintable(first.err));
            hashBefore = adminHash(owner_.get());
            QVERIFY(!hashBefore.isEmpty());
        }
        if (before == SettingsWithForeignPassword) {
            // Set by hand, shorter than the tool's own.
            for (const char* host : {"localhost", "127.0.0.1"})
                QVERIFY(owner_->exec(QStringLiteral("ALTER USER '%1'@'%2' IDENTIFIED BY 'Foreign12'")
                                         .arg(kAppUser, QLatin1String(host)))
                            .ok);
            app::ClientConfiguration config = app::loadClientConfiguration(clients);
            config.databasePassword = QStringLiteral("Foreign12");
            QVERIFY(app::saveClientConfiguration(config, clients));
        }
        if (before == SettingsElsewhere)
            configPath = folder.filePath(QStringLiteral("elsewhere/tarvix.ini"));
        if (before != NothingYet)
            QVERIFY(testdb::settingsReachDatabase(clients));
        const QByteArray clientsBefore = fileBytes(clients);

        testdb::SetUpToolEnd end;
        end.output = Output(output);
        end.stopAfter = stopAfter;
        end.whileStopped = [signal](qint64 pid) { ::kill(static_cast<pid_t>(pid), signal); };
        if (end.output == Output::AppendedToFile) {
            // A log a few bytes short of the size it may reach.
            end.outputFile = folder.filePath(QStringLiteral("initdb.log"));
            QFile log(end.outputFile);
            QVERIFY(log.open(QIODevice::WriteOnly));
            QVERIFY(log.write(QByteArray(roomInFiles - 10, 'x')) == roomInFiles - 10);
        }
        const testdb::SetUpToolRun failed =
            runOnTestServer(configPath, kDatabase, kAppUser,
                            roomInFiles < 0 ? std::nullopt : std::optional<qint64>(roomInFiles), end);
        QCOMPARE(failed.stopped, !stopAfter.isEmpty());
        QCOMPARE(failed.exitCode, 1);
        QVERIFY2(failed.err.contains(said), qPrintable(failed.err));
        QVERIFY(!failed.out.contains(QStringLiteral("password:")));
        if (before == NothingYet) {
            QVERIFY(!db::databaseExists(owner_.get(), kDatabase));
            QCOMPARE(accountsNamed(owner_.get(), kAppUser), 0);
            QVERIFY(!QFileInfo::exists(QFileInfo(configPath).absolutePath()));
        } else {
            QCOMPARE(adminHash(owner_.get()), hashBefore);
            QCOMPARE(accountsNamed(owner_.get(), kAppUser), 2);
            // The clients' settings as they were, and they still log in.
            QCOMPARE(fileBytes(clients), clientsBefore);
            QVERIFY(testdb::settingsReachDatabase(clients));
            if (configPath != clients)
                QVERIFY(!QFileInfo::exists(QFileInfo(configPath).absolutePath()));
        }

        const testdb::SetUpToolRun again = runOnTestServer(configPath);
        QVERIFY2(again.exitCode == 0, qPrintable(again.err));
        QCOMPARE(again.out.contains(QStringLiteral("user name: admin")), before == NothingYet);
        QVERIFY(testdb::settingsReachDatabase(configPath));
    }

    // Ctrl-C while the server is slow to answer, after the tables were laid
    // down: the run waits for the server, then takes away what it made.
    void interruptWhileTheServerIsSlow()
    {
        QVERIFY(privateServer().isRunning());
        db::ConnectionPtr owner = server_->rootConnection();
        QVERIFY(owner);
        dropEverything(owner.get());
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString configPath = folder.filePath(QStringLiteral("slow/tarvix.ini"));

        testdb::SetUpToolEnd end;
        end.stopAfter = QStringLiteral("tables-laid-down");
        bool held = false;
        const pid_t serverPid = server_->pid();
        end.whileStopped = [&held, serverPid](qint64 pid) {
            testdb::PausedServer paused(serverPid);
            held = paused.paused();
            // The tool goes on to its next statement, which waits on the
            // server, and is interrupted there.
            ::kill(static_cast<pid_t>(pid), SIGCONT);
            QThread::msleep(300);
            ::kill(static_cast<pid_t>(pid), SIGINT);
            QThread::msleep(100);
        };
        const testdb::SetUpToolRun failed =
            runLocal(server_->socket(), server_->port(), configPath, kDatabase, kAppUser, std::nullopt, end);
        QVERIFY(failed.stopped);
        QVERIFY(held);
        QCOMPARE(failed.exitCode, 1);
        QVERIFY2(failed.err.contains(QStringLiteral("the run was interrupted (SIGINT)")), qPrintable(failed.err));
        QVERIFY2(failed.err.contains(QStringLiteral("everything this run made is removed again")), qPrintable(failed.err));
        QVERIFY(!failed.out.contains(QStringLiteral("password:")));
        QVERIFY(!db::databaseExists(owner.get(), kDatabase));
        QCOMPARE(accountsNamed(owner.get(), kAppUser), 0);
        QVERIFY(!QFileInfo::exists(configPath));

        const testdb::SetUpToolRun again = runLocal(server_->socket(), server_->port(), configPath);
        QVERIFY2(again.exitCode == 0, qPrintable(again.err));
        QVERIFY(again.out.contains(QStringLiteral("user name: admin")));
        QVERIFY(testdb::settingsReachDatabase(configPath));
    }

private:
    // A server of this program's own, for the tests that change its
    // accounts' rules or stop it; started once, when first needed.
    testdb::PrivateServer& privateServer()
    {
        if (!server_)
            server_ = std::make_unique<testdb::PrivateServer>();
        return *server_;
    }

    std::unique_ptr<testdb::PrivateServer> server_;
};

QTEST_GUILESS_MAIN(LocalServerSetupTest)
#include "local_server_setup_test.moc"
