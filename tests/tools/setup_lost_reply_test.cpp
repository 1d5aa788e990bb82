// A set-up run whose link is lost as a statement of it runs: the server has
// run the statement, but the run never hears its answer, so it cannot know
// whether that statement took effect. For each statement of a run, in turn:
// what the run says is true of what the server holds then, its settings file
// stays exactly when it says the database is set up, and the same command
// completes, or the statements it names let it complete. The runs: a new
// database through the local server's socket, and through the shared form
// on the server's own machine; the local form again over the installation
// it laid down (as every ./run does); and the local form over a database
// whose set-up was cut off outright, which it removes first. The
// statements of each run are split over several functions, each of which
// stays well within the time a test function may take; tests/CMakeLists.txt
// runs them in parts side by side.
// Two runs of one command, the first losing its session once it has written
// the settings while the second waits for its turn: the second lays the
// database down again with the account's password from those settings, so
// the first leaves them as they are, as it does settings another run has
// written since and settings it cannot tell of; settings nobody else relies
// on go or are put back as before, within the first's turn.
// On a server of this program's own, reached through a forwarder on a Unix
// socket that drops the link both ways once the server has answered the
// statement, and lets a new connection through.
#include "admin/LoginCheck.h"
#include "app/ClientConfiguration.h"
#include "db/Codes.h"
#include "db/Database.h"
#include "db/DatabaseInstaller.h"
#include "db/SetUpLock.h"
#include "support/PrivateServer.h"
#include "support/SetUpTool.h"
#include "support/StatementBreakingProxy.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <csignal>

namespace {

const QString kDatabase = QStringLiteral("t_lost_reply");
const QString kAppUser = QStringLiteral("t_lost_app");
// The account of a second run that has one of its own.
const QString kOwnAppUser = QStringLiteral("t_lost_own");
const QString kAdmin = QStringLiteral("t_lost_dba");

enum class Form {
    Local,
    Shared,
    // The local form over the installation an earlier run laid down.
    LocalAgain,
    // The local form over a database whose set-up was killed once it had
    // made the accounts; only its statements before the database is made
    // anew (from there on it runs as Local does).
    LocalOverUnfinished,
};

const char* formName(Form form)
{
    switch (form) {
    case Form::Local:
        return "local";
    case Form::Shared:
        return "shared";
    case Form::LocalAgain:
        return "local again";
    case Form::LocalOverUnfinished:
        return "local over unfinished";
    }
    return "";
}

using Cut = testdb::StatementBreakingProxy::Cut;

// How the first of two runs of one command loses its session once it has
// written the settings.
enum class Loss {
    // Its link is lost as it sends the statement that marks the database
    // set up, which never reaches the server; it looks again on a new session.
    LinkAtTheMarksDrop,
    // The same, and no new session gets through.
    LinkAtTheMarksDropNoNewSession,
    // The same, and the second starts waiting for its turn only once the
    // first has taken it again and looked at the server and the settings.
    LinkAtTheMarksDropLooksFirst,
    // It is stopped (as Ctrl-Z does) and an administrator ends its session.
    StoppedAndEnded,
};

// Who runs meanwhile.
enum class Meanwhile {
    Nobody,
    // The same command, which lays the database down again with the
    // account's password from the first run's settings and writes none.
    SameCommand,
    // The same with an account of its own, which writes its own settings.
    OwnAccount,
};

// What the server and the settings' folder hold after a run.
struct Held {
    bool databaseThere = false;
    int tables = 0;  // the mark's among them
    bool marked = false;
    int appAccounts = 0;
    QByteArray settings;  // the settings file's bytes; empty when it is not there
    bool operator==(const Held&) const = default;
};

// A statement as a row's name shows it: its start, without a password.
QString shownStatement(const QByteArray& text)
{
    QString shown = QString::fromLatin1(text.left(70)).simplified();
    const qsizetype secret = shown.indexOf(QStringLiteral("IDENTIFIED BY"), 0, Qt::CaseInsensitive);
    if (secret >= 0)
        shown = shown.left(secret) + QStringLiteral("IDENTIFIED BY …");
    return shown;
}

}  // namespace

