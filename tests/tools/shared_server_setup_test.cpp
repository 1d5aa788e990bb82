// The set-up tool run by an association's administrator against a shared
// server over TCP: a new database gets its tables, seed rows, a limited
// application account and a hashed "admin" whose printed password logs in;
// a database that already holds the tables is refused and left untouched; a
// server that is not secure gets the certificate instructions; the settings
// and the CA certificate handed to the schools work from any folder; a run
// that fails leaves nothing behind, so the same command succeeds once the
// cause is mended; one killed outright is refused by the next with what it
// left and the statements that remove it, the REVOKE of rights it granted
// an account that was there among them and the drop of its mark last; run on the server itself, it
// reaches a server that requires TLS; a server that refuses tables without
// a primary key takes every table it makes; it takes turns with a run of
// the local form.
#include "admin/LoginCheck.h"
#include "app/ClientConfiguration.h"
#include "db/Codes.h"
#include "db/DatabaseInstaller.h"
#include "db/PasswordHash.h"
#include "db/SetUpRemoval.h"
#include "db/SetUpRights.h"
#include "support/PrivateServer.h"
#include "support/ServerWithoutTls.h"
#include "support/SetUpTool.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kDatabase = QStringLiteral("t_shared_setup");
const QString kAppUser = QStringLiteral("t_shared_app");
const QString kAdmin = QStringLiteral("t_shared_dba");
// Another database laid down with the same account, and an account of its
// own for kDatabase.
const QString kOtherDatabase = QStringLiteral("t_shared_other");
const QString kOwnAppUser = QStringLiteral("t_shared_own");

using ToolRun = testdb::SetUpToolRun;

// Why a run fails, in the table of failures.
enum Cause {
    SettingsFolderUnderAFile,
    CaNotMadeYet,
    CaIsAFolder,
    AdministratorWithoutGrantOption,
    AdministratorWithoutUpdate,
    AdministratorWithoutDrop,
    AdministratorWithoutAlter,
    // Rights on two patterns that both cover the database: the server takes
    // those of the narrower alone and refuses CREATE DATABASE.
    RightsSplitOverTwoPatterns,
    BackslashInAccountName,
    LineBreakAfterHosts,
    // Files may not grow past a size, as on a disk that fills up.
    FilesLimited,
    // As that, the same CA certificate beside the settings already.
    FilesLimitedCaThere,
    // As that, over a settings file of an earlier run.
    FilesLimitedOverEarlierSettings,
    // --regions names a file that yields no region name.
    RegionsNotThere,
    RegionsAFolder,
    RegionsUnreadable,
    RegionsOnlyComments,
    // A named pipe nobody writes into.
    RegionsNamedPipe,
};

// The files of a folder and what they hold; nothing when it is not there.
std::optional<QMap<QString, QByteArray>> folderContents(const QString& path)
{
    if (!QFileInfo(path).isDir())
        return std::nullopt;
    QMap<QString, QByteArray> contents;
    for (const QFileInfo& entry : QDir(path).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        QFile file(entry.filePath());
        contents.insert(entry.fileName(), file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<folder>"));
    }
    return contents;
}

}  // namespace

class SharedServerSetupTest : public QObject {
    Q_OBJECT
    db::ConnectionPtr owner_;
    QString adminPassword_;
    QTemporaryDir dir_;

    // The tool against the test server (or another port), started in
    // workingFolder when one is given. With roomInFiles, no file it writes
    // may grow past that many bytes, as on a disk that fills up.
    ToolRun runTool(const QString& host, const QStringList& more, const QString& workingFolder = {},
                    unsigned port = 0, std::optional<qint64> roomInFiles = std::nullopt,
                    const testdb::SetUpToolEnd& end = {})
    {
        const QString portText = port != 0 ? QString::number(port) : qEnvironmentVariable("TARVIX_TEST_PORT");
        const QStringList arguments = QStringList{QStringLiteral("--host"), host, QStringLiteral("--port"), portText,
                                                  QStringLiteral("--admin-user"), kAdmin, QStringLiteral("--database"),
                                                  kDatabase, QStringLiteral("--app-user"), kAppUser,
                                                  QStringLiteral("--app-host"), QStringLiteral("127.0.0.1")} +
                                      more;
        // The administrator's password goes in on standard input, as typed.
        return testdb::runSetUpTool(arguments, adminPassword_.toUtf8() + '\n', workingFolder, roomInFiles, end);
    }

    // Ends a run killed outright (kill -9, a power loss) once it has
    // reached stage.
    static testdb::SetUpToolEnd killOutrightAfter(const QString& stage)
    {
        testdb::SetUpToolEnd end;
        end.stopAfter = stage;
        end.whileStopped = [](qint64 pid) { ::kill(static_cast<pid_t>(pid), SIGKILL); };
        return end;
    }

    // The local form, as ./run runs it, on the test server: the account for
    // localhost and 127.0.0.1.
    static ToolRun runLocalForm(const QString& database, const QString& configPath,
                                const testdb::SetUpToolEnd& end = {})
    {
        return testdb::runSetUpTool({QStringLiteral("--socket"), qEnvironmentVariable("TARVIX_TEST_SOCKET"),
                                     QStringLiteral("--port"), qEnvironmentVariable("TARVIX_TEST_PORT"),
                                     QStringLiteral("--database"), database, QStringLiteral("--app-user"), kAppUser,
                                     QStringLiteral("--config"), configPath},
                                    {}, {}, std::nullopt, end);
    }

