// The set-up tool on the local server, through its socket, as ./run runs it:
// the application account reaches its own database and no other whose name
// differs only where its name has a "_"; names beyond letters, digits and _
// (a line break after them too) are refused before anything is made; a
// refused account statement names no password and leaves no database whose
// "admin" password nobody saw; a run that ends early (an interrupt at any
// step, output that cannot be written, no room for the settings) takes back
// what it made, gives an account that was there exactly the way it logged
// in before and takes back the rights it granted it; a run killed outright
// leaves its database marked unfinished, and the next run takes back what
// it made and the rights it granted and lays it down again, the mark last,
// so that its removal killed part-way leaves the database still marked; a
// server that refuses tables without a primary key takes every table the
// run makes; set-up runs on one server take turns (a removal of an account
// and another set-up that takes it up, a run that waits a minute at most, a
// run whose session is lost changing nothing more); no account of this
// machine is made beside one of the same name at another host that
// another installation may use.
// After each, the same command (the cause mended) succeeds.
// On a server of the test's own, so that parts of it run side by side.
#include "admin/LoginCheck.h"
#include "app/ClientConfiguration.h"
#include "db/Codes.h"
#include "db/AccountRights.h"
#include "db/DatabaseInstaller.h"
#include "db/SetUpLock.h"
#include "db/SetUpRemoval.h"
#include "support/FileBytes.h"
#include "support/PrivateServer.h"
#include "support/SetUpTool.h"

#include "support/PausedServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <csignal>
#include <sys/stat.h>

using testdb::fileBytes;
using Output = testdb::SetUpToolEnd::Output;

namespace {

const QString kDatabase = QStringLiteral("t_sock_x1");
// Differs from kDatabase at its "_" only.
const QString kLookalike = QStringLiteral("t_sockZx1");
// Another database, for a run of an account that is there already.
const QString kOther = QStringLiteral("t_sock_x2");
const QString kAppUser = QStringLiteral("t_sock_app");

// What is there before a run that ends early.
enum Before {
    NothingYet,
    // The database and the account, and settings that log in with a
    // password the tool does not take as its own.
    SettingsWithForeignPassword,
    // The database, the account and its settings; --config names another path.
    SettingsElsewhere,
    // The database, and the account, which logs in with an empty password,
    // as its settings do.
    AccountWithoutPassword,
};

// Where a run with --regions starts from.
enum class Ground {
    // The installation a run laid down (as each ./run after the first finds).
    Installation,
    Nothing,
    // A database whose set-up was killed once it had made the accounts.
    Unfinished,
};

// What --regions names.
enum class File { Empty, CommentsOnly, Missing, NamedPipe, Device };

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
    testdb::SetUpToolRun runOnServer(const QString& configPath, const QString& database = kDatabase,
                                     const QString& appUser = kAppUser, std::optional<qint64> roomInFiles = std::nullopt,
                                     const testdb::SetUpToolEnd& end = {})
    {
        return runLocal(privateServer().socket(), privateServer().port(), configPath, database, appUser, roomInFiles,
                        end);
    }

    // A run killed outright once it has reached stage.
    testdb::SetUpToolRun runKilledAfter(const QString& configPath, const QString& stage)
    {
        testdb::SetUpToolEnd end;
        end.stopAfter = stage;
        end.whileStopped = [](qint64 pid) { ::kill(static_cast<pid_t>(pid), SIGKILL); };
        return runOnServer(configPath, kDatabase, kAppUser, std::nullopt, end);
    }