class SetUpLostReplyTest : public QObject {
    Q_OBJECT
    std::unique_ptr<testdb::PrivateServer> server_;
    db::ConnectionPtr owner_;
    QTemporaryDir dir_;
    QString adminPassword_;

    QString configPath() const { return dir_.filePath(QStringLiteral("handover/tarvix.ini")); }
    QString proxySocket() const { return dir_.filePath(QStringLiteral("proxy.sock")); }

    // The tool of either form through socket (the server's own, or the
    // forwarder's).
    testdb::SetUpToolRun runTool(Form form, const QString& socket, const testdb::SetUpToolEnd& end = {},
                                 const QString& appUser = kAppUser) const
    {
        if (form != Form::Shared)
            return testdb::runSetUpTool({QStringLiteral("--socket"), socket, QStringLiteral("--port"),
                                         QString::number(server_->port()), QStringLiteral("--database"), kDatabase,
                                         QStringLiteral("--app-user"), appUser, QStringLiteral("--config"),
                                         configPath()},
                                        {}, {}, std::nullopt, end);
        // On the server's own machine, through its socket: the
        // administrator's account at localhost.
        return testdb::runSetUpTool(
            {QStringLiteral("--host"), QStringLiteral("127.0.0.1"), QStringLiteral("--socket"), socket,
             QStringLiteral("--port"), QString::number(server_->port()), QStringLiteral("--admin-user"), kAdmin,
             QStringLiteral("--database"), kDatabase, QStringLiteral("--app-user"), kAppUser,
             QStringLiteral("--app-host"), QStringLiteral("127.0.0.1"), QStringLiteral("--config"), configPath()},
            adminPassword_.toUtf8() + '\n', {}, std::nullopt, end);
    }

    // What a run of form starts from, laid down anew; the password of
    // "admin" of the installation there, if any.
    QString prepare(Form form)
    {
        dropEverything();
        if (form == Form::LocalAgain) {
            const testdb::SetUpToolRun first = runTool(Form::Local, server_->socket());
            if (first.exitCode != 0)
                qWarning("the first run failed: %s", qPrintable(first.err));
            return printedPassword(first.out);
        }
        if (form == Form::LocalOverUnfinished) {
            testdb::SetUpToolEnd killed;
            killed.stopAfter = QStringLiteral("account-granted");
            killed.whileStopped = [](qint64 pid) { ::kill(static_cast<pid_t>(pid), SIGKILL); };
            if (!runTool(Form::Local, server_->socket(), killed).stopped)
                qWarning("the run to be killed never stopped");
        }
        return {};
    }

