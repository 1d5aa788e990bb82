// A set-up run whose link is lost as a statement of it runs: the server has
// run the statement, but the run never hears its answer, so it cannot know
// whether that statement took effect. For each statement of a run, in turn:
// what the run says is true of what the server holds then, its settings file
// stays exactly when it says the database is set up, and the same command
// completes, or the statements it names let it complete. The runs: a new
// database through the local server's socket, and through the shared form
// on the server's own machine; the local form again over the installation
// it laid down (as every ./run does); and the local form over a database
// whose set-up was cut off outright, which it removes first.
// On a server of this program's own, reached through a forwarder on a Unix
// socket that drops the link both ways once the server has answered the
// statement, and lets a new connection through.
#include "admin/LoginCheck.h"
#include "app/ClientConfiguration.h"
#include "db/Codes.h"
#include "db/Database.h"
#include "db/DatabaseInstaller.h"
#include "support/PrivateServer.h"
#include "support/SetUpTool.h"
#include "support/StatementBreakingProxy.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>

namespace {

const QString kDatabase = QStringLiteral("t_lost_reply");
const QString kAppUser = QStringLiteral("t_lost_app");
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
    testdb::SetUpToolRun runTool(Form form, const QString& socket, const testdb::SetUpToolEnd& end = {}) const
    {
        if (form != Form::Shared)
            return testdb::runSetUpTool({QStringLiteral("--socket"), socket, QStringLiteral("--port"),
                                         QString::number(server_->port()), QStringLiteral("--database"), kDatabase,
                                         QStringLiteral("--app-user"), kAppUser, QStringLiteral("--config"),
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
        for (const char* host : {"localhost", "127.0.0.1"})
            owner_->exec(QStringLiteral("DROP USER IF EXISTS '%1'@'%2'").arg(kAppUser, QLatin1String(host)));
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

    // Each statement of a whole run of each form, as a clean run through
    // the forwarder sends them.
    void answerLostOnceTheStatementRan_data()
    {
        QTest::addColumn<int>("form");
        QTest::addColumn<int>("index");
        QTest::addColumn<QByteArray>("statement");
        QVERIFY(server_ && server_->isRunning());
        for (const Form form : {Form::Local, Form::Shared, Form::LocalAgain, Form::LocalOverUnfinished}) {
            prepare(form);
            testdb::StatementBreakingProxy proxy(server_->socket(), proxySocket());
            QVERIFY(proxy.isListening());
            const testdb::SetUpToolRun clean = runTool(form, proxySocket());
            QVERIFY2(clean.exitCode == 0, qPrintable(clean.err));
            const std::vector<QByteArray> statements = proxy.statementsRun();
            QVERIFY(statements.size() > 10);
            for (size_t i = 0; i < statements.size(); ++i) {
                if (form == Form::LocalOverUnfinished && statements[i].startsWith("CREATE DATABASE"))
                    break;
                QTest::addRow("%s %d: %s", formName(form), static_cast<int>(i),
                              qPrintable(shownStatement(statements[i])))
                    << static_cast<int>(form) << static_cast<int>(i) << statements[i];
            }
        }
        dropEverything();
    }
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

    void cleanupTestCase()
    {
        if (owner_)
            dropEverything();
    }
};

QTEST_GUILESS_MAIN(SetUpLostReplyTest)
#include "setup_lost_reply_test.moc"