    static void dropEverything(db::Connection* owner)
    {
        // kOther first: a table there may refer to one in kDatabase.
        for (const QString& database : {kOther, kDatabase, kLookalike, QStringLiteral("%")})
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

    // How the account logs in, as the server keeps it (but when that was
    // last changed).
    static QString loginRecord(db::Connection* owner, const QString& host)
    {
        return owner
            ->query(QStringLiteral("select JSON_REMOVE(Priv, '$.password_last_changed') as p from mysql.global_priv "
                                   "where User=? and Host=?"),
                    {kAppUser, host})
            .readText("p");
    }

    // The rights the account's row on a database holds, as "SIUD" letters
    // (empty when there is no row), for each of the local hosts.
    static QStringList rowRightsOn(db::Connection* owner, const QString& database)
    {
        QStringList rights;
        for (const char* host : {"localhost", "127.0.0.1"}) {
            db::ResultSet row = owner->query(
                QStringLiteral("select concat(if(Select_priv='Y','S',''), if(Insert_priv='Y','I',''), "
                               "if(Update_priv='Y','U',''), if(Delete_priv='Y','D','')) as r from mysql.db "
                               "where User=? and Host=? and Db=?"),
                {kAppUser, QLatin1String(host), db::grantPatternFor(database)});
            rights << (row.rowCount() == 0 ? QString() : row.readText("r"));
        }
        return rights;
    }

    // The password of "admin" a run printed logs in as super user.
    static bool adminLogsIn(const QString& out, const QString& configPath)
    {
        const QRegularExpressionMatch printed =
            QRegularExpression(QStringLiteral("user name: admin\\s+password:\\s+(\\S+)")).match(out);
        db::ConnectionPtr app = db::connectDatabase(app::loadClientConfiguration(configPath).connectionParams());
        return printed.hasMatch() && app &&
               admin::login::checkLogin(app.get(), db::UserRole::Super, QStringLiteral("admin"), printed.captured(1),
                                        {})
                   .ok;
    }

    static bool markedUnfinished(db::Connection* owner)
    {
        return owner
                   ->query(QStringLiteral("select count(*) as n from information_schema.TABLES where TABLE_SCHEMA=? "
                                          "and TABLE_NAME='tarvix_setup_unfinished'"),
                           {kDatabase})
                   .readInt("n") > 0;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        QVERIFY(privateServer().isRunning());
        owner_ = privateServer().rootConnection();
        QVERIFY(owner_);
    }
    void init() { dropEverything(owner_.get()); }
    void cleanupTestCase() { dropEverything(owner_.get()); }

    void accountReachesItsDatabaseAndNoLookalike()
    {
        QVERIFY(owner_->exec(QStringLiteral("CREATE DATABASE `%1`").arg(kLookalike)).ok);
        QVERIFY(owner_->exec(QStringLiteral("CREATE TABLE `%1`.t (a int primary key)").arg(kLookalike)).ok);
        QVERIFY(owner_->exec(QStringLiteral("INSERT INTO `%1`.t VALUES (1)").arg(kLookalike)).ok);
        const QString configPath = dir_.filePath(QStringLiteral("lookalike/tarvix.ini"));

        for (const bool first : {true, false}) {
            const testdb::SetUpToolRun run = runOnServer(configPath);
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
        const testdb::SetUpToolRun refused = runOnServer(configPath, database, appUser);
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
        const testdb::SetUpToolRun again = runOnServer(configPath);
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
        earlier.databasePort = privateServer().port();
        earlier.databaseAccount = kAppUser;
        earlier.databasePassword = QStringLiteral("KnownPassword24Letters7x\n");
        earlier.databaseName = kDatabase;
        earlier.localServer = true;
        QVERIFY(app::saveClientConfiguration(earlier, configPath));
        QCOMPARE(app::loadClientConfiguration(configPath).databasePassword, earlier.databasePassword);

        const testdb::SetUpToolRun run = runOnServer(configPath);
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

        lost(AccountWithoutPassword, "no password: no room for the settings", Output::Captured, 0, givenBack);
        interrupt(AccountWithoutPassword, "no password: SIGTERM after the account got one", "account-granted", SIGTERM,
                  givenBack);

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
            const testdb::SetUpToolRun first = runOnServer(clients);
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
        if (before == AccountWithoutPassword) {
            for (const char* host : {"localhost", "127.0.0.1"})
                QVERIFY(owner_->exec(QStringLiteral("ALTER USER '%1'@'%2' IDENTIFIED BY ''")
                                         .arg(kAppUser, QLatin1String(host)))
                            .ok);
            app::ClientConfiguration config = app::loadClientConfiguration(clients);
            config.databasePassword.clear();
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
            runOnServer(configPath, kDatabase, kAppUser,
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

        const testdb::SetUpToolRun again = runOnServer(configPath);
        QVERIFY2(again.exitCode == 0, qPrintable(again.err));
        QCOMPARE(again.out.contains(QStringLiteral("user name: admin")), before == NothingYet);
        QVERIFY(testdb::settingsReachDatabase(configPath));
    }

    // An account that was there gets back exactly the way it logged in,
    // whichever plugin and string that was (an empty password too), and
    // the report says so only once the server holds it again.
    void earlierLoginIsGivenBackExactly_data()
    {
        QTest::addColumn<QString>("identified");
        QTest::newRow("empty password") << QString();
        QTest::newRow("empty password, said so") << QStringLiteral("IDENTIFIED BY ''");
        QTest::newRow("password") << QStringLiteral("IDENTIFIED BY 'Earlier12'");
        QTest::newRow("socket of the same user") << QStringLiteral("IDENTIFIED VIA unix_socket");
        QTest::newRow("socket or an empty password")
            << QStringLiteral("IDENTIFIED VIA unix_socket OR mysql_native_password USING ''");
        QTest::newRow("password or socket")
            << QStringLiteral("IDENTIFIED VIA mysql_native_password USING PASSWORD('Earlier12') OR unix_socket");
    }
    void earlierLoginIsGivenBackExactly()
    {
        QFETCH(QString, identified);
        const QString account = QStringLiteral("'%1'@'localhost'").arg(kAppUser);
        QVERIFY(owner_->exec(QStringLiteral("CREATE USER %1 %2").arg(account, identified)).ok);
        QVERIFY(owner_->exec(QStringLiteral("CREATE DATABASE `%1`").arg(kDatabase)).ok);
        const QString before = loginRecord(owner_.get(), QStringLiteral("localhost"));
        QVERIFY(!before.isEmpty());

        db::NewInstallation made{.database = kDatabase, .account = kAppUser};
        QString error;
        QVERIFY2(db::grantApplicationAccount(owner_.get(), kDatabase, kAppUser, QStringLiteral("NewPassword12345"),
                                             &error, {QStringLiteral("localhost")}, &made),
                 qPrintable(error));
        QVERIFY(loginRecord(owner_.get(), QStringLiteral("localhost")) != before);

        const db::Removal removal = db::removeInstallation(owner_.get(), made);
        QCOMPARE(loginRecord(owner_.get(), QStringLiteral("localhost")), before);
        QCOMPARE(removal.notRestored, QStringList());
        const QString givenBack = QStringLiteral("the earlier password of the account %1 given back").arg(account);
        QVERIFY2(removal.removed.contains(givenBack), qPrintable(removal.removed.join(QLatin1Char('\n'))));
    }

    // A run for a new database with an account that was there, which fails:
    // the rights it granted the account on that database are taken back, and
    // only those; a later database of that name is not open to it.
    void failedRunTakesBackTheRightsItGranted_data()
    {
        QTest::addColumn<QString>("heldBefore");  // on the new database
        QTest::addColumn<QString>("said");
        QTest::newRow("none held before")
            << QString()
            << QStringLiteral("the rights SELECT, INSERT, UPDATE, DELETE on t_sock_x2 granted to the account "
                              "'t_sock_app'@'localhost' taken back");
        QTest::newRow("SELECT held before")
            << QStringLiteral("SELECT")
            << QStringLiteral("the rights INSERT, UPDATE, DELETE on t_sock_x2 granted to the account "
                              "'t_sock_app'@'127.0.0.1' taken back");
    }
    void failedRunTakesBackTheRightsItGranted()
    {
        QFETCH(QString, heldBefore);
        QFETCH(QString, said);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString clients = folder.filePath(QStringLiteral("clients/tarvix.ini"));
        const testdb::SetUpToolRun first = runOnServer(clients);
        QVERIFY2(first.exitCode == 0, qPrintable(first.err));
        if (!heldBefore.isEmpty())
            for (const char* host : {"localhost", "127.0.0.1"})
                QVERIFY(owner_->exec(QStringLiteral("GRANT %1 ON `%2`.* TO '%3'@'%4'")
                                         .arg(heldBefore, db::grantPatternFor(kOther), kAppUser, QLatin1String(host)))
                            .ok);
        const QStringList rightsBefore = rowRightsOn(owner_.get(), kOther);
        QCOMPARE(rightsBefore, QStringList(2, heldBefore.left(1)));
        const QByteArray clientsBefore = fileBytes(clients);

        // No room for the settings, which would name the new database.
        const testdb::SetUpToolRun failed = runOnServer(clients, kOther, kAppUser, 0);
        QCOMPARE(failed.exitCode, 1);
        QVERIFY2(failed.err.contains(said), qPrintable(failed.err));
        QVERIFY2(failed.err.contains(QStringLiteral("everything this run made is removed again")),
                 qPrintable(failed.err));
        QVERIFY(!db::databaseExists(owner_.get(), kOther));
        QCOMPARE(rowRightsOn(owner_.get(), kOther), rightsBefore);
        QCOMPARE(fileBytes(clients), clientsBefore);
        QVERIFY(testdb::settingsReachDatabase(clients));

        const testdb::SetUpToolRun again = runOnServer(clients, kOther);
        QVERIFY2(again.exitCode == 0, qPrintable(again.err));
        QVERIFY(again.out.contains(QStringLiteral("user name: admin")));
        QVERIFY(testdb::settingsReachDatabase(clients));
    }

    // A run killed outright (kill -9, a power loss) after it began to lay
    // down a new database: nobody saw the password of "admin". The next run
    // takes away what it left, says so and lays the database down again,
    // showing a password that logs in; the run after that finds a finished
    // installation and keeps it. So does an empty database, as a run killed
    // right after it made it leaves, and one marked by the previous version
    // of the tool, whose mark is a table without a primary key.
    void unfinishedSetUpIsLaidDownAgain_data()
    {
        QTest::addColumn<QString>("killedAfter");  // empty: an empty database made by hand
        QTest::addColumn<QString>("removed");
        QTest::addColumn<bool>("earlierMark");  // the mark made again as the previous version made it
        const QString accounts = QStringLiteral("removed (the account 't_sock_app'@'localhost', the account "
                                                "'t_sock_app'@'127.0.0.1', the database t_sock_x1)");
        QTest::newRow("killed after the database was made")
            << QStringLiteral("database-made") << QStringLiteral("removed (the database t_sock_x1)") << false;
        QTest::newRow("killed after the tables were laid down")
            << QStringLiteral("tables-laid-down") << QStringLiteral("removed (the database t_sock_x1)") << false;
        QTest::newRow("killed after the account was made")
            << QStringLiteral("account-granted") << accounts << false;
        QTest::newRow("killed after the settings were written")
            << QStringLiteral("settings-written") << accounts << false;
        QTest::newRow("an empty database") << QString() << QString() << false;
        QTest::newRow("killed after the account was made, marked by the previous version")
            << QStringLiteral("account-granted") << accounts << true;
    }
    void unfinishedSetUpIsLaidDownAgain()
    {
        QFETCH(QString, killedAfter);
        QFETCH(QString, removed);
        QFETCH(bool, earlierMark);
        // The previous version made its mark without a primary key, which
        // only a server that takes such tables can hold: one started as
        // ./run starts the local server, not as this test's own is.
        std::optional<testdb::PrivateServer> local;
        db::ConnectionPtr localOwner;
        if (earlierMark) {
            local.emplace(QStringList{QStringLiteral("--innodb-force-primary-key=0")});
            QVERIFY(local->isRunning());
            localOwner = local->rootConnection();
            QVERIFY(localOwner);
        }
        db::Connection* owner = earlierMark ? localOwner.get() : owner_.get();
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString configPath = folder.filePath(QStringLiteral("killed/tarvix.ini"));
        const auto runHere = [&](const testdb::SetUpToolEnd& end) {
            return earlierMark ? runLocal(local->socket(), local->port(), configPath, kDatabase, kAppUser,
                                          std::nullopt, end)
                               : runOnServer(configPath, kDatabase, kAppUser, std::nullopt, end);
        };
        if (killedAfter.isEmpty()) {
            QVERIFY(owner->exec(QStringLiteral("CREATE DATABASE `%1`").arg(kDatabase)).ok);
        } else {
            testdb::SetUpToolEnd end;
            end.stopAfter = killedAfter;
            end.whileStopped = [](qint64 pid) { ::kill(static_cast<pid_t>(pid), SIGKILL); };
            const testdb::SetUpToolRun killed = runHere(end);
            QVERIFY(killed.stopped);
            QCOMPARE(killed.exitCode, -1);
            QVERIFY(!killed.out.contains(QStringLiteral("password:")));
            QVERIFY(markedUnfinished(owner));
        }
        if (earlierMark) {
            // Its words were those of this one's when no rights are named.
            const QString comment =
                owner
                    ->query(QStringLiteral("select TABLE_COMMENT as c from information_schema.TABLES where "
                                           "TABLE_SCHEMA=? and TABLE_NAME='tarvix_setup_unfinished'"),
                            {kDatabase})
                    .readText("c");
            QVERIFY2(!comment.contains(QStringLiteral("rights")), qPrintable(comment));
            const std::optional<QString> quoted = db::quotedByServer(owner, comment);
            QVERIFY(quoted);
            QVERIFY(owner->exec(QStringLiteral("DROP TABLE `%1`.tarvix_setup_unfinished").arg(kDatabase)).ok);
            QVERIFY(owner
                        ->exec(QStringLiteral("CREATE TABLE `%1`.tarvix_setup_unfinished (unfinished INT) COMMENT=%2")
                                   .arg(kDatabase, *quoted))
                        .ok);
            QCOMPARE(testdb::tablesUnfitForACluster(owner, kDatabase),
                     QStringList{QStringLiteral("tarvix_setup_unfinished")});
        }

        const testdb::SetUpToolRun again = runHere({});
        QVERIFY2(again.exitCode == 0, qPrintable(again.err));
        QCOMPARE(again.out.contains(QStringLiteral("The database t_sock_x1 held an installation that an earlier run "
                                                   "of this tool began and never finished")),
                 !killedAfter.isEmpty());
        QVERIFY2(again.out.contains(removed), qPrintable(again.out));
        QVERIFY2(adminLogsIn(again.out, configPath), qPrintable(again.out));
        QVERIFY(testdb::settingsReachDatabase(configPath));
        QVERIFY(!markedUnfinished(owner));

        const QString hash = adminHash(owner);
        const testdb::SetUpToolRun finished = runHere({});
        QVERIFY2(finished.exitCode == 0, qPrintable(finished.err));
        QVERIFY(!finished.out.contains(QStringLiteral("never finished")));
        QVERIFY(!finished.out.contains(QStringLiteral("user name: admin")));
        QCOMPARE(adminHash(owner), hash);
    }

    // ./run gives --regions on every start. A run over an installation that
    // stands reads no region file, whatever it holds or is, and completes as
    // ever; a run that lays a database down, a new one or one again over an
    // unfinished set-up, refuses a file that yields no name or is no plain
    // file (which it does not wait on) before it changes anything, and the
    // same command with a file of names then completes.
    void regionFileIsReadOnlyWhereADatabaseIsLaidDown_data()
    {
        QTest::addColumn<int>("ground");
        QTest::addColumn<int>("file");
        QTest::addColumn<QString>("refusal");  // empty: the run completes
        const QString noName = QStringLiteral("it holds no region name");
        const QString notPlain = QStringLiteral("it is not a plain file");
        QTest::newRow("over an installation, the file empty") << int(Ground::Installation) << int(File::Empty) << QString();
        QTest::newRow("over an installation, comments only")
            << int(Ground::Installation) << int(File::CommentsOnly) << QString();
        QTest::newRow("over an installation, the file missing")
            << int(Ground::Installation) << int(File::Missing) << QString();
        QTest::newRow("over an installation, a named pipe")
            << int(Ground::Installation) << int(File::NamedPipe) << QString();
        QTest::newRow("a new database, the file empty") << int(Ground::Nothing) << int(File::Empty) << noName;
        QTest::newRow("a new database, a named pipe") << int(Ground::Nothing) << int(File::NamedPipe) << notPlain;
        QTest::newRow("a new database, a device") << int(Ground::Nothing) << int(File::Device) << notPlain;
        QTest::newRow("over an unfinished set-up, the file missing")
            << int(Ground::Unfinished) << int(File::Missing) << QStringLiteral("it is not there");
    }
    void regionFileIsReadOnlyWhereADatabaseIsLaidDown()
    {
        QFETCH(int, ground);
        QFETCH(int, file);
        QFETCH(QString, refusal);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString configPath = folder.filePath(QStringLiteral("daily/tarvix.ini"));
        const QString names = folder.filePath(QStringLiteral("names.txt"));
        {
            QFile f(names);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write("东区\n西区\n") > 0);
        }
        const auto runWith = [&](const QString& regions) {
            return testdb::runSetUpTool({QStringLiteral("--socket"), privateServer().socket(),
                                         QStringLiteral("--port"), QString::number(privateServer().port()),
                                         QStringLiteral("--database"), kDatabase, QStringLiteral("--app-user"),
                                         kAppUser, QStringLiteral("--config"), configPath, QStringLiteral("--regions"),
                                         regions});
        };
        switch (Ground(ground)) {
        case Ground::Installation: {
            const testdb::SetUpToolRun first = runWith(names);
            QVERIFY2(first.exitCode == 0, qPrintable(first.err));
            break;
        }
        case Ground::Unfinished:
            QVERIFY(runKilledAfter(configPath, QStringLiteral("account-granted")).stopped);
            QVERIFY(markedUnfinished(owner_.get()));
            break;
        case Ground::Nothing:
            break;
        }
        QString regions = folder.filePath(QStringLiteral("regions.txt"));
        switch (File(file)) {
        case File::Empty:
            QVERIFY(QFile(regions).open(QIODevice::WriteOnly));
            break;
        case File::CommentsOnly: {
            QFile f(regions);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write("# Region names, one a line.\n\n# none yet\n") > 0);
            break;
        }
        case File::Missing:
            break;
        case File::NamedPipe:
            // Nobody writes into it: a run that opened it to read would wait for good.
            QCOMPARE(::mkfifo(QFile::encodeName(regions).constData(), 0600), 0);
            break;
        case File::Device:
            regions = QStringLiteral("/dev/zero");
            break;
        }
        const QByteArray settingsBefore = fileBytes(configPath);
        const bool databaseBefore = db::databaseExists(owner_.get(), kDatabase);
        const QString hashBefore = databaseBefore && Ground(ground) == Ground::Installation ? adminHash(owner_.get())
                                                                                           : QString();
        const int accountsBefore = accountsNamed(owner_.get(), kAppUser);

        const testdb::SetUpToolRun run = runWith(regions);
        QVERIFY(!run.out.contains(QStringLiteral("password:")));
        if (refusal.isEmpty()) {
            QVERIFY2(run.exitCode == 0, qPrintable(run.err));
            QVERIFY2(!run.err.contains(QStringLiteral("region")), qPrintable(run.err));
            QCOMPARE(fileBytes(configPath), settingsBefore);
            QVERIFY(testdb::settingsReachDatabase(configPath));
            QCOMPARE(adminHash(owner_.get()), hashBefore);
            QCOMPARE(owner_->query(QStringLiteral("select count(*) as n from `%1`.zvk_qyb").arg(kDatabase)).readInt("n"),
                     2);
            return;
        }
        QCOMPARE(run.exitCode, 1);
        const QString said = QStringLiteral("the region file \"%1\" of --regions is refused: %2").arg(regions, refusal);
        QVERIFY2(run.err.contains(said) && run.err.contains(QStringLiteral("; nothing was changed")),
                 qPrintable(run.err));
        QCOMPARE(db::databaseExists(owner_.get(), kDatabase), databaseBefore);
        QCOMPARE(markedUnfinished(owner_.get()), Ground(ground) == Ground::Unfinished);
        QCOMPARE(accountsNamed(owner_.get(), kAppUser), accountsBefore);
        QCOMPARE(fileBytes(configPath), settingsBefore);
        if (Ground(ground) == Ground::Nothing)
            QVERIFY(!QFileInfo::exists(QFileInfo(configPath).absolutePath()));

        const testdb::SetUpToolRun again = runWith(names);
        QVERIFY2(again.exitCode == 0, qPrintable(again.err));
        QVERIFY2(adminLogsIn(again.out, configPath), qPrintable(again.out));
        QCOMPARE(owner_->query(QStringLiteral("select count(*) as n from `%1`.zvk_qyb").arg(kDatabase)).readInt("n"), 2);
    }

    // A database that was there, empty, and a run killed outright after it
    // laid its tables down there; the next run, which removes them, killed
    // outright too part-way, while its drop of a table waits for another
    // session that holds it. The mark of the unfinished set-up goes last,
    // so the run after that still finds the database unfinished: it takes
    // away what is left and lays the database down again, with a password
    // that logs in, never taking a half database for a finished one.
    void removalKilledPartWayLeavesTheDatabaseMarked()
    {
        QVERIFY(owner_->exec(QStringLiteral("CREATE DATABASE `%1`").arg(kDatabase)).ok);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString configPath = folder.filePath(QStringLiteral("removal/tarvix.ini"));
        const testdb::SetUpToolRun killed = runKilledAfter(configPath, QStringLiteral("tables-laid-down"));
        QVERIFY(killed.stopped);
        QCOMPARE(killed.exitCode, -1);
        QVERIFY(markedUnfinished(owner_.get()));

        // The table the server lists after the mark (the first when the mark
        // is the last), held by a transaction that has read it.
        QStringList listed;
        db::ResultSet tables = owner_->query(
            QStringLiteral("select TABLE_NAME as t from information_schema.TABLES where TABLE_SCHEMA=?"), {kDatabase});
        for (tables.seekRow(0); !tables.atEnd(); tables.nextRow())
            listed << tables.readText(QStringLiteral("t"));
        const qsizetype markAt = listed.indexOf(QStringLiteral("tarvix_setup_unfinished"));
        QVERIFY(markAt >= 0 && listed.size() > 2);
        const QString held = listed.at((markAt + 1) % listed.size());
        db::ConnectionPtr holder = privateServer().rootConnection();
        QVERIFY(holder && holder->beginTransaction());
        QVERIFY(holder->query(QStringLiteral("select count(*) as n from `%1`.`%2`").arg(kDatabase, held)).isValid());

        testdb::SetUpToolEnd removalEnd;
        removalEnd.stopAfter = QStringLiteral("connected");
        qulonglong waitingSession = 0;
        removalEnd.whileStopped = [&](qint64 pid) {
            ::kill(static_cast<pid_t>(pid), SIGCONT);
            for (int i = 0; i < 1000 && waitingSession == 0; ++i) {
                db::ResultSet waiting = owner_->query(
                    QStringLiteral("select ID as id from information_schema.PROCESSLIST where INFO like ? and "
                                   "STATE like '%metadata lock%'"),
                    {QStringLiteral("DROP TABLE IF EXISTS `%1`.`%2`%").arg(kDatabase, held)});
                if (waiting.rowCount() > 0)
                    waitingSession = waiting.readText(QStringLiteral("id")).toULongLong();
                else
                    QThread::msleep(10);
            }
            ::kill(static_cast<pid_t>(pid), SIGKILL);
        };
        const testdb::SetUpToolRun removing =
            runOnServer(configPath, kDatabase, kAppUser, std::nullopt, removalEnd);
        QVERIFY(removing.stopped);
        QCOMPARE(removing.exitCode, -1);
        QVERIFY2(waitingSession != 0, qPrintable(removing.err));
        // Its session ends with it, before the table is let go.
        QVERIFY(owner_->exec(QStringLiteral("KILL CONNECTION ?"), {waitingSession}).ok);
        QTRY_COMPARE(owner_
                         ->query(QStringLiteral("select count(*) as n from information_schema.PROCESSLIST where ID=?"),
                                 {waitingSession})
                         .readInt("n"),
                     0);
        holder->rollback();
        QVERIFY(db::databaseHasTables(owner_.get(), kDatabase));

        const testdb::SetUpToolRun again = runOnServer(configPath);
        QVERIFY2(again.exitCode == 0, qPrintable(again.err));
        QVERIFY2(again.out.contains(QStringLiteral("The database t_sock_x1 held an installation that an earlier run "
                                                   "of this tool began and never finished")),
                 qPrintable(again.out));
        QVERIFY2(again.out.contains(QStringLiteral("removed (the tables laid down in the database t_sock_x1); it is "
                                                   "laid down again")),
                 qPrintable(again.out));
        QVERIFY2(adminLogsIn(again.out, configPath), qPrintable(again.out));
        QVERIFY(testdb::settingsReachDatabase(configPath));
        QVERIFY(!markedUnfinished(owner_.get()));
        QCOMPARE(owner_->query(QStringLiteral("select count(*) as n from information_schema.TABLES where "
                                              "TABLE_SCHEMA=?"),
                               {kDatabase})
                     .readInt("n"),
                 listed.size() - 1);
    }

    // A killed run's table that the next run cannot drop (a table of
    // another database refers to it): the mark stays with it, its drop
    // named last, so that no later run takes what is left for a finished
    // database; once the other table is gone, the next run takes the rest
    // away and lays the database down again.
    void tableThatCannotBeDroppedKeepsTheMark()
    {
        QVERIFY(owner_->exec(QStringLiteral("CREATE DATABASE `%1`").arg(kDatabase)).ok);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString configPath = folder.filePath(QStringLiteral("referred/tarvix.ini"));
        const testdb::SetUpToolRun killed = runKilledAfter(configPath, QStringLiteral("tables-laid-down"));
        QVERIFY(killed.stopped);
        QCOMPARE(killed.exitCode, -1);
        QVERIFY(owner_->exec(QStringLiteral("CREATE DATABASE `%1`").arg(kOther)).ok);
        QVERIFY(owner_
                    ->exec(QStringLiteral("CREATE TABLE `%1`.child (id INT NOT NULL PRIMARY KEY, FOREIGN KEY (id) "
                                          "REFERENCES `%2`.zvk_bbb (id)) ENGINE=InnoDB")
                               .arg(kOther, kDatabase))
                    .ok);

        const testdb::SetUpToolRun refused = runOnServer(configPath);
        QCOMPARE(refused.exitCode, 1);
        QVERIFY(!refused.out.contains(QStringLiteral("password:")));
        QStringList named;
        static const QRegularExpression statementLine(QStringLiteral("^    (.+;)$"),
                                                      QRegularExpression::MultilineOption);
        for (QRegularExpressionMatchIterator lines = statementLine.globalMatch(refused.err); lines.hasNext();)
            named << lines.next().captured(1);
        QCOMPARE(named, QStringList({QStringLiteral("DROP TABLE IF EXISTS `t_sock_x1`.`zvk_bbb`;"),
                                     QStringLiteral("DROP TABLE IF EXISTS `t_sock_x1`.`tarvix_setup_unfinished`;")}));
        QVERIFY(markedUnfinished(owner_.get()));

        QVERIFY(owner_->exec(QStringLiteral("DROP TABLE `%1`.child").arg(kOther)).ok);
        const testdb::SetUpToolRun again = runOnServer(configPath);
        QVERIFY2(again.exitCode == 0, qPrintable(again.err));
        QVERIFY2(again.out.contains(QStringLiteral("removed (the tables laid down in the database t_sock_x1); it is "
                                                   "laid down again")),
                 qPrintable(again.out));
        QVERIFY2(adminLogsIn(again.out, configPath), qPrintable(again.out));
        QVERIFY(!markedUnfinished(owner_.get()));
    }

    // The application account is one for every database laid down with the
    // same --app-user. A run killed outright, then a set-up of another
    // database with that account, which finishes: a run of the killed one's
    // command that would give the account another password is refused,
    // changing nothing, and the other database's settings still log in. With
    // an account of its own, it takes away what the killed run left, but
    // not the account, which keeps its password and its rights on the other
    // database and loses only those on this one, and lays the database down
    // again.
    void accountAnotherSetUpUsesIsKept_data()
    {
        QTest::addColumn<QString>("killedAfter");
        QTest::addColumn<QString>("removed");  // what the run with an account of its own says it removed
        QTest::addColumn<QString>("kept");     // and says stays; empty: nothing
        const QString taken =
            QStringLiteral("the rights SELECT, INSERT, UPDATE, DELETE on t_sock_x1 granted to the account "
                           "'t_sock_app'@'%1' taken back");
        const QString keptAccount =
            QStringLiteral("the account 't_sock_app'@'%1' (it holds rights on t_sock_x2: another installation may use "
                           "it), with its password and those rights");
        QTest::newRow("killed before it made the account, which another set-up made since")
            << QStringLiteral("database-made") << QStringLiteral("removed (the database t_sock_x1); it is laid down again.")
            << QString();
        QTest::newRow("killed after it made the account, which another set-up took up since")
            << QStringLiteral("account-granted")
            << QStringLiteral("removed (%1, %2, the database t_sock_x1)")
                   .arg(taken.arg(QStringLiteral("localhost")), taken.arg(QStringLiteral("127.0.0.1")))
            << QStringLiteral("Kept, as that run made it but another set-up has taken it up since: %1; %2.")
                   .arg(keptAccount.arg(QStringLiteral("localhost")), keptAccount.arg(QStringLiteral("127.0.0.1")));
    }
    void accountAnotherSetUpUsesIsKept()
    {
        QFETCH(QString, killedAfter);
        QFETCH(QString, removed);
        QFETCH(QString, kept);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString configPath = folder.filePath(QStringLiteral("trial/tarvix.ini"));
        const QString otherConfig = folder.filePath(QStringLiteral("season/tarvix.ini"));
        const testdb::SetUpToolRun killed = runKilledAfter(configPath, killedAfter);
        QVERIFY(killed.stopped);
        QCOMPARE(killed.exitCode, -1);
        const testdb::SetUpToolRun other = runOnServer(otherConfig, kOther);
        QVERIFY2(other.exitCode == 0, qPrintable(other.err));
        QVERIFY(testdb::settingsReachDatabase(otherConfig));
        const QStringList allRows(2, QStringLiteral("SIUD"));
        QCOMPARE(rowRightsOn(owner_.get(), kOther), allRows);

        const testdb::SetUpToolRun refused = runOnServer(configPath);
        // The other database's clients still log in, with every right.
        QVERIFY(testdb::settingsReachDatabase(otherConfig));
        QCOMPARE(rowRightsOn(owner_.get(), kOther), allRows);
        QCOMPARE(refused.exitCode, 1);
        QVERIFY2(refused.err.contains(QStringLiteral("the account 't_sock_app'@'localhost' is there and another "
                                                     "installation may use it (it holds rights on t_sock_x2)")),
                 qPrintable(refused.err));
        QVERIFY2(refused.err.contains(QStringLiteral("nothing was changed. Give the database t_sock_x1 an account of "
                                                     "its own with --app-user NAME")),
                 qPrintable(refused.err));
        QVERIFY(!refused.out.contains(QStringLiteral("password:")));
        QVERIFY(markedUnfinished(owner_.get()));

        const testdb::SetUpToolRun own =
            runOnServer(configPath, kDatabase, kAppUser + QStringLiteral("_own"));
        QVERIFY2(own.exitCode == 0, qPrintable(own.err));
        QVERIFY2(own.out.contains(removed), qPrintable(own.out));
        QCOMPARE(own.out.contains(QStringLiteral("Kept")), !kept.isEmpty());
        QVERIFY2(own.out.contains(kept), qPrintable(own.out));
        QVERIFY2(adminLogsIn(own.out, configPath), qPrintable(own.out));
        QVERIFY(!markedUnfinished(owner_.get()));
        QVERIFY(testdb::settingsReachDatabase(otherConfig));
        QCOMPARE(rowRightsOn(owner_.get(), kOther), allRows);
        QCOMPARE(rowRightsOn(owner_.get(), kDatabase), QStringList(2, QString()));
    }

    // A run interrupted after it made its account, which another set-up of
    // another database took up meanwhile (a new password, rights there):
    // the run takes away its database and its rights on it, but not the
    // account, which keeps that password and those rights, and says so.
    void runUndoneKeepsTheAccountAnotherSetUpTookUpMeanwhile()
    {
        QVERIFY(owner_->exec(QStringLiteral("CREATE DATABASE `%1`").arg(kOther)).ok);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString configPath = folder.filePath(QStringLiteral("meanwhile/tarvix.ini"));
        const QString taken = QStringLiteral("TakenUp1234567890");
        testdb::SetUpToolEnd end;
        end.stopAfter = QStringLiteral("account-granted");
        bool takenUp = true;
        end.whileStopped = [&](qint64 pid) {
            for (const char* host : {"localhost", "127.0.0.1"}) {
                const QString account = QStringLiteral("'%1'@'%2'").arg(kAppUser, QLatin1String(host));
                takenUp = takenUp &&
                          owner_->exec(QStringLiteral("ALTER USER %1 IDENTIFIED BY '%2'").arg(account, taken)).ok &&
                          owner_
                              ->exec(QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON `%1`.* TO %2")
                                         .arg(db::grantPatternFor(kOther), account))
                              .ok;
            }
            ::kill(static_cast<pid_t>(pid), SIGINT);
        };
        const testdb::SetUpToolRun failed = runOnServer(configPath, kDatabase, kAppUser, std::nullopt, end);
        QVERIFY(failed.stopped);
        QVERIFY(takenUp);
        QCOMPARE(failed.exitCode, 1);
        QCOMPARE(accountsNamed(owner_.get(), kAppUser), 2);
        for (const char* host : {"localhost", "127.0.0.1"}) {
            QVERIFY2(failed.err.contains(QStringLiteral("kept, as this run made it but another set-up has taken it up "
                                                        "since: the account 't_sock_app'@'%1' (it holds rights on "
                                                        "t_sock_x2")
                                             .arg(QLatin1String(host))),
                     qPrintable(failed.err));
            QCOMPARE(db::logsInWith(owner_.get(), kAppUser, QLatin1String(host), taken), std::optional<bool>(true));
        }
        QVERIFY(!db::databaseExists(owner_.get(), kDatabase));
        QCOMPARE(rowRightsOn(owner_.get(), kDatabase), QStringList(2, QString()));
        QCOMPARE(rowRightsOn(owner_.get(), kOther), QStringList(2, QStringLiteral("SIUD")));
    }

    // Two databases on one server with the same account: a run whose
    // settings do not hold the account's password is refused before it
    // changes anything, as the new password would lock out the first one's
    // clients; with settings that hold it, it goes on.
    void accountOfAnotherInstallationKeepsItsPassword_data()
    {
        QTest::addColumn<bool>("settingsHoldItsPassword");
        QTest::newRow("settings of its own") << false;
        QTest::newRow("settings that hold the account's password") << true;
    }
    void accountOfAnotherInstallationKeepsItsPassword()
    {
        QFETCH(bool, settingsHoldItsPassword);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString first = folder.filePath(QStringLiteral("first/tarvix.ini"));
        const QString second = folder.filePath(QStringLiteral("second/tarvix.ini"));
        const testdb::SetUpToolRun firstRun = runOnServer(first);
        QVERIFY2(firstRun.exitCode == 0, qPrintable(firstRun.err));
        if (settingsHoldItsPassword) {
            QVERIFY(QDir().mkpath(QFileInfo(second).absolutePath()));
            QVERIFY(QFile::copy(first, second));
        }

        const testdb::SetUpToolRun secondRun = runOnServer(second, kOther);
        QVERIFY(testdb::settingsReachDatabase(first));
        if (settingsHoldItsPassword) {
            QVERIFY2(secondRun.exitCode == 0, qPrintable(secondRun.err));
            QVERIFY(testdb::settingsReachDatabase(second));
        } else {
            QCOMPARE(secondRun.exitCode, 1);
            QVERIFY2(secondRun.err.contains(QStringLiteral("the account 't_sock_app'@'localhost' is there and another "
                                                           "installation may use it (it holds rights on t_sock_x1), "
                                                           "whose settings hold its password")),
                     qPrintable(secondRun.err));
            QVERIFY(!db::databaseExists(owner_.get(), kOther));
            QVERIFY(!QFileInfo::exists(QFileInfo(second).absolutePath()));
        }
        QCOMPARE(rowRightsOn(owner_.get(), kDatabase), QStringList(2, QStringLiteral("SIUD")));
    }

    // A run killed outright between making an account or granting rights to
    // one that was there and its mark naming them: the next run cannot tell
    // its own from another set-up's, so it takes neither and says they stay,
    // removes the rest and lays the database down again, taking the account
    // up.
    void whatTheMarkDoesNotNameYetStays_data()
    {
        QTest::addColumn<QString>("killedAfter");
        QTest::addColumn<bool>("accountThere");  // before the runs, for both hosts
        QTest::addColumn<QStringList>("rightsAfterKill");
        QTest::addColumn<QString>("stays");
        QTest::newRow("an account made, not yet named")
            << QStringLiteral("account-made") << false << QStringList(2, QString())
            << QStringLiteral("the account 't_sock_app'@'localhost', which that run was about to make when it was cut "
                              "off (once nothing uses it, DROP USER 't_sock_app'@'localhost' removes it)");
        QTest::newRow("rights granted, not yet named")
            << QStringLiteral("rights-granted") << true << QStringList{QStringLiteral("SIUD"), QString()}
            << QStringLiteral("the rights SELECT, INSERT, UPDATE, DELETE on t_sock_x1 of the account "
                              "'t_sock_app'@'localhost', which that run was about to grant when it was cut off (once "
                              "nothing uses them, REVOKE SELECT, INSERT, UPDATE, DELETE ON `t\\_sock\\_x1`.* FROM "
                              "'t_sock_app'@'localhost' takes them back)");
    }
    void whatTheMarkDoesNotNameYetStays()
    {
        QFETCH(QString, killedAfter);
        QFETCH(bool, accountThere);
        QFETCH(QStringList, rightsAfterKill);
        QFETCH(QString, stays);
        if (accountThere)
            for (const char* host : {"localhost", "127.0.0.1"})
                QVERIFY(owner_->exec(QStringLiteral("CREATE USER '%1'@'%2' IDENTIFIED BY 'Earlier12'")
                                         .arg(kAppUser, QLatin1String(host)))
                            .ok);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString configPath = folder.filePath(QStringLiteral("unnamed/tarvix.ini"));
        const testdb::SetUpToolRun killed = runKilledAfter(configPath, killedAfter);
        QVERIFY(killed.stopped);
        QCOMPARE(killed.exitCode, -1);
        QCOMPARE(accountsNamed(owner_.get(), kAppUser), accountThere ? 2 : 1);
        QCOMPARE(rowRightsOn(owner_.get(), kDatabase), rightsAfterKill);

        const testdb::SetUpToolRun again = runOnServer(configPath);
        QVERIFY2(again.exitCode == 0, qPrintable(again.err));
        QVERIFY2(again.out.contains(QStringLiteral("removed (the database t_sock_x1); it is laid down again.\n  Kept, "
                                                   "as it cannot be told whether that run or another set-up made it: ") +
                                    stays + QLatin1Char('.')),
                 qPrintable(again.out));
        QVERIFY2(adminLogsIn(again.out, configPath), qPrintable(again.out));
        QVERIFY(!markedUnfinished(owner_.get()));
        QCOMPARE(rowRightsOn(owner_.get(), kDatabase), QStringList(2, QStringLiteral("SIUD")));
    }

    // A run killed outright after it granted its row rights on a new
    // database to an account that was there: the next run takes back, with
    // what that run left, the rights it added, and only those. When the
    // next run fails too (its output to a full disk), the account holds on
    // the database what it held before either run; when it lays the
    // database down again, it says what it took back.
    void killedRunsGrantsToAnAccountThatWasThereAreTakenBack_data()
    {
        QTest::addColumn<QStringList>("hostsThere");  // of the account, before the runs
        QTest::addColumn<QString>("heldBefore");      // on the database, for each of them
        QTest::addColumn<bool>("nextFails");
        QTest::addColumn<QString>("removed");  // what the next run says it removed, when it does not fail
        const QStringList both{QStringLiteral("localhost"), QStringLiteral("127.0.0.1")};
        const QStringList localhostOnly{QStringLiteral("localhost")};
        const QString taken =
            QStringLiteral("the rights %1 on t_sock_x1 granted to the account 't_sock_app'@'%2' taken back");
        const QString all = QStringLiteral("SELECT, INSERT, UPDATE, DELETE");
        const QString allButSelect = QStringLiteral("INSERT, UPDATE, DELETE");
        QTest::newRow("next run fails") << both << QString() << true << QString();
        QTest::newRow("next run fails, SELECT held before") << both << QStringLiteral("SELECT") << true << QString();
        QTest::newRow("next run fails, the account there for localhost only")
            << localhostOnly << QString() << true << QString();
        QTest::newRow("next run lays it down again")
            << both << QString() << false
            << QStringLiteral("removed (%1, %2, the database t_sock_x1)")
                   .arg(taken.arg(all, QStringLiteral("localhost")), taken.arg(all, QStringLiteral("127.0.0.1")));
        QTest::newRow("next run lays it down again, SELECT held before")
            << both << QStringLiteral("SELECT") << false
            << QStringLiteral("removed (%1, %2, the database t_sock_x1)")
                   .arg(taken.arg(allButSelect, QStringLiteral("localhost")),
                        taken.arg(allButSelect, QStringLiteral("127.0.0.1")));
        QTest::newRow("next run lays it down again, the account there for localhost only")
            << localhostOnly << QString() << false
            << QStringLiteral("removed (%1, the account 't_sock_app'@'127.0.0.1', the database t_sock_x1)")
                   .arg(taken.arg(all, QStringLiteral("localhost")));
    }
    void killedRunsGrantsToAnAccountThatWasThereAreTakenBack()
    {
        QFETCH(QStringList, hostsThere);
        QFETCH(QString, heldBefore);
        QFETCH(bool, nextFails);
        QFETCH(QString, removed);
        for (const QString& host : hostsThere) {
            QVERIFY(owner_->exec(QStringLiteral("CREATE USER '%1'@'%2' IDENTIFIED BY 'Earlier12'").arg(kAppUser, host))
                        .ok);
            if (!heldBefore.isEmpty())
                QVERIFY(owner_->exec(QStringLiteral("GRANT %1 ON `%2`.* TO '%3'@'%4'")
                                         .arg(heldBefore, db::grantPatternFor(kDatabase), kAppUser, host))
                            .ok);
        }
        const QStringList rightsBefore = rowRightsOn(owner_.get(), kDatabase);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString configPath = folder.filePath(QStringLiteral("granted/tarvix.ini"));

        const testdb::SetUpToolRun killed = runKilledAfter(configPath, QStringLiteral("account-granted"));
        QVERIFY(killed.stopped);
        QCOMPARE(killed.exitCode, -1);
        QCOMPARE(rowRightsOn(owner_.get(), kDatabase), QStringList(2, QStringLiteral("SIUD")));

        testdb::SetUpToolEnd nextEnd;
        if (nextFails)
            nextEnd.output = Output::FullDisk;
        const testdb::SetUpToolRun next = runOnServer(configPath, kDatabase, kAppUser, std::nullopt, nextEnd);
        if (nextFails) {
            QCOMPARE(next.exitCode, 1);
            QVERIFY2(next.err.contains(QStringLiteral("everything this run made is removed again")),
                     qPrintable(next.err));
            QVERIFY(!db::databaseExists(owner_.get(), kDatabase));
            QCOMPARE(rowRightsOn(owner_.get(), kDatabase), rightsBefore);
            QCOMPARE(accountsNamed(owner_.get(), kAppUser), hostsThere.size());
            return;
        }
        QVERIFY2(next.exitCode == 0, qPrintable(next.err));
        QVERIFY2(next.out.contains(removed), qPrintable(next.out));
        QVERIFY2(adminLogsIn(next.out, configPath), qPrintable(next.out));
        QVERIFY(!markedUnfinished(owner_.get()));
        QCOMPARE(rowRightsOn(owner_.get(), kDatabase), QStringList(2, QStringLiteral("SIUD")));
    }

    // A server set to refuse tables without a primary key, as clusters
    // often are: the set-up lays the database down there, with its mark of
    // a set-up not yet finished, and every table it makes is InnoDB with a
    // primary key.
    void serverThatRequiresPrimaryKeysTakesEveryTable()
    {
        testdb::PrivateServer server({QStringLiteral("--innodb-force-primary-key=1")});
        QVERIFY(server.isRunning());
        db::ConnectionPtr owner = server.rootConnection();
        QVERIFY(owner);
        QVERIFY(owner->exec(QStringLiteral("CREATE DATABASE `%1`").arg(kOther)).ok);
        QVERIFY(!owner->exec(QStringLiteral("CREATE TABLE `%1`.t (a INT)").arg(kOther)).ok);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString configPath = folder.filePath(QStringLiteral("keys/tarvix.ini"));

        testdb::SetUpToolEnd end;
        end.stopAfter = QStringLiteral("database-made");
        bool marked = false;
        QStringList unfitWhileMarked;
        end.whileStopped = [&](qint64) {
            marked = markedUnfinished(owner.get());
            unfitWhileMarked = testdb::tablesUnfitForACluster(owner.get(), kDatabase);
        };
        const testdb::SetUpToolRun run =
            runLocal(server.socket(), server.port(), configPath, kDatabase, kAppUser, std::nullopt, end);
        QVERIFY2(run.stopped, qPrintable(run.err));
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY(marked);
        QCOMPARE(unfitWhileMarked, QStringList());
        QVERIFY(db::databaseHasTables(owner.get(), kDatabase));
        QCOMPARE(testdb::tablesUnfitForACluster(owner.get(), kDatabase), QStringList());
        QVERIFY2(adminLogsIn(run.out, configPath), qPrintable(run.out));
    }

    // A settings file that others could read, replaced by a run that is
    // then interrupted: put back as it was, but for its owner alone, as the
    // run's own file was while it stood there.
    void settingsPutBackHoldNoRightsForOthers()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString configPath = folder.filePath(QStringLiteral("open/tarvix.ini"));
        const testdb::SetUpToolRun first = runOnServer(configPath);
        QVERIFY2(first.exitCode == 0, qPrintable(first.err));
        // An earlier port, so that the run writes the file anew.
        app::ClientConfiguration config = app::loadClientConfiguration(configPath);
        config.databasePort = 1;
        QVERIFY(app::saveClientConfiguration(config, configPath));
        const QFileDevice::Permissions open = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                              QFile::ReadOther;
        QVERIFY(QFile::setPermissions(configPath, open));
        const QByteArray before = fileBytes(configPath);
        const QFileDevice::Permissions others =
            QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther |
            QFile::ExeOther;

        testdb::SetUpToolEnd end;
        end.stopAfter = QStringLiteral("settings-written");
        QFileDevice::Permissions whileWritten;
        end.whileStopped = [&](qint64 pid) {
            whileWritten = QFile::permissions(configPath);
            ::kill(static_cast<pid_t>(pid), SIGINT);
        };
        const testdb::SetUpToolRun failed = runOnServer(configPath, kDatabase, kAppUser, std::nullopt, end);
        QVERIFY(failed.stopped);
        QCOMPARE(failed.exitCode, 1);
        QVERIFY2(failed.err.contains(QStringLiteral("put back as it was")), qPrintable(failed.err));
        QCOMPARE(whileWritten & others, QFileDevice::Permissions());
        QCOMPARE(fileBytes(configPath), before);
        QCOMPARE(QFile::permissions(configPath) & others, QFileDevice::Permissions());
        QVERIFY(QFile::permissions(configPath).testFlags(QFile::ReadOwner | QFile::WriteOwner));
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

    // Two set-ups with one --app-user on one server, one of them a removal
    // of the account, which the other takes up (rights on its own
    // database, its own password): they take turns, the one that comes
    // second waiting for the first to end, and says so. So the removal
    // either drops the account before the other takes it up (which then
    // makes it anew), or finds it taken up and keeps it; the other
    // installation's settings log in either way. On a server of this
    // program's own, where no other program's set-up waits for a turn.
    void removalAndAnotherSetUpTakeTurns_data()
    {
        QTest::addColumn<bool>("leftovers");     // the removal of what a killed run left; else a failed run's undo
        QTest::addColumn<bool>("removalFirst");  // the removal has read the account when the other starts
        QTest::addColumn<QString>("said");       // by the removal, of the account
        const QString accounts =
            QStringLiteral("the account 't_sock_app'@'localhost', the account 't_sock_app'@'127.0.0.1', the database "
                           "t_sock_x1");
        QTest::newRow("a failed run's undo has read the account")
            << false << true << QStringLiteral("everything this run made is removed again (") + accounts;
        QTest::newRow("a killed run's removal has read the account")
            << true << true << QStringLiteral("removed (") + accounts + QStringLiteral("); it is laid down again.");
        QTest::newRow("the other has taken the account up when a killed run's removal starts")
            << true << false
            << QStringLiteral("Kept, as that run made it but another set-up has taken it up since: the account "
                              "'t_sock_app'@'localhost' (it holds rights on t_sock_x2: another installation may use "
                              "it), with its password and those rights");
    }
    void removalAndAnotherSetUpTakeTurns()
    {
        QFETCH(bool, leftovers);
        QFETCH(bool, removalFirst);
        QFETCH(QString, said);
        QVERIFY(privateServer().isRunning());
        db::ConnectionPtr owner = server_->rootConnection();
        QVERIFY(owner);
        dropEverything(owner.get());
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString trial = folder.filePath(QStringLiteral("trial/tarvix.ini"));
        const QString season = folder.filePath(QStringLiteral("season/tarvix.ini"));
        const auto runHere = [this](const QString& configPath, const QString& database, const QString& appUser,
                                    std::optional<qint64> room, const testdb::SetUpToolEnd& end) {
            return runLocal(server_->socket(), server_->port(), configPath, database, appUser, room, end);
        };
        if (leftovers) {
            testdb::SetUpToolEnd killedEnd;
            killedEnd.stopAfter = QStringLiteral("account-granted");
            killedEnd.whileStopped = [](qint64 pid) { ::kill(static_cast<pid_t>(pid), SIGKILL); };
            QVERIFY(runHere(trial, kDatabase, kAppUser, std::nullopt, killedEnd).stopped);
        }
        // The removal: the killed run's command with an account of its own,
        // or a run that makes the account and cannot write its settings.
        const auto removal = [&](const testdb::SetUpToolEnd& end) {
            return leftovers ? runHere(trial, kDatabase, kAppUser + QStringLiteral("_own"), std::nullopt, end)
                             : runHere(trial, kDatabase, kAppUser, 0, end);
        };
        const auto other = [&](const testdb::SetUpToolEnd& end) {
            return runHere(season, kOther, kAppUser, std::nullopt, end);
        };
        // The second starts while the first is stopped there, which goes on
        // once the second waits for its turn (or has ended).
        testdb::SetUpToolRun second;
        std::unique_ptr<QThread> secondThread;
        bool secondWaited = false;
        testdb::SetUpToolEnd firstEnd;
        firstEnd.stopAfter = removalFirst ? QStringLiteral("account-checked") : QStringLiteral("account-granted");
        firstEnd.whileStopped = [&](qint64) {
            secondThread.reset(QThread::create([&] { second = removalFirst ? other({}) : removal({}); }));
            secondThread->start();
            secondWaited = testdb::waitsForSetUpLock(owner.get(), secondThread.get());
            // Past its first second of waiting, which it tells.
            QThread::msleep(1500);
        };
        const testdb::SetUpToolRun first = removalFirst ? removal(firstEnd) : other(firstEnd);
        QVERIFY2(first.stopped, qPrintable(first.err));
        QVERIFY(secondThread && secondThread->wait(180000));
        const testdb::SetUpToolRun& removalRun = removalFirst ? first : second;
        const testdb::SetUpToolRun& otherRun = removalFirst ? second : first;

        QVERIFY2(otherRun.exitCode == 0, qPrintable(otherRun.err));
        QVERIFY(testdb::settingsReachDatabase(season));
        QCOMPARE(rowRightsOn(owner.get(), kOther), QStringList(2, QStringLiteral("SIUD")));
        QVERIFY2(removalRun.out.contains(said) || removalRun.err.contains(said),
                 qPrintable(removalRun.out + removalRun.err));
        QCOMPARE(removalRun.exitCode, leftovers ? 0 : 1);
        QVERIFY(secondWaited);
        QVERIFY2(second.err.contains(QStringLiteral("another set-up is running on this server (the session ")),
                 qPrintable(second.err));
        QCOMPARE(db::databaseExists(owner.get(), kDatabase), leftovers);
    }

    // A run undone once it has written its settings (its output lost to a
    // full disk) holds its turn until its files are dealt with too: the
    // same command, waiting meanwhile, never finds the settings about to
    // go, and writes its own, which log in to the database it lays down.
    void undoneRunsFilesGoWithinItsTurn()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString configPath = folder.filePath(QStringLiteral("undone/tarvix.ini"));
        testdb::SetUpToolRun second;
        std::unique_ptr<QThread> secondThread;
        bool secondWaited = false;
        testdb::SetUpToolEnd firstEnd;
        firstEnd.output = Output::FullDisk;
        firstEnd.stopAfter = QStringLiteral("server-part-undone");
        firstEnd.whileStopped = [&](qint64) {
            secondThread.reset(QThread::create([&] { second = runOnServer(configPath); }));
            secondThread->start();
            secondWaited = testdb::waitsForSetUpLock(owner_.get(), secondThread.get());
        };
        const testdb::SetUpToolRun first = runOnServer(configPath, kDatabase, kAppUser, std::nullopt, firstEnd);
        QVERIFY(secondThread && secondThread->wait(180000));
        const QString words = first.err + QStringLiteral("\n--- the second run:\n") + second.out + second.err;
        QVERIFY2(first.stopped, qPrintable(words));
        QCOMPARE(first.exitCode, 1);
        QVERIFY2(first.err.contains(QStringLiteral("everything this run made is removed again (")) &&
                     first.err.contains(QStringLiteral("the file %1").arg(configPath)),
                 qPrintable(words));
        QVERIFY2(secondWaited, qPrintable(words));
        QVERIFY2(second.exitCode == 0, qPrintable(words));
        QVERIFY2(adminLogsIn(second.out, configPath), qPrintable(words));
        QVERIFY(!markedUnfinished(owner_.get()));
    }

    // The run's session with the server ends part-way (a link lost, an
    // administrator's KILL), and with it the set-up lock: the run changes
    // nothing more on the server, where another set-up may have had its
    // turn since, and leaves what it made as a run cut off outright does
    // (its files go). The same command takes that away under the lock and
    // lays the database down again.
    void runWhoseSessionIsLostChangesNothingMore_data()
    {
        QTest::addColumn<QString>("stopAfter");
        QTest::addColumn<int>("accountsLeft");
        QTest::addColumn<QString>("removedNext");
        QTest::newRow("after the tables were laid down")
            << QStringLiteral("tables-laid-down") << 0 << QStringLiteral("removed (the database t_sock_x1)");
        QTest::newRow("after the account was made")
            << QStringLiteral("account-granted") << 2
            << QStringLiteral("removed (the account 't_sock_app'@'localhost', the account 't_sock_app'@'127.0.0.1', "
                              "the database t_sock_x1)");
    }
    void runWhoseSessionIsLostChangesNothingMore()
    {
        QFETCH(QString, stopAfter);
        QFETCH(int, accountsLeft);
        QFETCH(QString, removedNext);
        QVERIFY(privateServer().isRunning());
        db::ConnectionPtr owner = server_->rootConnection();
        QVERIFY(owner);
        dropEverything(owner.get());
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString configPath = folder.filePath(QStringLiteral("lost/tarvix.ini"));

        testdb::SetUpToolEnd end;
        end.stopAfter = stopAfter;
        qulonglong holder = 0;
        bool ended = false;
        end.whileStopped = [&](qint64) {
            holder = db::setUpLockHolder(owner.get());
            ended = holder != 0 && owner->exec(QStringLiteral("KILL CONNECTION ?"), {holder}).ok;
        };
        const testdb::SetUpToolRun lost =
            runLocal(server_->socket(), server_->port(), configPath, kDatabase, kAppUser, std::nullopt, end);
        QVERIFY(lost.stopped);
        QVERIFY2(ended, "the run held no set-up lock");
        QCOMPARE(lost.exitCode, 1);
        QVERIFY2(lost.err.contains(QStringLiteral("the session with the server was lost, and with it this run's hold "
                                                  "on the set-up lock tarvix_setup, so the run changes nothing more "
                                                  "there: what it made on the server stays as a run cut off outright "
                                                  "leaves it (the database t_sock_x1 marked unfinished)")),
                 qPrintable(lost.err));
        QVERIFY(markedUnfinished(owner.get()));
        QCOMPARE(accountsNamed(owner.get(), kAppUser), accountsLeft);
        QVERIFY(!QFileInfo::exists(configPath));

        const testdb::SetUpToolRun again = runLocal(server_->socket(), server_->port(), configPath);
        QVERIFY2(again.exitCode == 0, qPrintable(again.err));
        QVERIFY2(again.out.contains(QStringLiteral("The database t_sock_x1 held an installation that an earlier run "
                                                   "of this tool began and never finished")),
                 qPrintable(again.out));
        QVERIFY2(again.out.contains(removedNext + QStringLiteral("; it is laid down again.")), qPrintable(again.out));
        QVERIFY2(adminLogsIn(again.out, configPath), qPrintable(again.out));
        QVERIFY(!markedUnfinished(owner.get()));
    }

    // Another set-up holds the server's set-up lock: a run waits for it,
    // saying so and naming its session, a minute at most, or until it is
    // interrupted; then it is refused, having changed nothing, and once the
    // lock is free the same command sets the server up.
    void runWaitsForAnotherSetUpsTurnAndNoLonger_data()
    {
        QTest::addColumn<bool>("interrupted");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("the other does not finish within a minute")
            << false
            << QStringLiteral("another set-up on this server has not finished within 60 s (the session %1 on the "
                              "server holds its set-up lock tarvix_setup); nothing was changed");
        QTest::newRow("interrupted while it waits")
            << true
            << QStringLiteral("the run was interrupted (SIGINT) while it waited for another set-up to finish; "
                              "nothing was changed");
    }
    void runWaitsForAnotherSetUpsTurnAndNoLonger()
    {
        QFETCH(bool, interrupted);
        QFETCH(QString, refusal);
        QVERIFY(privateServer().isRunning());
        db::ConnectionPtr owner = server_->rootConnection();
        QVERIFY(owner);
        dropEverything(owner.get());
        db::ConnectionPtr other = server_->rootConnection();
        QVERIFY(other);
        QString error;
        QCOMPARE(db::takeSetUpLock(other.get(), 0, &error), db::SetUpLockTaken::Taken);
        const QString session = QString::number(other->threadId());
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString configPath = folder.filePath(QStringLiteral("busy/tarvix.ini"));

        testdb::SetUpToolEnd end;
        bool waited = false;
        if (interrupted) {
            end.stopAfter = QStringLiteral("connected");
            end.whileStopped = [&](qint64 pid) {
                ::kill(static_cast<pid_t>(pid), SIGCONT);
                QElapsedTimer since;
                since.start();
                while (!waited && since.elapsed() < 10000) {
                    waited = owner->query(QStringLiteral("select count(*) as n from information_schema.PROCESSLIST "
                                                         "where STATE='User lock'"))
                                 .readInt("n") > 0;
                    QThread::msleep(20);
                }
                // Past its first second of waiting, which it tells.
                QThread::msleep(1500);
                ::kill(static_cast<pid_t>(pid), SIGINT);
            };
        }
        QElapsedTimer took;
        took.start();
        const testdb::SetUpToolRun refused =
            runLocal(server_->socket(), server_->port(), configPath, kDatabase, kAppUser, std::nullopt, end);
        QCOMPARE(refused.exitCode, 1);
        QVERIFY2(refused.err.contains(QStringLiteral("another set-up is running on this server (the session %1 on "
                                                     "the server holds its set-up lock tarvix_setup): waiting up to "
                                                     "60 s for it to finish")
                                          .arg(session)),
                 qPrintable(refused.err));
        QVERIFY2(refused.err.contains(refusal.contains(QLatin1String("%1")) ? refusal.arg(session) : refusal),
                 qPrintable(refused.err));
        if (interrupted) {
            QVERIFY(waited);
            QVERIFY2(took.elapsed() < 20000, qPrintable(QString::number(took.elapsed())));
        } else {
            QVERIFY2(took.elapsed() >= 59000, qPrintable(QString::number(took.elapsed())));
        }
        QVERIFY(!db::databaseExists(owner.get(), kDatabase));
        QCOMPARE(accountsNamed(owner.get(), kAppUser), 0);
        QVERIFY(!QFileInfo::exists(QFileInfo(configPath).absolutePath()));

        db::releaseSetUpLock(other.get());
        const testdb::SetUpToolRun again = runLocal(server_->socket(), server_->port(), configPath);
        QVERIFY2(again.exitCode == 0, qPrintable(again.err));
        QVERIFY(!again.err.contains(QStringLiteral("another set-up is running")));
        QVERIFY2(adminLogsIn(again.out, configPath), qPrintable(again.out));
    }

    // An account of the same name at another host, which another
    // installation may use (it holds rights on a database): the server
    // takes a client to the account of the most specific host, so an
    // account of this machine made beside it would take that
    // installation's clients here, with another password. Such a run is
    // refused as one that would change that account's password, changing
    // nothing, and that account still logs in from this machine. One that
    // holds no rights stands in nobody's way; where the accounts of this
    // machine are there already (an earlier build made them), the run
    // makes none and goes on.
    void accountOfTheSameNameAtAnotherHostIsNotShadowed_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("rightsOn");  // empty: none
        QTest::addColumn<bool>("localAccountsBefore");
        QTest::addColumn<QString>("refusal");   // empty: the run goes on
        const QString inUse = QStringLiteral("the account 't_sock_app'@'%1' is there and another installation may "
                                             "use it (it holds rights on %2): this run would make the account "
                                             "'t_sock_app'@'localhost' beside it");
        QTest::newRow("any host, rights on another database")
            << QStringLiteral("%") << kOther << false << inUse.arg(QStringLiteral("%"), kOther);
        QTest::newRow("a pattern of hosts, rights on another database")
            << QStringLiteral("10.%") << kOther << false << inUse.arg(QStringLiteral("10.%"), kOther);
        QTest::newRow("a network and its mask, which the tool cannot read rights of")
            << QStringLiteral("10.0.0.0/255.0.0.0") << kOther << false
            << QStringLiteral("the account 't_sock_app'@'10.0.0.0/255.0.0.0' is there and another installation may "
                              "use it (it holds rights this tool cannot read)");
        QTest::newRow("any host, rights on this database")
            << QStringLiteral("%") << kDatabase << false << inUse.arg(QStringLiteral("%"), kDatabase);
        QTest::newRow("any host, no rights") << QStringLiteral("%") << QString() << false << QString();
        QTest::newRow("any host, rights on another database, this machine's accounts there already")
            << QStringLiteral("%") << kOther << true << QString();
    }
    void accountOfTheSameNameAtAnotherHostIsNotShadowed()
    {
        QFETCH(QString, host);
        QFETCH(QString, rightsOn);
        QFETCH(bool, localAccountsBefore);
        QFETCH(QString, refusal);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString configPath = folder.filePath(QStringLiteral("beside/tarvix.ini"));
        if (localAccountsBefore) {
            const testdb::SetUpToolRun earlier = runOnServer(configPath);
            QVERIFY2(earlier.exitCode == 0, qPrintable(earlier.err));
        }
        const QString elsewhere = QStringLiteral("'%1'@'%2'").arg(kAppUser, host);
        const QString password = QStringLiteral("Elsewhere12345");
        QVERIFY(owner_->exec(QStringLiteral("CREATE USER %1 IDENTIFIED BY '%2'").arg(elsewhere, password)).ok);
        if (!rightsOn.isEmpty())
            QVERIFY(owner_->exec(QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON `%1`.* TO %2")
                                     .arg(db::grantPatternFor(rightsOn), elsewhere))
                        .ok);
        const QString recordBefore =
            owner_->query(QStringLiteral("select Priv as p from mysql.global_priv where User=? and Host=?"),
                          {kAppUser, host})
                .readText("p");
        QVERIFY(!recordBefore.isEmpty());
        const int accountsBefore = accountsNamed(owner_.get(), kAppUser);
        const QByteArray settingsBefore = fileBytes(configPath);

        const testdb::SetUpToolRun run = runOnServer(configPath);
        QCOMPARE(owner_
                     ->query(QStringLiteral("select Priv as p from mysql.global_priv where User=? and Host=?"),
                             {kAppUser, host})
                     .readText("p"),
                 recordBefore);
        if (refusal.isEmpty()) {
            QVERIFY2(run.exitCode == 0, qPrintable(run.err));
            QVERIFY(testdb::settingsReachDatabase(configPath));
            return;
        }
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(refusal), qPrintable(run.err));
        QVERIFY2(run.err.contains(QStringLiteral("nothing was changed. Give the database t_sock_x1 an account of its "
                                                 "own with --app-user NAME")),
                 qPrintable(run.err));
        QVERIFY(!db::databaseExists(owner_.get(), kDatabase));
        QCOMPARE(accountsNamed(owner_.get(), kAppUser), accountsBefore);
        QCOMPARE(fileBytes(configPath), settingsBefore);
        if (host == QLatin1String("%")) {
            // Still that installation's account for a client on this machine.
            db::ConnectionParams fromHere;
            fromHere.host = QStringLiteral("127.0.0.1");
            fromHere.port = privateServer().port();
            fromHere.user = kAppUser;
            fromHere.password = password;
            db::DbError err;
            QVERIFY2(db::connectDatabase(fromHere, &err), qPrintable(err.message));
        }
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