    void dropEverything()
    {
        owner_->exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(kDatabase));
        for (const QString& account : {kAppUser, kOwnAppUser})
            for (const char* host : {"localhost", "127.0.0.1"})
                owner_->exec(QStringLiteral("DROP USER IF EXISTS '%1'@'%2'").arg(account, QLatin1String(host)));
        QDir(QFileInfo(configPath()).absolutePath()).removeRecursively();
    }

    Held held() const
    {
        Held h;
        h.databaseThere = db::databaseExists(owner_.get(), kDatabase);
        db::ResultSet tables = owner_->query(
            QStringLiteral("select count(*) as n, sum(TABLE_NAME='tarvix_setup_unfinished') as m from "
                           "information_schema.TABLES where TABLE_SCHEMA=?"),
            {kDatabase});
        h.tables = static_cast<int>(tables.readInt(QStringLiteral("n")));
        h.marked = tables.readInt(QStringLiteral("m")) > 0;
        h.appAccounts = static_cast<int>(
            owner_->query(QStringLiteral("select count(*) as n from mysql.user where User=?"), {kAppUser})
                .readInt(QStringLiteral("n")));
        QFile settings(configPath());
        if (settings.open(QIODevice::ReadOnly))
            h.settings = settings.readAll();
        return h;
    }

    // The password of "admin" a run printed; empty when it printed none.
    static QString printedPassword(const QString& out)
    {
        return QRegularExpression(QStringLiteral("user name: admin\\s+password:\\s+(\\S+)")).match(out).captured(1);
    }

    // "admin" logs in with password through the settings file's account.
    bool adminLogsIn(const QString& password) const
    {
        db::ConnectionPtr app = db::connectDatabase(app::loadClientConfiguration(configPath()).connectionParams());
        return app && !password.isEmpty() &&
               admin::login::checkLogin(app.get(), db::UserRole::Super, QStringLiteral("admin"), password, {}).ok;
    }

    // "admin" of the database holds that password, whatever the settings.
    bool adminHoldsPassword(const QString& password) const
    {
        db::ConnectionPtr onDb = server_->rootConnection(kDatabase);
        return onDb && !password.isEmpty() &&
               admin::login::checkLogin(onDb.get(), db::UserRole::Super, QStringLiteral("admin"), password, {}).ok;
    }


    // The shared form refuses a database a run left unfinished, naming the
    // statements that remove it; run by an administrator, they let the same
    // command complete (with another --app-user, when the words say that
    // an account stays, or once the statement they give for it has run).
    void completeAfterRefusal(const testdb::SetUpToolRun& refused)
    {
        const QStringList named = testdb::statementsNamed(refused.err);
        QVERIFY2(!named.isEmpty(), qPrintable(refused.err));
        for (const QString& statement : named)
            QVERIFY2(owner_->exec(statement).ok, qPrintable(statement + QLatin1Char(' ') + owner_->lastError().message));
        testdb::SetUpToolRun again = runTool(Form::Shared, server_->socket());
        if (again.exitCode != 0) {
            // The account the run was about to make stays.
            const QString stays = QStringLiteral("the same command with another --app-user sets the server up ('%1'@")
                                      .arg(kAppUser);
            QVERIFY2(refused.err.contains(stays), qPrintable(refused.err + again.err));
            QVERIFY2(again.err.contains(QStringLiteral("exists already; choose another with --app-user")),
                     qPrintable(again.err));
            // The statement the words give for the account that stays.
            const QRegularExpressionMatch drop =
                QRegularExpression(QStringLiteral("(DROP USER '%1'@'[^']+') removes it").arg(kAppUser))
                    .match(refused.err);
            QVERIFY2(drop.hasMatch(), qPrintable(refused.err));
            QVERIFY(owner_->exec(drop.captured(1)).ok);
            again = runTool(Form::Shared, server_->socket());
        }
        QVERIFY2(again.exitCode == 0, qPrintable(again.err));
        QVERIFY(adminLogsIn(printedPassword(again.out)));
    }

    // After a run that set the server up (done) or not: the same command
    // completes, or the statements it names let it complete. An
    // installation the run did not lay down keeps its "admin" (password).
    void sameCommandCompletes(Form f, bool done, const QString& password)
    {
        const testdb::SetUpToolRun again = runTool(f, server_->socket());
        if (f == Form::Shared && done) {
            // Set up already: a database that holds tables is refused.
            QVERIFY2(again.err.contains(QStringLiteral("already holds tables")), qPrintable(again.err));
            QVERIFY(adminLogsIn(password));
        } else if (f == Form::Shared && again.exitCode != 0) {
            completeAfterRefusal(again);
        } else {
            QVERIFY2(again.exitCode == 0, qPrintable(again.err));
            const QString shown = printedPassword(again.out);
            QCOMPARE(shown.isEmpty(), done || f == Form::LocalAgain);
            QVERIFY(adminLogsIn(shown.isEmpty() ? password : shown));
        }
        QVERIFY(!held().marked);
    }

    // The statements of a whole run of form, as a clean run through the
    // forwarder sends them, as rows: the part-th of parts, in their order.
    void addStatementRows(Form form, int part, int parts)
    {
        QTest::addColumn<int>("form");
        QTest::addColumn<int>("index");
        QTest::addColumn<QByteArray>("statement");
        QVERIFY(server_ && server_->isRunning());
        prepare(form);
        testdb::StatementBreakingProxy proxy(server_->socket(), proxySocket());
        QVERIFY(proxy.isListening());
        const testdb::SetUpToolRun clean = runTool(form, proxySocket());
        QVERIFY2(clean.exitCode == 0, qPrintable(clean.err));
        std::vector<QByteArray> statements = proxy.statementsRun();
        QVERIFY(statements.size() > 10);
        if (form == Form::LocalOverUnfinished) {
            const auto made = std::find_if(statements.begin(), statements.end(), [](const QByteArray& statement) {
                return statement.startsWith("CREATE DATABASE");
            });
            statements.erase(made, statements.end());
        }
        const size_t from = statements.size() * part / parts;
        const size_t to = statements.size() * (part + 1) / parts;
        for (size_t i = from; i < to; ++i)
            QTest::addRow("%s %d: %s", formName(form), static_cast<int>(i), qPrintable(shownStatement(statements[i])))
                << static_cast<int>(form) << static_cast<int>(i) << statements[i];
        dropEverything();
    }

    // The row's statement loses its answer once the server has run it.
    void answerLostOnceTheStatementRan()
    {
        QFETCH(int, form);
        QFETCH(int, index);
        QFETCH(QByteArray, statement);
        const Form f = static_cast<Form>(form);
        const QString installed = prepare(f);
        QVERIFY(f != Form::LocalAgain || !installed.isEmpty());
        const Held before = held();

        testdb::SetUpToolRun lost;
        {
            testdb::StatementBreakingProxy proxy(server_->socket(), proxySocket());
            QVERIFY(proxy.isListening());
            proxy.cutStatement(index, Cut::AfterTheServerAnswered);
            lost = runTool(f, proxySocket());
            QVERIFY2(proxy.hasCut(), "the run never reached the statement");
            // The statement cut is the one this row is for.
            const std::vector<QByteArray> run = proxy.statementsRun();
            QVERIFY(static_cast<size_t>(index) < run.size());
            QCOMPARE(run[index].left(40), statement.left(40));
        }
        const QString words = lost.out + lost.err;
        const Held h = held();
        // What the run found of an earlier run cut off outright and said it
        // removed is no part of what it changed itself.
        Held changedFrom = before;
        if (f == Form::LocalOverUnfinished &&
            lost.out.contains(QStringLiteral("began and never finished (cut off before it was done, so nobody can "
                                             "count on its password of \"admin\"): removed (")))
            changedFrom = Held{.settings = before.settings};
        const QString password = f == Form::LocalAgain ? installed : printedPassword(lost.out);
        // This server has TLS: no instructions for giving it a certificate.
        QVERIFY2(!lost.out.contains(QStringLiteral("ssl_cert")), qPrintable(words));

        if (lost.exitCode == 0) {
            // Set up: the mark gone, and "admin" logs in with its password
            // through the settings written.
            QVERIFY2(!h.marked && h.tables > 1, qPrintable(words));
            QVERIFY2(adminLogsIn(password), qPrintable(words));
        } else {
            QCOMPARE(lost.exitCode, 1);
            // What it says of the server, each checked against it.
            bool told = false;
            const auto says = [&](QString text) {
                const bool said = lost.err.contains(text.replace(QStringLiteral("%1"), kDatabase));
                told = told || said;
                return said;
            };
            if (says(QStringLiteral("nothing was changed")) || says(QStringLiteral("cannot reach ")) ||
                says(QStringLiteral("so nothing is left behind")) ||
                says(QStringLiteral("everything this run made is removed again")) ||
                says(QStringLiteral("the database %1 is as before the run")))
                QVERIFY2(h == changedFrom, qPrintable(words));
            if (says(QStringLiteral("(the database %1 marked unfinished)")))
                QVERIFY2(h.marked, qPrintable(words));
            if (says(QStringLiteral("the database %1 is there, empty and not marked unfinished")))
                QVERIFY2(h.databaseThere && h.tables == 0 && h.appAccounts == 0, qPrintable(words));
            if (says(QStringLiteral("a new session shows the database %1 is not there")))
                QVERIFY2(!h.databaseThere, qPrintable(words));
            if (says(QStringLiteral("the session with the server was lost as the run removed it")))
                QVERIFY2(h.marked || !h.databaseThere, qPrintable(words));
            QVERIFY2(told, qPrintable(QStringLiteral("words not checked: ") + words));
            // A password shown is void, and said to be.
            if (f != Form::LocalAgain && !password.isEmpty()) {
                QVERIFY2(lost.err.contains(QStringLiteral("the password of \"admin\" shown above is void")),
                         qPrintable(words));
                QVERIFY2(h.marked || !adminHoldsPassword(password), qPrintable(words));
            }
            // A run that did not set the server up leaves the settings as
            // they were.
            QVERIFY2(h.settings == before.settings, qPrintable(words));
        }

        sameCommandCompletes(f, lost.exitCode == 0, password);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        server_ = std::make_unique<testdb::PrivateServer>();
        QVERIFY(server_->isRunning());
        owner_ = server_->rootConnection();
        QVERIFY(owner_);
        adminPassword_ = db::randomPassword(20);
        const QString account = QStringLiteral("'%1'@'localhost'").arg(kAdmin);
        QVERIFY(owner_->exec(QStringLiteral("CREATE USER %1 IDENTIFIED BY '%2'").arg(account, adminPassword_)).ok);
        QVERIFY(owner_->exec(QStringLiteral("GRANT ALL PRIVILEGES ON *.* TO %1 WITH GRANT OPTION").arg(account)).ok);
    }
    void init() { dropEverything(); }

    // Each statement of a whole run of each form loses its answer once the
    // server has run it, in turn.
    void answerLostInTheFirstHalfOfALocalRun_data() { addStatementRows(Form::Local, 0, 2); }
    void answerLostInTheFirstHalfOfALocalRun() { answerLostOnceTheStatementRan(); }
    void answerLostInTheSecondHalfOfALocalRun_data() { addStatementRows(Form::Local, 1, 2); }
    void answerLostInTheSecondHalfOfALocalRun() { answerLostOnceTheStatementRan(); }
    void answerLostInTheFirstHalfOfASharedRun_data() { addStatementRows(Form::Shared, 0, 2); }
    void answerLostInTheFirstHalfOfASharedRun() { answerLostOnceTheStatementRan(); }
    void answerLostInTheSecondHalfOfASharedRun_data() { addStatementRows(Form::Shared, 1, 2); }
    void answerLostInTheSecondHalfOfASharedRun() { answerLostOnceTheStatementRan(); }
    void answerLostInALocalRunOverItsInstallation_data() { addStatementRows(Form::LocalAgain, 0, 1); }
    void answerLostInALocalRunOverItsInstallation() { answerLostOnceTheStatementRan(); }
    void answerLostInALocalRunOverAnUnfinishedSetUp_data() { addStatementRows(Form::LocalOverUnfinished, 0, 1); }
    void answerLostInALocalRunOverAnUnfinishedSetUp() { answerLostOnceTheStatementRan(); }

    // The link stays down once the answer is lost: the run cannot look
    // again, and says what may be so. Where its last statement may have
    // set the server up, the settings stay; that statement had run, so the
    // database is set up, and the password shown holds.
    void answerLostAndNoNewSession_data()
    {
        QTest::addColumn<int>("form");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("said");
        const QString markDropped = QStringLiteral("DROP TABLE `%1`.`tarvix_setup_unfinished`").arg(kDatabase);
        const QString cannotTell = QStringLiteral("it cannot tell whether its last statement, which marks the "
                                                  "database %1 as set up, took effect")
                                       .arg(kDatabase);
        QTest::newRow("local, the mark dropped") << int(Form::Local) << markDropped << cannotTell;
        QTest::newRow("shared, the mark dropped") << int(Form::Shared) << markDropped << cannotTell;
        QTest::newRow("local, the database made")
            << int(Form::Local) << QStringLiteral("CREATE DATABASE")
            << QStringLiteral("(the database %1 may be there, empty or marked unfinished)").arg(kDatabase);
        QTest::newRow("shared, an account made")
            << int(Form::Shared) << QStringLiteral("CREATE USER")
            << QStringLiteral("(the database %1 marked unfinished)").arg(kDatabase);
    }
    void answerLostAndNoNewSession()
    {
        QFETCH(int, form);
        QFETCH(QString, start);
        QFETCH(QString, said);
        const Form f = static_cast<Form>(form);
        dropEverything();

        testdb::SetUpToolRun lost;
        {
            testdb::StatementBreakingProxy proxy(server_->socket(), proxySocket());
            QVERIFY(proxy.isListening());
            proxy.cutNext(start, Cut::AfterTheServerAnswered);
            proxy.refuseConnectionsAfterCut();
            lost = runTool(f, proxySocket());
            QVERIFY(proxy.hasCut());
        }
        const QString words = lost.out + lost.err;
        QCOMPARE(lost.exitCode, 1);
        QVERIFY2(lost.err.contains(QStringLiteral("nor could it look at what the server holds")), qPrintable(words));
        QVERIFY2(lost.err.contains(said), qPrintable(words));
        const Held h = held();
        const QString password = printedPassword(lost.out);
        const bool mayBeSetUp = said.startsWith(QStringLiteral("it cannot tell"));
        if (mayBeSetUp) {
            QVERIFY2(!h.marked && h.tables > 1, qPrintable(words));
            QVERIFY2(adminLogsIn(password), qPrintable(words));
        } else if (said.contains(QStringLiteral("may be there, empty or marked unfinished"))) {
            QVERIFY2(h.databaseThere && (h.tables == 0 || h.marked), qPrintable(words));
        } else {
            QVERIFY2(h.marked, qPrintable(words));
        }
        QCOMPARE(!h.settings.isEmpty(), mayBeSetUp);
        sameCommandCompletes(f, mayBeSetUp, password);
    }

    // Two runs of one command (as two ./run on one machine): the first
    // writes the settings and loses its session; the second, waiting for its
    // turn, then takes away what the first left and lays the database down
    // again. The first changes nothing more on the server, and leaves the
    // settings as they are where the second relies on them, saying why; so,
    // after both, the settings log in to the installation that stands. Where
    // nobody else relies on them, they go, or the earlier ones are put back,
    // as before, while the first still holds its turn, so that a second
    // that starts waiting meanwhile finds none and writes its own. A look
    // that the server does not answer for the account (at its limit of
    // connections) tells nothing: the settings stay, and the first says so,
    // and how to tell.
    void settingsAnotherRunReliesOnStay_data()
    {
        QTest::addColumn<int>("loss");
        QTest::addColumn<int>("meanwhile");
        QTest::addColumn<bool>("earlierSettings");
        // The settings' account is at its limit of connections as the first
        // looks whether they log in.
        QTest::addColumn<bool>("accountAtItsLimit");
        QTest::addColumn<QString>("said");  // by the first run, of the settings
        const QString loggedInTo = QStringLiteral("the settings file %1 stays as it is, and so does what the run "
                                                  "placed beside it: its account logs in to the database %2, which "
                                                  "is set up")
                                       .arg(configPath(), kDatabase);
        QTest::newRow("link lost at the mark's drop, the same command waits")
            << int(Loss::LinkAtTheMarksDrop) << int(Meanwhile::SameCommand) << false << false << loggedInTo;
        QTest::newRow("stopped and its session ended, the same command meanwhile")
            << int(Loss::StoppedAndEnded) << int(Meanwhile::SameCommand) << false << false << loggedInTo;
        // The server cannot take the login just then: that tells nothing.
        QTest::newRow("stopped and its session ended, the same command meanwhile, its account at its limit")
            << int(Loss::StoppedAndEnded) << int(Meanwhile::SameCommand) << false << true
            << QStringLiteral("the settings file %1 stays as it is, and so does what the run placed beside it: the "
                              "run cannot tell whether another relies on it, as its account could not look at the "
                              "database %2 (")
                   .arg(configPath(), kDatabase);
        // The first, nobody else's settings found, removes them in its turn:
        // the second finds none, and writes its own.
        QTest::newRow("link lost at the mark's drop, the same command starts waiting as the first has looked")
            << int(Loss::LinkAtTheMarksDropLooksFirst) << int(Meanwhile::SameCommand) << false << false
            << QStringLiteral("undone: the file %1").arg(configPath());
        QTest::newRow("stopped and its session ended, another account's run writes its settings meanwhile")
            << int(Loss::StoppedAndEnded) << int(Meanwhile::OwnAccount) << false << false
            << QStringLiteral("the settings file %1 stays as it is, and so does what the run placed beside it: "
                              "another run has written it since this run did")
                   .arg(configPath());
        QTest::newRow("link lost at the mark's drop and no new session, the same command waits")
            << int(Loss::LinkAtTheMarksDropNoNewSession) << int(Meanwhile::SameCommand) << false << false
            << QStringLiteral("so the settings written stay. Once the database no longer holds the table "
                              "tarvix_setup_unfinished (SHOW TABLES FROM `%1` shows the tables it holds), it is set "
                              "up, and the password of \"admin\" shown above holds if it logs in (another set-up "
                              "may have laid the database down again since, with a password of its own that its run "
                              "showed)")
                   .arg(kDatabase);
        QTest::newRow("link lost at the mark's drop, nobody else")
            << int(Loss::LinkAtTheMarksDrop) << int(Meanwhile::Nobody) << false << false
            << QStringLiteral("undone: the file %1").arg(configPath());
        QTest::newRow("link lost at the mark's drop, nobody else, over earlier settings")
            << int(Loss::LinkAtTheMarksDrop) << int(Meanwhile::Nobody) << true << false
            << QStringLiteral("undone: the settings file %1 put back as it was").arg(configPath());
    }
    void settingsAnotherRunReliesOnStay()
    {
        QFETCH(int, loss);
        QFETCH(int, meanwhile);
        QFETCH(bool, earlierSettings);
        QFETCH(bool, accountAtItsLimit);
        QFETCH(QString, said);
        const Loss how = static_cast<Loss>(loss);
        const Meanwhile who = static_cast<Meanwhile>(meanwhile);
        dropEverything();
        QByteArray earlier;
        if (earlierSettings) {
            // Settings of a server that has moved to another port since, with
            // a password the tool takes as the account's.
            app::ClientConfiguration config;
            config.databaseServer = QStringLiteral("127.0.0.1");
            config.databasePort = 1;
            config.databaseAccount = kAppUser;
            config.databasePassword = db::randomPassword(24);
            config.databaseName = kDatabase;
            config.localServer = true;
            QVERIFY(app::saveClientConfiguration(config, configPath()));
            earlier = app::clientConfigurationText(config);
        }

        const QString markDropped = QStringLiteral("DROP TABLE `%1`.`tarvix_setup_unfinished`").arg(kDatabase);
        testdb::StatementBreakingProxy proxy(server_->socket(), proxySocket());
        QVERIFY(proxy.isListening());
        testdb::SetUpToolRun second;
        std::unique_ptr<QThread> secondThread;
        bool secondWaited = false;
        bool ended = false;
        QByteArray secondsSettings;
        // A session of the settings' account, the only one its limit lets in.
        db::ConnectionPtr atTheLimit;
        const bool looksFirst = how == Loss::LinkAtTheMarksDropLooksFirst;
        testdb::SetUpToolEnd firstEnd;
        firstEnd.stopAfter = looksFirst ? QStringLiteral("settings-looked-at") : QStringLiteral("settings-written");
        if (looksFirst)
            proxy.cutNext(markDropped, Cut::BeforeTheServerHasIt);
        firstEnd.whileStopped = [&](qint64) {
            if (who != Meanwhile::Nobody) {
                secondThread.reset(QThread::create([&] {
                    second = runTool(Form::Local, server_->socket(), {},
                                     who == Meanwhile::OwnAccount ? kOwnAppUser : kAppUser);
                }));
                secondThread->start();
                secondWaited = testdb::waitsForSetUpLock(owner_.get(), secondThread.get());
            }
            if (how == Loss::StoppedAndEnded) {
                const qulonglong holder = db::setUpLockHolder(owner_.get());
                ended = holder != 0 && owner_->exec(QStringLiteral("KILL CONNECTION ?"), {holder}).ok;
                if (secondThread)
                    secondThread->wait(180000);
                QFile settings(configPath());
                if (settings.open(QIODevice::ReadOnly))
                    secondsSettings = settings.readAll();
                if (accountAtItsLimit) {
                    for (const char* host : {"localhost", "127.0.0.1"})
                        owner_->exec(QStringLiteral("ALTER USER IF EXISTS '%1'@'%2' WITH MAX_USER_CONNECTIONS 1")
                                         .arg(kAppUser, QLatin1String(host)));
                    atTheLimit = db::connectDatabase(app::loadClientConfiguration(configPath()).connectionParams());
                }
                return;
            }
            if (looksFirst)
                return;
            proxy.cutNext(markDropped, Cut::BeforeTheServerHasIt);
            if (how == Loss::LinkAtTheMarksDropNoNewSession)
                proxy.refuseConnectionsAfterCut();
            // The first run's new session comes through slowly, so that the
            // second, waiting already, has its turn first.
            proxy.delayEachWay(300);
        };
        const testdb::SetUpToolRun first =
            runTool(Form::Local, how == Loss::StoppedAndEnded ? server_->socket() : proxySocket(), firstEnd);
        QVERIFY(!secondThread || secondThread->wait(180000));
        const QString words = first.out + first.err + QStringLiteral("\n--- the second run:\n") + second.out +
                              second.err;
        QVERIFY2(first.stopped, qPrintable(words));
        QVERIFY(how != Loss::StoppedAndEnded || ended);
        QVERIFY(!accountAtItsLimit || atTheLimit);
        // The first's look went nowhere another run's check could not.
        QVERIFY2(!accountAtItsLimit || !db::connectDatabase(app::loadClientConfiguration(configPath()).connectionParams()),
                 "the account's limit lets a second session in");
        atTheLimit.reset();
        QVERIFY(how == Loss::StoppedAndEnded || proxy.hasCut());
        QCOMPARE(first.exitCode, 1);
        QVERIFY2(first.err.contains(said), qPrintable(words));
        if (accountAtItsLimit)
            QVERIFY2(first.err.contains(QStringLiteral("Another installation relies on it when its account logs in to "
                                                       "the database %1 and that database is set up")
                                            .arg(kDatabase)),
                     qPrintable(words));
        const QString firstsPassword = printedPassword(first.out);
        QVERIFY(!firstsPassword.isEmpty());

        if (who == Meanwhile::Nobody) {
            // The first run's own settings: gone, or the earlier ones back.
            QVERIFY2(held().marked, qPrintable(words));
            QCOMPARE(held().settings, earlier);
            const testdb::SetUpToolRun again = runTool(Form::Local, server_->socket());
            QVERIFY2(again.exitCode == 0, qPrintable(again.err));
            QVERIFY2(adminLogsIn(printedPassword(again.out)), qPrintable(again.out));
            return;
        }
        // The second waited for its turn and laid the database down again.
        QVERIFY2(secondWaited, qPrintable(words));
        QVERIFY2(second.exitCode == 0, qPrintable(words));
        const QString secondsPassword = printedPassword(second.out);
        QVERIFY(!secondsPassword.isEmpty() && secondsPassword != firstsPassword);
        const Held h = held();
        QVERIFY2(!h.marked && h.tables > 1, qPrintable(words));
        // The settings log in to the installation that stands.
        QVERIFY2(adminLogsIn(secondsPassword), qPrintable(words));
        QVERIFY(!adminHoldsPassword(firstsPassword));
        if (who == Meanwhile::OwnAccount)
            QCOMPARE(h.settings, secondsSettings);
        QCOMPARE(app::loadClientConfiguration(configPath()).databaseAccount,
                 who == Meanwhile::OwnAccount ? kOwnAppUser : kAppUser);
    }

    void cleanupTestCase()
    {
        if (owner_)
            dropEverything();
    }
};

QTEST_GUILESS_MAIN(SetUpLostReplyTest)
#include "setup_lost_reply_test.moc"