    void dropEverything()
    {
        owner_->exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(kDatabase));
        owner_->exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(kOtherDatabase));
        owner_->exec(QStringLiteral("DROP USER IF EXISTS '%1'@'127.0.0.1'").arg(kOwnAppUser));
        owner_->exec(QStringLiteral("DROP USER IF EXISTS '%1'@'127.0.0.1'").arg(kAppUser));
        owner_->exec(QStringLiteral("DROP USER IF EXISTS '%1'@'127.0.0.1\n'").arg(kAppUser));
        owner_->exec(QStringLiteral("DROP USER IF EXISTS '%1'@'localhost'").arg(kAppUser));
    }

    // The administrator's accounts (TCP and socket) on the server of owner,
    // with the rights given.
    bool grantAdministrator(db::Connection* owner, const QString& rights)
    {
        for (const char* host : {"127.0.0.1", "localhost"}) {
            const QString account = QStringLiteral("'%1'@'%2'").arg(kAdmin, QLatin1String(host));
            if (!owner->exec(QStringLiteral("DROP USER IF EXISTS %1").arg(account)).ok ||
                !owner->exec(QStringLiteral("CREATE USER %1 IDENTIFIED BY '%2'").arg(account, adminPassword_)).ok ||
                !owner->exec(rights.arg(account)).ok)
                return false;
        }
        return true;
    }
    bool grantUsualAdministrator(db::Connection* owner)
    {
        return grantAdministrator(owner, QStringLiteral("GRANT ALL PRIVILEGES ON *.* TO %1 WITH GRANT OPTION"));
    }

    // The row rights of the application account at 127.0.0.1 on the
    // database, as "SIUD" letters.
    QString rowRights(const QString& database = kDatabase)
    {
        return owner_
            ->query(QStringLiteral("select concat(if(Select_priv='Y','S',''), if(Insert_priv='Y','I',''), "
                                   "if(Update_priv='Y','U',''), if(Delete_priv='Y','D','')) as r from mysql.db "
                                   "where User=? and Host='127.0.0.1' and Db=?"),
                    {kAppUser, db::grantPatternFor(database)})
            .readText("r");
    }

    bool appAccountThere()
    {
        return owner_->query(QStringLiteral("select count(*) as n from mysql.user where User=?"), {kAppUser})
                   .readInt("n") > 0;
    }


    static QString testCa() { return QString::fromLocal8Bit(qgetenv("TARVIX_TEST_TLS_CA")); }
    static QString regionsFile()
    {
        return QString::fromLocal8Bit(qgetenv("TARVIX_SOURCE_DIR")) + QStringLiteral("/src/db/regions.txt");
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        owner_ = testdb::rootConnection();
        adminPassword_ = db::randomPassword(20);
    }
    // The administrator's own account, which reaches the server over TCP.
    void init()
    {
        dropEverything();
        QVERIFY(grantUsualAdministrator(owner_.get()));
    }
    void cleanupTestCase()
    {
        dropEverything();
        for (const char* host : {"127.0.0.1", "localhost"})
            owner_->exec(QStringLiteral("DROP USER IF EXISTS '%1'@'%2'").arg(kAdmin, QLatin1String(host)));
        owner_->exec(QStringLiteral("DROP ROLE IF EXISTS t_shared_setup_role"));
    }

    // Without --regions the database holds no region names, which a host
    // unit needs: the run says so, and how an administrator adds them.
    void newDatabaseOnASharedServer_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("tls");
        QTest::addColumn<bool>("regions");
        QTest::newRow("on the server itself") << QStringLiteral("127.0.0.1") << false << true;
        QTest::newRow("from another machine, over TLS") << QStringLiteral("127.0.0.2") << true << true;
        QTest::newRow("without region names") << QStringLiteral("127.0.0.2") << true << false;
    }
    void newDatabaseOnASharedServer()
    {
        QFETCH(QString, host);
        QFETCH(bool, tls);
        QFETCH(bool, regions);
        const QString configPath = dir_.filePath(QStringLiteral("school.ini"));
        QStringList more{QStringLiteral("--config"), configPath};
        if (regions)
            more << QStringLiteral("--regions") << regionsFile();
        if (tls)
            more << QStringLiteral("--ca-file") << QString::fromLocal8Bit(qgetenv("TARVIX_TEST_TLS_CA"));
        const ToolRun run = runTool(host, more);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY(!run.out.contains(adminPassword_) && !run.err.contains(adminPassword_));
        // The test server has TLS on 127.0.0.1 too: no instructions.
        QVERIFY2(!run.out.contains(QStringLiteral("ssl_cert")), qPrintable(run.out));

        // The settings file for the schools reaches the new database with the
        // limited account.
        const app::ClientConfiguration config = app::loadClientConfiguration(configPath);
        QCOMPARE(config.databaseServer, host);
        QCOMPARE(config.databaseAccount, kAppUser);
        QCOMPARE(config.databaseName, kDatabase);
        QVERIFY(!config.localServer);
        QCOMPARE(!config.databaseCaFile.isEmpty(), tls);
        QCOMPARE(QFile::permissions(configPath) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        db::DbError err;
        db::ConnectionPtr app = db::connectDatabase(config.connectionParams(), &err);
        QVERIFY2(app, qPrintable(err.message));
        QString why;
        const qsizetype regionsInFile = regions ? db::readRegionList(regionsFile(), &why).value().size() : 0;
        QVERIFY(!regions || regionsInFile > 0);
        QCOMPARE(app->query(QStringLiteral("select count(*) from zvk_qyb")).readInt("count(*)"), regionsInFile);
        const QString noRegions =
            QStringLiteral("The database t_shared_setup holds no region names (no --regions file was given), and a "
                           "host\n  unit cannot be added without one. An administrator of the server adds them,\n  a "
                           "row for each name, with the mariadb client:\n    INSERT INTO `t_shared_setup`.zvk_qyb "
                           "(qymc) VALUES ('a region'), ('another region');");
        QVERIFY2(run.out.contains(noRegions) == !regions, qPrintable(run.out));
        if (!regions) {
            // The statement given adds them.
            QCOMPARE(testdb::statementsNamed(run.out).size(), 1);
            QVERIFY(owner_->exec(testdb::statementsNamed(run.out).constFirst()).ok);
            QCOMPARE(app->query(QStringLiteral("select count(*) from zvk_qyb")).readInt("count(*)"), 2);
        }
        QVERIFY(app->query(QStringLiteral("select count(*) from zvk_zbb")).readInt("count(*)") > 0);
        // Rows only: no tables, and no other database.
        QVERIFY(!app->exec(QStringLiteral("create table zvk_extra (a int)")).ok);
        QVERIFY(!app->query(QStringLiteral("select count(*) from mysql.user")).isValid());
        db::ResultSet grants = owner_->query(
            QStringLiteral("select count(*) as n from information_schema.SCHEMA_PRIVILEGES where GRANTEE=? "
                           "and TABLE_SCHEMA<>?"),
            {QStringLiteral("'%1'@'127.0.0.1'").arg(kAppUser), db::grantPatternFor(kDatabase)});
        QCOMPARE(grants.readInt("n"), 0);

        // "admin" is stored hashed and logs in with the printed password.
        const QRegularExpressionMatch printed =
            QRegularExpression(QStringLiteral("user name: admin\\s+password:\\s+(\\S+)")).match(run.out);
        QVERIFY(printed.hasMatch());
        const QString stored =
            app->query(QStringLiteral("select mm from zvk_yhb where yhm='admin'")).readText(QStringLiteral("mm"));
        QVERIFY(db::passwords::isPasswordHash(stored));
        const admin::login::LoginOutcome o =
            admin::login::checkLogin(app.get(), db::UserRole::Super, QStringLiteral("admin"), printed.captured(1), {});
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
        QVERIFY(!QFileInfo::exists(QFileInfo(configPath).absolutePath()));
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
        const app::ClientConfiguration config =
            app::loadClientConfiguration(school.filePath(QStringLiteral("school.ini")));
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
        const app::ClientConfiguration config = app::loadClientConfiguration(first);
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

    // A run that fails at any step leaves nothing behind: no database, no
    // account, no settings, no empty folder, an earlier settings file as it
    // was; it names only what it made; the same command succeeds once the
    // cause is mended. The runs with files limited in size leave the signal
    // of a write past the limit at its default, which ends a program that
    // does not ignore it.
    void failedRunLeavesNothingBehind_data()
    {
        QTest::addColumn<int>("cause");
        QTest::addColumn<int>("roomInFiles");
        QTest::addColumn<bool>("emptyDatabaseThere");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("notSaid");
        QTest::addColumn<bool>("instructions");
        const QString account = QStringLiteral("the account 't_shared_app'@'127.0.0.1'");
        const QString removedOnServer =
            QStringLiteral("everything this run made is removed again (the account 't_shared_app'@'127.0.0.1', ");
        QTest::newRow("settings folder under a file") << int(SettingsFolderUnderAFile) << -1 << false
                                                      << QStringLiteral("cannot make the folder") << QString() << false;
        QTest::newRow("CA certificate not made yet") << int(CaNotMadeYet) << -1 << false
                                                     << QStringLiteral("cannot read the CA certificate") << QString()
                                                     << true;
        QTest::newRow("CA certificate is a folder") << int(CaIsAFolder) << -1 << false
                                                    << QStringLiteral("cannot read the CA certificate") << QString()
                                                    << false;
        QTest::newRow("administrator without GRANT OPTION")
            << int(AdministratorWithoutGrantOption) << -1 << false << QStringLiteral("lacks GRANT OPTION;") << QString()
            << false;
        QTest::newRow("administrator without UPDATE")
            << int(AdministratorWithoutUpdate) << -1 << false << QStringLiteral("lacks UPDATE;") << QString() << false;
        QTest::newRow("administrator without DROP")
            << int(AdministratorWithoutDrop) << -1 << false << QStringLiteral("lacks DROP;") << QString() << false;
        QTest::newRow("administrator without ALTER")
            << int(AdministratorWithoutAlter) << -1 << false << QStringLiteral("lacks ALTER;") << QString() << false;
        QTest::newRow("rights split over two database patterns")
            << int(RightsSplitOverTwoPatterns) << -1 << false
            << QStringLiteral("the run had made nothing yet, so nothing is left behind") << QStringLiteral("removed")
            << false;
        QTest::newRow("backslash in the account name")
            << int(BackslashInAccountName) << -1 << false
            << QStringLiteral("database and account names may hold only letters, digits and _")
            << QStringLiteral("DROP") << false;
        QTest::newRow("line break after the hosts of --app-host")
            << int(LineBreakAfterHosts) << -1 << false
            << QStringLiteral("the hosts \"127.0.0.1\\n\" of --app-host are refused: it holds other characters than "
                              "letters, digits and _ . % : -")
            << QStringLiteral("DROP") << false;
        const QString regionsRefused = QStringLiteral("the region file \"%1\" of --regions is refused: ");
        QTest::newRow("region file not there") << int(RegionsNotThere) << -1 << false
                                               << regionsRefused + QStringLiteral("it is not there; nothing was changed")
                                               << QString() << false;
        QTest::newRow("region file is a folder") << int(RegionsAFolder) << -1 << false
                                                 << regionsRefused + QStringLiteral("it is a folder; nothing was changed")
                                                 << QString() << false;
        QTest::newRow("region file cannot be read")
            << int(RegionsUnreadable) << -1 << false << regionsRefused + QStringLiteral("it cannot be read (")
            << QString() << false;
        QTest::newRow("region file of comments only")
            << int(RegionsOnlyComments) << -1 << false
            << regionsRefused + QStringLiteral("it holds no region name (one a line; a line that starts with # is a "
                                               "comment), and a host unit cannot be added without one; nothing was "
                                               "changed")
            << QString() << false;
        QTest::newRow("region file is a named pipe")
            << int(RegionsNamedPipe) << -1 << false
            << regionsRefused + QStringLiteral("it is not a plain file (a named pipe or a device, say), as a file of "
                                               "names is; nothing was changed")
            << QString() << false;
        QTest::newRow("no room for the CA certificate after the database was laid down")
            << int(FilesLimited) << 0 << false << removedOnServer + QStringLiteral("the database t_shared_setup, the folder ")
            << QString() << false;
        QTest::newRow("no room for the CA certificate, in an empty database that was there")
            << int(FilesLimited) << 0 << true
            << removedOnServer + QStringLiteral("the tables laid down in the database t_shared_setup, the folder ")
            << QString() << false;
        const QString removedDatabase = removedOnServer + QStringLiteral("the database t_shared_setup); once");
        QTest::newRow("no room for a new settings file")
            << int(FilesLimitedCaThere) << 0 << false << removedDatabase << QString() << false;
        QTest::newRow("room for part of a new settings file")
            << int(FilesLimitedCaThere) << 100 << false << removedDatabase << QString() << false;
        QTest::newRow("no room to replace the settings file of an earlier run")
            << int(FilesLimitedOverEarlierSettings) << 0 << false << removedDatabase << QString() << false;
        QTest::newRow("room for part of the settings replacing those of an earlier run")
            << int(FilesLimitedOverEarlierSettings) << 100 << false << removedDatabase << QString() << false;
    }
    void failedRunLeavesNothingBehind()
    {
        QFETCH(int, cause);
        QFETCH(int, roomInFiles);
        QFETCH(bool, emptyDatabaseThere);
        QFETCH(QString, message);
        QFETCH(QString, notSaid);
        QFETCH(bool, instructions);
        QTemporaryDir admin;
        QVERIFY(admin.isValid());
        const QString ca = admin.filePath(QStringLiteral("ca.pem"));
        QString configPath = admin.filePath(QStringLiteral("handover/school.ini"));
        const QString blocker = admin.filePath(QStringLiteral("blocker"));
        QStringList wrongName;
        // Given after the command's own, which it overrides.
        QString regions;
        if (emptyDatabaseThere)
            QVERIFY(owner_->exec(QStringLiteral("CREATE DATABASE `%1`").arg(kDatabase)).ok);
        switch (Cause(cause)) {
        case SettingsFolderUnderAFile: {
            QFile file(blocker);
            QVERIFY(file.open(QIODevice::WriteOnly));
            configPath = admin.filePath(QStringLiteral("blocker/handover/school.ini"));
            break;
        }
        case CaNotMadeYet:
            break;
        case CaIsAFolder:
            QVERIFY(QDir().mkpath(ca));
            break;
        case AdministratorWithoutGrantOption:
            QVERIFY(grantAdministrator(owner_.get(), QStringLiteral("GRANT ALL PRIVILEGES ON *.* TO %1")));
            break;
        case AdministratorWithoutUpdate:
            QVERIFY(grantAdministrator(owner_.get(), QStringLiteral("GRANT SELECT, INSERT, DELETE, CREATE, DROP, "
                                                                    "ALTER, CREATE USER ON *.* TO %1 WITH GRANT "
                                                                    "OPTION")));
            break;
        case AdministratorWithoutDrop:
            QVERIFY(grantAdministrator(owner_.get(), QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE, CREATE, "
                                                                    "ALTER, CREATE USER ON *.* TO %1 WITH GRANT "
                                                                    "OPTION")));
            break;
        case AdministratorWithoutAlter:
            QVERIFY(grantAdministrator(owner_.get(), QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE, CREATE, "
                                                                    "DROP, CREATE USER ON *.* TO %1 WITH GRANT "
                                                                    "OPTION")));
            break;
        case RightsSplitOverTwoPatterns:
            QVERIFY(grantAdministrator(owner_.get(), QStringLiteral("GRANT SELECT, CREATE USER ON *.* TO %1")));
            for (const char* host : {"127.0.0.1", "localhost"}) {
                const QString to = QStringLiteral("'%1'@'%2'").arg(kAdmin, QLatin1String(host));
                QVERIFY(owner_->exec(QStringLiteral("GRANT ALL PRIVILEGES ON `t\\_%`.* TO %1 WITH GRANT OPTION").arg(to)).ok);
                QVERIFY(owner_->exec(QStringLiteral("GRANT SELECT ON `t\\_shared%`.* TO %1").arg(to)).ok);
            }
            break;
        case BackslashInAccountName:
            wrongName = QStringList{QStringLiteral("--app-user"), QStringLiteral("ab\\")};
            break;
        case LineBreakAfterHosts:
            wrongName = QStringList{QStringLiteral("--app-host"), QStringLiteral("127.0.0.1\n")};
            break;
        case FilesLimitedCaThere:
        case FilesLimitedOverEarlierSettings:
            QVERIFY(QDir().mkpath(QFileInfo(configPath).absolutePath()));
            QVERIFY(QFile::copy(testCa(), admin.filePath(QStringLiteral("handover/ca.pem"))));
            if (cause == FilesLimitedOverEarlierSettings) {
                QFile earlier(configPath);
                QVERIFY(earlier.open(QIODevice::WriteOnly));
                QVERIFY(earlier.write("[database]\nserver=db.example.org\naccount=earlier\n") > 0);
            }
            break;
        case FilesLimited:
            break;
        case RegionsNotThere:
            regions = admin.filePath(QStringLiteral("regions.txt"));
            break;
        case RegionsAFolder:
            regions = admin.filePath(QStringLiteral("regions"));
            QVERIFY(QDir().mkpath(regions));
            break;
        case RegionsUnreadable: {
            // Root reads a file whatever its mode: there, a file whose
            // reading fails (the tool's own memory from address 0).
            regions = admin.filePath(QStringLiteral("regions.txt"));
            QFile file(regions);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write("东区\n") > 0);
            file.close();
            QVERIFY(file.setPermissions(QFileDevice::WriteOwner));
            if (::geteuid() == 0)
                regions = QStringLiteral("/proc/self/mem");
            break;
        }
        case RegionsOnlyComments: {
            regions = admin.filePath(QStringLiteral("regions.txt"));
            QFile file(regions);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write("# Region names, one a line.\n\n  \n# none yet\n") > 0);
            break;
        }
        case RegionsNamedPipe:
            regions = admin.filePath(QStringLiteral("regions"));
            QCOMPARE(::mkfifo(QFile::encodeName(regions).constData(), 0600), 0);
            break;
        }
        if (!regions.isEmpty()) {
            wrongName << QStringLiteral("--regions") << regions;
            message = message.arg(regions);
        }
        if (cause != CaNotMadeYet && cause != CaIsAFolder)
            QVERIFY(QFile::copy(testCa(), ca));
        const QStringList command{QStringLiteral("--config"), configPath, QStringLiteral("--ca-file"), ca,
                                  QStringLiteral("--regions"), regionsFile()};
        const std::optional<QMap<QString, QByteArray>> filesBefore = folderContents(QFileInfo(configPath).absolutePath());

        const ToolRun failed = runTool(QStringLiteral("127.0.0.2"), command + wrongName, {}, 0,
                                       roomInFiles < 0 ? std::nullopt : std::optional<qint64>(roomInFiles));
        QCOMPARE(failed.exitCode, 1);
        QVERIFY2(failed.err.contains(message), qPrintable(failed.err));
        if (!notSaid.isEmpty())
            QVERIFY2(!failed.err.contains(notSaid), qPrintable(failed.err));
        QCOMPARE(failed.err.contains(QStringLiteral("openssl req -x509")), instructions);
        if (instructions)
            QVERIFY2(failed.err.contains(QStringLiteral("--ca-file ca.pem")), qPrintable(failed.err));
        QVERIFY(!failed.out.contains(QStringLiteral("password:")));
        QCOMPARE(db::databaseExists(owner_.get(), kDatabase), emptyDatabaseThere);
        QVERIFY(!db::databaseHasTables(owner_.get(), kDatabase));
        QVERIFY(!appAccountThere());
        QCOMPARE(folderContents(QFileInfo(configPath).absolutePath()), filesBefore);

        // The cause mended, the same command.
        switch (Cause(cause)) {
        case SettingsFolderUnderAFile:
            QVERIFY(QFile::remove(blocker));
            break;
        case CaIsAFolder:
            QVERIFY(QDir().rmdir(ca));
            Q_FALLTHROUGH();
        case CaNotMadeYet:
            QVERIFY(QFile::copy(testCa(), ca));
            break;
        case AdministratorWithoutGrantOption:
        case AdministratorWithoutUpdate:
        case AdministratorWithoutDrop:
        case AdministratorWithoutAlter:
        case RightsSplitOverTwoPatterns:
            QVERIFY(grantUsualAdministrator(owner_.get()));
            break;
        case BackslashInAccountName:
        case LineBreakAfterHosts:
        case FilesLimited:
        case FilesLimitedCaThere:
        case FilesLimitedOverEarlierSettings:
        case RegionsNotThere:
        case RegionsAFolder:
        case RegionsUnreadable:
        case RegionsOnlyComments:
        case RegionsNamedPipe:
            break;
        }
        const ToolRun again = runTool(QStringLiteral("127.0.0.2"), command);
        QVERIFY2(again.exitCode == 0, qPrintable(again.err));
        QVERIFY(again.out.contains(QStringLiteral("user name: admin")));
        QVERIFY(testdb::settingsReachDatabase(configPath));
    }

    // A run interrupted at any step (Ctrl-C, a terminal that goes away, a
    // shutdown), or whose output cannot be written (where alone the password
    // of "admin" is shown), is undone as a failed one: nothing is left, the
    // message says why, and the same command then succeeds. The signals keep
    // their default action, as a user's shell leaves them.
    void interruptedOrLostOutputRunIsUndone_data()
    {
        using Output = testdb::SetUpToolEnd::Output;
        QTest::addColumn<QString>("stopAfter");
        QTest::addColumn<int>("signal");
        QTest::addColumn<int>("output");
        QTest::addColumn<QString>("said");
        const QString made = QStringLiteral("everything this run made is removed again (");
        QTest::newRow("SIGINT once connected")
            << "connected" << int(SIGINT) << int(Output::Captured)
            << QStringLiteral("interrupted (SIGINT)\ntarvix-initdb: the run had made nothing yet");
        QTest::newRow("SIGINT after the database was made")
            << "database-made" << int(SIGINT) << int(Output::Captured)
            << made + QStringLiteral("the database t_shared_setup)");
        QTest::newRow("SIGHUP after the tables were laid down")
            << "tables-laid-down" << int(SIGHUP) << int(Output::Captured)
            << QStringLiteral("interrupted (SIGHUP: the terminal went away)");
        QTest::newRow("SIGTERM after the account was made")
            << "account-granted" << int(SIGTERM) << int(Output::Captured)
            << made + QStringLiteral("the account 't_shared_app'@'127.0.0.1', the database t_shared_setup)");
        QTest::newRow("SIGINT after the CA certificate was placed")
            << "ca-placed" << int(SIGINT) << int(Output::Captured) << QStringLiteral("/handover/ca.pem");
        QTest::newRow("SIGHUP after the settings were written")
            << "settings-written" << int(SIGHUP) << int(Output::Captured) << QStringLiteral("/handover/school.ini");
        QTest::newRow("output to a full disk")
            << QString() << 0 << int(Output::FullDisk)
            << QStringLiteral("cannot write to standard output: No space left on device");
        QTest::newRow("output into a pipe nobody reads")
            << QString() << 0 << int(Output::ClosedPipe) << QStringLiteral("cannot write to standard output: Broken pipe");
    }
    void interruptedOrLostOutputRunIsUndone()
    {
        QFETCH(QString, stopAfter);
        QFETCH(int, signal);
        QFETCH(int, output);
        QFETCH(QString, said);
        QTemporaryDir admin;
        QVERIFY(admin.isValid());
        const QString configPath = admin.filePath(QStringLiteral("handover/school.ini"));
        const QStringList command{QStringLiteral("--config"), configPath, QStringLiteral("--ca-file"), testCa(),
                                  QStringLiteral("--regions"), regionsFile()};
        testdb::SetUpToolEnd end;
        end.output = testdb::SetUpToolEnd::Output(output);
        end.stopAfter = stopAfter;
        end.whileStopped = [signal](qint64 pid) { ::kill(static_cast<pid_t>(pid), signal); };

        const ToolRun failed = runTool(QStringLiteral("127.0.0.2"), command, {}, 0, std::nullopt, end);
        QCOMPARE(failed.stopped, !stopAfter.isEmpty());
        QCOMPARE(failed.exitCode, 1);
        QVERIFY2(failed.err.contains(said), qPrintable(failed.err));
        QCOMPARE(failed.err.contains(QStringLiteral("the run was interrupted")), signal != 0);
        QVERIFY(!failed.out.contains(QStringLiteral("password:")));
        QVERIFY(!db::databaseExists(owner_.get(), kDatabase));
        QVERIFY(!appAccountThere());
        QVERIFY(!QFileInfo::exists(QFileInfo(configPath).absolutePath()));

        const ToolRun again = runTool(QStringLiteral("127.0.0.2"), command);
        QVERIFY2(again.exitCode == 0, qPrintable(again.err));
        QVERIFY(again.out.contains(QStringLiteral("user name: admin")));
        QVERIFY(testdb::settingsReachDatabase(configPath));
    }

    // A run killed outright (kill -9, a power loss) after it began to lay
    // down the database: the next run refuses it, changing nothing, and
    // names what that run left and the statements that remove it, the one
    // that drops the mark last; once they have run, the same command sets
    // the server up. An administrator cut off before the last of them
    // leaves the database still marked: the next run refuses it again,
    // naming that statement alone.
    void unfinishedSetUpIsNamedWithWhatRemovesIt_data()
    {
        QTest::addColumn<QString>("killedAfter");
        QTest::addColumn<bool>("emptyDatabaseThere");
        // All of them; with an empty database there, some, and the last.
        QTest::addColumn<QStringList>("statements");
        const QString dropDatabase = QStringLiteral("DROP DATABASE `t_shared_setup`;");
        const QString dropAccount = QStringLiteral("DROP USER 't_shared_app'@'127.0.0.1';");
        QTest::newRow("killed after the database was made")
            << QStringLiteral("database-made") << false << QStringList{dropDatabase};
        QTest::newRow("killed after the tables were laid down")
            << QStringLiteral("tables-laid-down") << false << QStringList{dropDatabase};
        QTest::newRow("killed after the account was made")
            << QStringLiteral("account-granted") << false << QStringList{dropAccount, dropDatabase};
        QTest::newRow("killed after the settings were written")
            << QStringLiteral("settings-written") << false << QStringList{dropAccount, dropDatabase};
        QTest::newRow("killed after the tables were laid down, in an empty database that was there")
            << QStringLiteral("tables-laid-down") << true
            << QStringList{QStringLiteral("DROP TABLE IF EXISTS `t_shared_setup`.`zvk_yhb`;"),
                           QStringLiteral("DROP TABLE IF EXISTS `t_shared_setup`.`tarvix_setup_unfinished`;")};
        QTest::newRow("killed after the account was made, in an empty database that was there")
            << QStringLiteral("account-granted") << true
            << QStringList{dropAccount, QStringLiteral("DROP TABLE IF EXISTS `t_shared_setup`.`zvk_yhb`;"),
                           QStringLiteral("DROP TABLE IF EXISTS `t_shared_setup`.`tarvix_setup_unfinished`;")};
    }
    void unfinishedSetUpIsNamedWithWhatRemovesIt()
    {
        QFETCH(QString, killedAfter);
        QFETCH(bool, emptyDatabaseThere);
        QFETCH(QStringList, statements);
        if (emptyDatabaseThere)
            QVERIFY(owner_->exec(QStringLiteral("CREATE DATABASE `%1`").arg(kDatabase)).ok);
        QTemporaryDir admin;
        QVERIFY(admin.isValid());
        const QString configPath = admin.filePath(QStringLiteral("handover/school.ini"));
        const QStringList command{QStringLiteral("--config"), configPath, QStringLiteral("--ca-file"), testCa()};
        const ToolRun killed =
            runTool(QStringLiteral("127.0.0.2"), command, {}, 0, std::nullopt, killOutrightAfter(killedAfter));
        QVERIFY(killed.stopped);
        QCOMPARE(killed.exitCode, -1);
        const bool accountLeft = appAccountThere();

        const ToolRun refused = runTool(QStringLiteral("127.0.0.2"), command);
        QCOMPARE(refused.exitCode, 1);
        QVERIFY2(refused.err.contains(QStringLiteral("the database t_shared_setup holds an installation that a run of "
                                                     "this tool began and never finished")),
                 qPrintable(refused.err));
        QVERIFY2(refused.err.contains(QStringLiteral("nothing was changed")), qPrintable(refused.err));
        QVERIFY(!refused.out.contains(QStringLiteral("password:")));
        QVERIFY(db::databaseHasTables(owner_.get(), kDatabase));
        QCOMPARE(appAccountThere(), accountLeft);
        const QStringList named = testdb::statementsNamed(refused.err);
        if (emptyDatabaseThere) {
            for (const QString& statement : statements)
                QVERIFY2(named.contains(statement), qPrintable(named.join(QLatin1Char('\n'))));
            QVERIFY(!refused.err.contains(QStringLiteral("DROP DATABASE")));
            // Each table in the database and the account, the mark last.
            const int tablesThere =
                owner_
                    ->query(QStringLiteral("select count(*) as n from information_schema.TABLES where TABLE_SCHEMA=?"),
                            {kDatabase})
                    .readInt("n");
            const bool withAccount = statements.first().startsWith(QLatin1String("DROP USER"));
            QCOMPARE(named.size(), tablesThere + (withAccount ? 1 : 0));
            QCOMPARE(named.last(), statements.last());
            if (withAccount)
                QCOMPARE(named.first(), statements.first());
        } else {
            QCOMPARE(named, statements);
        }

        // All but the last: the database is still marked.
        for (const QString& statement : named.first(named.size() - 1))
            QVERIFY2(owner_->exec(statement).ok, qPrintable(statement));
        const ToolRun stillRefused = runTool(QStringLiteral("127.0.0.2"), command);
        QCOMPARE(stillRefused.exitCode, 1);
        QVERIFY2(stillRefused.err.contains(QStringLiteral("began and never finished")), qPrintable(stillRefused.err));
        QCOMPARE(testdb::statementsNamed(stillRefused.err), QStringList{named.last()});
        QVERIFY(!stillRefused.out.contains(QStringLiteral("password:")));
        QVERIFY2(owner_->exec(named.last()).ok, qPrintable(named.last()));
        QCOMPARE(db::databaseExists(owner_.get(), kDatabase), emptyDatabaseThere);
        QVERIFY(!db::databaseHasTables(owner_.get(), kDatabase));
        QVERIFY(!appAccountThere());
        const ToolRun again = runTool(QStringLiteral("127.0.0.2"), command);
        QVERIFY2(again.exitCode == 0, qPrintable(again.err));
        QVERIFY(again.out.contains(QStringLiteral("user name: admin")));
        QVERIFY(testdb::settingsReachDatabase(configPath));
    }

    // The application account is one for every database laid down with the
    // same --app-user. A run killed outright, and its account then one it
    // did not make, or one another set-up has taken up since: the
    // statements named leave it, with its password and its rights on the
    // other database, taking back only those on this one; the refusal says
    // that it stays and that the same command needs another --app-user,
    // with which it then sets the server up.
    void accountThatRunDidNotMakeOrAnotherSetUpUsesStays_data()
    {
        QTest::addColumn<QString>("killedAfter");
        QTest::addColumn<QString>("otherSetUp");  // "shared", "local", or none: of the other database
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<QString>("stays");  // empty: nothing said to stay
        const QString dropDatabase = QStringLiteral("DROP DATABASE `t_shared_setup`;");
        QTest::newRow("killed before it made the account, which another set-up made since")
            << QStringLiteral("database-made") << QStringLiteral("shared") << QStringList{dropDatabase} << QString();
        QTest::newRow("killed after it made the account, which another set-up took up since")
            << QStringLiteral("account-granted") << QStringLiteral("local")
            << QStringList{QStringLiteral("REVOKE SELECT, INSERT, UPDATE, DELETE ON `t\\_shared\\_setup`.* FROM "
                                          "'t_shared_app'@'127.0.0.1';"),
                           dropDatabase}
            << QStringLiteral("Kept, as that run made it but another set-up has taken it up since: the account "
                              "'t_shared_app'@'127.0.0.1' (it holds rights on t_shared_other: another installation "
                              "may use it), with its password and those rights.");
        QTest::newRow("killed after it made the account, before its mark named it")
            << QStringLiteral("account-made") << QString() << QStringList{dropDatabase}
            << QStringLiteral("Kept, as it cannot be told whether that run or another set-up made it: the account "
                              "'t_shared_app'@'127.0.0.1', which that run was about to make when it was cut off (once "
                              "nothing uses it, DROP USER 't_shared_app'@'127.0.0.1' removes it).");
    }
    void accountThatRunDidNotMakeOrAnotherSetUpUsesStays()
    {
        QFETCH(QString, killedAfter);
        QFETCH(QString, otherSetUp);
        QFETCH(QStringList, statements);
        QFETCH(QString, stays);
        QTemporaryDir admin;
        QVERIFY(admin.isValid());
        const QString configPath = admin.filePath(QStringLiteral("trial/school.ini"));
        const QString otherConfig = admin.filePath(QStringLiteral("season/school.ini"));
        const QStringList command{QStringLiteral("--config"), configPath, QStringLiteral("--ca-file"), testCa()};
        const ToolRun killed =
            runTool(QStringLiteral("127.0.0.2"), command, {}, 0, std::nullopt, killOutrightAfter(killedAfter));
        QVERIFY(killed.stopped);
        QCOMPARE(killed.exitCode, -1);
        ToolRun other;
        if (otherSetUp == QLatin1String("shared"))
            other = runTool(QStringLiteral("127.0.0.2"), {QStringLiteral("--config"), otherConfig,
                                                          QStringLiteral("--ca-file"), testCa(),
                                                          QStringLiteral("--database"), kOtherDatabase});
        else if (otherSetUp == QLatin1String("local"))
            other = runLocalForm(kOtherDatabase, otherConfig);
        if (!otherSetUp.isEmpty()) {
            QVERIFY2(other.exitCode == 0, qPrintable(other.err));
            QVERIFY(testdb::settingsReachDatabase(otherConfig));
            QCOMPARE(rowRights(kOtherDatabase), QStringLiteral("SIUD"));
        }

        const ToolRun refused = runTool(QStringLiteral("127.0.0.2"), command);
        QCOMPARE(refused.exitCode, 1);
        QVERIFY2(refused.err.contains(QStringLiteral("never finished")), qPrintable(refused.err));
        QCOMPARE(testdb::statementsNamed(refused.err), statements);
        QVERIFY2(refused.err.contains(QStringLiteral("and then the same command with another --app-user sets the "
                                                     "server up ('t_shared_app'@'")),
                 qPrintable(refused.err));
        QCOMPARE(refused.err.contains(QStringLiteral("Kept")), !stays.isEmpty());
        QVERIFY2(refused.err.contains(stays), qPrintable(refused.err));
        QVERIFY(!refused.out.contains(QStringLiteral("password:")));

        for (const QString& statement : std::as_const(statements))
            QVERIFY2(owner_->exec(statement).ok, qPrintable(statement));
        QVERIFY(appAccountThere());
        QCOMPARE(rowRights(), QString());
        if (!otherSetUp.isEmpty()) {
            QVERIFY(testdb::settingsReachDatabase(otherConfig));
            QCOMPARE(rowRights(kOtherDatabase), QStringLiteral("SIUD"));
        }
        const ToolRun again =
            runTool(QStringLiteral("127.0.0.2"), command + QStringList{QStringLiteral("--app-user"), kOwnAppUser});
        QVERIFY2(again.exitCode == 0, qPrintable(again.err));
        QVERIFY(again.out.contains(QStringLiteral("user name: admin")));
        QVERIFY(testdb::settingsReachDatabase(configPath));
        if (!otherSetUp.isEmpty())
            QVERIFY(testdb::settingsReachDatabase(otherConfig));
    }

    // A shared-form run and a local-form run of one --app-user on one
    // server take turns. The local form is about to make the account for
    // this machine when the shared form starts, which waits for its end
    // (and says so), then finds the account there and is refused, changing
    // nothing; the local installation's settings log in. Without turns, the
    // local form would give the account the shared form had just made at
    // 127.0.0.1 its own password, locking out the schools.
    void sharedAndLocalFormTakeTurns()
    {
        QTemporaryDir admin;
        QVERIFY(admin.isValid());
        const QString localConfig = admin.filePath(QStringLiteral("local/tarvix.ini"));
        const QString schoolConfig = admin.filePath(QStringLiteral("handover/school.ini"));
        ToolRun shared;
        std::unique_ptr<QThread> sharedThread;
        bool sharedWaited = false;
        testdb::SetUpToolEnd localEnd;
        localEnd.stopAfter = QStringLiteral("account-to-make");
        localEnd.whileStopped = [&](qint64) {
            sharedThread.reset(QThread::create([&] {
                shared = runTool(QStringLiteral("127.0.0.2"), {QStringLiteral("--config"), schoolConfig,
                                                               QStringLiteral("--ca-file"), testCa()});
            }));
            sharedThread->start();
            QElapsedTimer since;
            since.start();
            while (!sharedWaited && !sharedThread->isFinished() && since.elapsed() < 30000) {
                sharedWaited = owner_
                                   ->query(QStringLiteral("select count(*) as n from information_schema.PROCESSLIST "
                                                          "where STATE='User lock' and USER=?"),
                                           {kAdmin})
                                   .readInt("n") > 0;
                QThread::msleep(20);
            }
            // Past its first second of waiting, which it tells.
            QThread::msleep(1500);
        };
        const ToolRun local = runLocalForm(kOtherDatabase, localConfig, localEnd);
        QVERIFY(local.stopped);
        QVERIFY(sharedThread && sharedThread->wait(180000));

        QVERIFY2(local.exitCode == 0, qPrintable(local.err));
        QVERIFY(testdb::settingsReachDatabase(localConfig));
        QCOMPARE(shared.exitCode, 1);
        QVERIFY2(shared.err.contains(QStringLiteral("the account t_shared_app exists already; choose another with "
                                                    "--app-user")),
                 qPrintable(shared.err));
        QVERIFY(sharedWaited);
        QVERIFY2(shared.err.contains(QStringLiteral("another set-up is running on this server (the session ")),
                 qPrintable(shared.err));
        QVERIFY(!db::databaseExists(owner_.get(), kDatabase));
        QVERIFY(!QFileInfo::exists(QFileInfo(schoolConfig).absolutePath()));
    }

    // A run of the local form killed outright after it granted its row
    // rights on the new database to an account that was there: the shared
    // form names, besides what removes the rest, the REVOKE that takes back
    // just those, and they leave the account as it was.
    void unfinishedSetUpNamesTheRevokeOfTheRightsItGranted()
    {
        const QString account = QStringLiteral("'%1'@'127.0.0.1'").arg(kAppUser);
        QVERIFY(owner_->exec(QStringLiteral("CREATE USER %1 IDENTIFIED BY 'Earlier12'").arg(account)).ok);
        QVERIFY(owner_->exec(QStringLiteral("GRANT SELECT ON `%1`.* TO %2")
                                 .arg(db::grantPatternFor(kDatabase), account))
                    .ok);
        QTemporaryDir admin;
        QVERIFY(admin.isValid());
        const ToolRun killed = runLocalForm(kDatabase, admin.filePath(QStringLiteral("local/tarvix.ini")),
                                            killOutrightAfter(QStringLiteral("account-granted")));
        QVERIFY(killed.stopped);
        QCOMPARE(killed.exitCode, -1);
        QCOMPARE(rowRights(), QStringLiteral("SIUD"));

        const QString configPath = admin.filePath(QStringLiteral("handover/school.ini"));
        const ToolRun refused = runTool(QStringLiteral("127.0.0.2"), {QStringLiteral("--config"), configPath,
                                                                      QStringLiteral("--ca-file"), testCa()});
        QCOMPARE(refused.exitCode, 1);
        QVERIFY2(refused.err.contains(QStringLiteral("never finished")), qPrintable(refused.err));
        const QStringList named = testdb::statementsNamed(refused.err);
        QCOMPARE(named,
                 QStringList({QStringLiteral("DROP USER 't_shared_app'@'localhost';"),
                              QStringLiteral("REVOKE INSERT, UPDATE, DELETE ON `t\\_shared\\_setup`.* FROM "
                                             "'t_shared_app'@'127.0.0.1';"),
                              QStringLiteral("DROP DATABASE `t_shared_setup`;")}));
        QCOMPARE(rowRights(), QStringLiteral("SIUD"));

        for (const QString& statement : std::as_const(named))
            QVERIFY2(owner_->exec(statement).ok, qPrintable(statement));
        QCOMPARE(rowRights(), QStringLiteral("S"));
        QVERIFY(!db::databaseExists(owner_.get(), kDatabase));
        QCOMPARE(owner_->query(QStringLiteral("select group_concat(Host) as h from mysql.user where User=?"),
                               {kAppUser})
                     .readText("h"),
                 QStringLiteral("127.0.0.1"));
    }

    // A server set to refuse tables without a primary key, as clusters
    // often are: the shared form lays the database down there, and every
    // table it makes is InnoDB with a primary key.
    void serverThatRequiresPrimaryKeysTakesEveryTable()
    {
        testdb::PrivateServer server({QStringLiteral("--innodb-force-primary-key=1")});
        QVERIFY(server.isRunning());
        db::ConnectionPtr owner = server.rootConnection();
        QVERIFY(owner);
        QVERIFY(grantUsualAdministrator(owner.get()));
        QTemporaryDir admin;
        QVERIFY(admin.isValid());
        const QString configPath = admin.filePath(QStringLiteral("handover/school.ini"));
        const ToolRun run = runTool(QStringLiteral("127.0.0.2"),
                                    {QStringLiteral("--config"), configPath, QStringLiteral("--ca-file"), testCa()},
                                    {}, server.port());
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY(db::databaseHasTables(owner.get(), kDatabase));
        QCOMPARE(testdb::tablesUnfitForACluster(owner.get(), kDatabase), QStringList());
        QVERIFY(testdb::settingsReachDatabase(configPath));
    }

    // The rights may come from grants on the database itself, or from the
    // account's default role.
    void rightsThatSuffice_data()
    {
        QTest::addColumn<QStringList>("grants");
        QTest::newRow("on the database, CREATE USER and SELECT on the server")
            << QStringList{QStringLiteral("GRANT SELECT, CREATE USER ON *.* TO %1"),
                           QStringLiteral("GRANT ALL PRIVILEGES ON `t\\_shared\\_setup`.* TO %1 WITH GRANT OPTION")};
        QTest::newRow("on a pattern of databases, CREATE USER and SELECT on the server")
            << QStringList{QStringLiteral("GRANT SELECT, CREATE USER ON *.* TO %1"),
                           QStringLiteral("GRANT ALL PRIVILEGES ON `t\\_%`.* TO %1 WITH GRANT OPTION")};
        QTest::newRow("through the default role")
            << QStringList{QStringLiteral("GRANT t_shared_setup_role TO %1"),
                           QStringLiteral("SET DEFAULT ROLE t_shared_setup_role FOR %1")};
    }
    void rightsThatSuffice()
    {
        QFETCH(QStringList, grants);
        QVERIFY(owner_->exec(QStringLiteral("DROP ROLE IF EXISTS t_shared_setup_role")).ok);
        QVERIFY(owner_->exec(QStringLiteral("CREATE ROLE t_shared_setup_role")).ok);
        QVERIFY(
            owner_->exec(QStringLiteral("GRANT ALL PRIVILEGES ON *.* TO t_shared_setup_role WITH GRANT OPTION")).ok);
        QVERIFY(grantAdministrator(owner_.get(), QStringLiteral("GRANT USAGE ON *.* TO %1")));
        for (const QString& grant : grants)
            for (const char* host : {"127.0.0.1", "localhost"})
                QVERIFY(owner_->exec(grant.arg(QStringLiteral("'%1'@'%2'").arg(kAdmin, QLatin1String(host)))).ok);
        const QString configPath = dir_.filePath(QStringLiteral("rights/school.ini"));
        const ToolRun run = runTool(QStringLiteral("127.0.0.2"),
                                    {QStringLiteral("--config"), configPath, QStringLiteral("--ca-file"), testCa()});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY(testdb::settingsReachDatabase(configPath));
    }

    // A run that fails where its account may not drop what it made names
    // what is left and the statements that remove it.
    void whatCannotBeRemovedIsNamed()
    {
        QVERIFY(owner_->exec(QStringLiteral("CREATE DATABASE `%1`").arg(kDatabase)).ok);
        QVERIFY(owner_->exec(QStringLiteral("CREATE TABLE `%1`.t (a int primary key)").arg(kDatabase)).ok);
        QVERIFY(owner_->exec(QStringLiteral("CREATE USER '%1'@'127.0.0.1' IDENTIFIED BY 'x1y2z3w4'").arg(kAppUser)).ok);
        QVERIFY(grantAdministrator(owner_.get(), QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE, CREATE, "
                                                                "CREATE USER ON *.* TO %1 WITH GRANT OPTION")));
        db::ConnectionParams p;
        p.host = QStringLiteral("127.0.0.1");
        p.port = qEnvironmentVariable("TARVIX_TEST_PORT").toUInt();
        p.user = kAdmin;
        p.password = adminPassword_;
        db::ConnectionPtr admin = db::connectDatabase(p);
        QVERIFY(admin);
        const db::Removal removal = db::removeInstallation(
            admin.get(),
            {.database = kDatabase, .databaseMade = true, .account = kAppUser, .hosts = {QStringLiteral("127.0.0.1")}});
        QCOMPARE(removal.left, QStringList{QStringLiteral("DROP DATABASE `t_shared_setup`;")});
        QCOMPARE(removal.removed, QStringList{QStringLiteral("the account 't_shared_app'@'127.0.0.1'")});
        QVERIFY(!appAccountThere());
        // The statement named removes it.
        QVERIFY(owner_->exec(removal.left.first()).ok);
        QVERIFY(!db::databaseExists(owner_.get(), kDatabase));
    }

    // README's step 2 on the server itself (--host 127.0.0.1 --client-server
    // NAME) against a server set up by step 1, which requires TLS: over TLS
    // checked against the CA, or through the socket. Against a server
    // without TLS, the set-up goes on and says how to give it a certificate.
    void onTheServerItself_data()
    {
        QTest::addColumn<bool>("withTls");
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("ok");
        QTest::newRow("TLS required: over TLS, checked against the CA") << true << QStringLiteral("tls") << true;
        QTest::newRow("TLS required: through the socket") << true << QStringLiteral("socket") << true;
        QTest::newRow("TLS required: a CA that did not sign the certificate")
            << true << QStringLiteral("wrong CA") << false;
        QTest::newRow("server without TLS yet") << false << QStringLiteral("tls") << true;
    }
    void onTheServerItself()
    {
        QFETCH(bool, withTls);
        QFETCH(QString, way);
        QFETCH(bool, ok);
        std::unique_ptr<testdb::PrivateServer>& server = withTls ? tlsRequired_ : withoutTls_;
        if (!server) {
            server = std::make_unique<testdb::PrivateServer>(
                withTls ? QStringList{QStringLiteral("--require-secure-transport=ON")}
                        : QStringList{QStringLiteral("--skip-ssl")});
            QVERIFY(server->isRunning());
        }
        db::ConnectionPtr owner = server->rootConnection();
        QVERIFY(owner);
        QCOMPARE(owner->query(QStringLiteral("select @@have_ssl as s")).readText("s") == QLatin1String("YES"), withTls);
        owner->exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(kDatabase));
        owner->exec(QStringLiteral("DROP USER IF EXISTS '%1'@'127.0.0.1'").arg(kAppUser));
        QVERIFY(grantUsualAdministrator(owner.get()));

        QTemporaryDir admin;
        QVERIFY(admin.isValid());
        const QString configPath = admin.filePath(QStringLiteral("handover/school.ini"));
        const QString ca =
            way == QLatin1String("wrong CA") ? qEnvironmentVariable("TARVIX_TEST_TLS_WRONG_CA") : testCa();
        QStringList command{QStringLiteral("--client-server"), QStringLiteral("127.0.0.2"), QStringLiteral("--config"),
                            configPath, QStringLiteral("--ca-file"), ca};
        if (way == QLatin1String("socket"))
            command << QStringLiteral("--socket") << server->socket();
        const ToolRun run = runTool(QStringLiteral("127.0.0.1"), command, {}, server->port());
        if (!ok) {
            QCOMPARE(run.exitCode, 1);
            QVERIFY2(run.err.contains(QStringLiteral("not signed by the CA of --ca-file")), qPrintable(run.err));
            QVERIFY2(run.err.contains(QStringLiteral("subjectAltName=IP:127.0.0.2")), qPrintable(run.err));
            QVERIFY(!db::databaseExists(owner.get(), kDatabase));
            QVERIFY(!QFileInfo::exists(QFileInfo(configPath).absolutePath()));
            return;
        }
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        // Certificate instructions only for the server that has no TLS yet.
        QCOMPARE(run.out.contains(QStringLiteral("ssl_cert")), !withTls);
        const app::ClientConfiguration config = app::loadClientConfiguration(configPath);
        QCOMPARE(config.databaseServer, QStringLiteral("127.0.0.2"));
        QCOMPARE(QSettings(configPath, QSettings::IniFormat).value(QStringLiteral("database/caFile")).toString(),
                 QStringLiteral("ca.pem"));
        if (withTls) {
            // A school reaches it by the name in its certificate, over TLS.
            QVERIFY(testdb::settingsReachDatabase(configPath));
        }
    }

private:
    std::unique_ptr<testdb::PrivateServer> tlsRequired_, withoutTls_;
};

QTEST_GUILESS_MAIN(SharedServerSetupTest)
#include "shared_server_setup_test.moc"
