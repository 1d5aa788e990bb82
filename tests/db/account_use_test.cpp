// What else than rights on its own database an account holds, read on the
// server: the set-up drops an account, or gives it a new password, only
// while no other installation may use it. Rights on a database whose set-up
// never finished count for nothing; anything the reading cannot place on
// one database counts.
#include "db/AccountRights.h"
#include "db/AccountUse.h"
#include "db/DatabaseInstaller.h"
#include "support/TestDatabase.h"

#include <QtTest>

namespace {

// Checks, against a live server, which rights an account holds beyond its own database, and when
// giving it a new password would lock another installation out. Before each data row,
// dropEverything and init rebuild three databases, a table to grant on, an unfinished-set-up
// marker and the account itself, so no grant carries over from one row to the next. The data rows
// list GRANT statements with %1 standing for the account. otherUses runs them and compares
// db::otherUses's list with the expected descriptions, and passwordChangeLocksOut checks the
// message from db::passwordChangeLocksOut.
const QString kUser = QStringLiteral("t_use_app");
const QString kOwn = QStringLiteral("t_use_own");
const QString kOther = QStringLiteral("t_use_other");
const QString kUnfinished = QStringLiteral("t_use_cut");
const QString kAccount = QStringLiteral("'t_use_app'@'127.0.0.1'");

}  // namespace

class AccountUseTest : public QObject {
    Q_OBJECT
    db::ConnectionPtr owner_;

    // Removes the three databases, the account and the role. IF EXISTS lets it run on a server
    // where an earlier run left only some of them, or none.
    void dropEverything()
    {
        for (const QString& database : {kOwn, kOther, kUnfinished})
            owner_->exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(database));
        owner_->exec(QStringLiteral("DROP USER IF EXISTS %1").arg(kAccount));
        owner_->exec(QStringLiteral("DROP ROLE IF EXISTS t_use_role"));
    }

private slots:
    void initTestCase()
    {
        owner_ = testdb::rootConnection();
        QVERIFY(owner_);
    }
    // Runs before each data row, so every row starts with the same three databases and an account
    // holding nothing beyond what CREATE USER gives it.
    void init()
    {
        dropEverything();
        for (const QString& database : {kOwn, kOther, kUnfinished})
            QVERIFY(owner_->exec(QStringLiteral("CREATE DATABASE `%1`").arg(database)).ok);
        // Only t_use_other gets a table, because the table and column rows grant on t_use_other.t.
        QVERIFY(owner_->exec(QStringLiteral("CREATE TABLE `%1`.t (a INT PRIMARY KEY)").arg(kOther)).ok);
        // As a set-up cut off outright leaves it.
        QVERIFY(owner_
                    ->exec(QStringLiteral("CREATE TABLE `%1`.tarvix_setup_unfinished (unfinished INT NOT NULL PRIMARY "
                                          "KEY) COMMENT='Tarvix set-up not finished: database made'")
                               .arg(kUnfinished))
                    .ok);
        // This is the password that passwordChangeLocksOut's second row passes back, which is why
        // that row locks no one out.
        QVERIFY(owner_->exec(QStringLiteral("CREATE USER %1 IDENTIFIED BY 'Password1234'").arg(kAccount)).ok);
    }
    void cleanupTestCase() { dropEverything(); }

    void otherUses_data()
    {
        QTest::addColumn<QStringList>("grants");  // %1 the account
        QTest::addColumn<QStringList>("uses");
        // The two-argument arg fills %1 with the escaped pattern and %2 with the literal text %1.
        // Inserted text is not scanned again, so that %1 survives for otherUses to replace with
        // the account.
        const QString rows = QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON `%1`.* TO %2");
        // The one description the read gives for any right it cannot place on a single database;
        // the table, column, server, grant-option, proxy and role rows all expect it.
        const QString elsewhere =
            QStringLiteral("rights on the server, on tables, columns or routines, a proxy or a role");
        QTest::newRow("nothing") << QStringList() << QStringList();
        QTest::newRow("its own database")
            << QStringList{rows.arg(db::grantPatternFor(kOwn), QStringLiteral("%1"))} << QStringList();
        QTest::newRow("another database")
            << QStringList{rows.arg(db::grantPatternFor(kOwn), QStringLiteral("%1")),
                           rows.arg(db::grantPatternFor(kOther), QStringLiteral("%1"))}
            << QStringList{QStringLiteral("rights on t_use_other")};
        // The marker table made in init is what makes these rights count for nothing, so the list
        // stays empty.
        QTest::newRow("a database whose set-up never finished")
            << QStringList{rows.arg(db::grantPatternFor(kUnfinished), QStringLiteral("%1"))} << QStringList();
        // Escaped by hand like a grant pattern: rights on a database that does not exist still
        // count, and are named by that database.
        QTest::newRow("a database that is not there")
            << QStringList{QStringLiteral("GRANT SELECT ON `t\\_use\\_gone`.* TO %1")}
            << QStringList{QStringLiteral("rights on t_use_gone")};
        // Its own name unescaped is a pattern that reaches others too.
        QTest::newRow("a pattern") << QStringList{QStringLiteral("GRANT SELECT ON `t_use_own`.* TO %1")}
                                   << QStringList{QStringLiteral("rights on the databases `t_use_own`")};
        QTest::newRow("a table") << QStringList{QStringLiteral("GRANT SELECT ON `t_use_other`.t TO %1")}
                                 << QStringList{elsewhere};
        QTest::newRow("a column") << QStringList{QStringLiteral("GRANT SELECT (a) ON `t_use_other`.t TO %1")}
                                  << QStringList{elsewhere};
        QTest::newRow("on the server") << QStringList{QStringLiteral("GRANT PROCESS ON *.* TO %1")}
                                       << QStringList{elsewhere};
        QTest::newRow("grant option") << QStringList{QStringLiteral("GRANT USAGE ON *.* TO %1 WITH GRANT OPTION")}
                                      << QStringList{elsewhere};
        // USAGE with a query limit adds no right, so nothing is listed.
        QTest::newRow("a limit, which is no right")
            << QStringList{QStringLiteral("GRANT USAGE ON *.* TO %1 WITH MAX_QUERIES_PER_HOUR 100")} << QStringList();
        QTest::newRow("a proxy") << QStringList{QStringLiteral("GRANT PROXY ON ''@'%' TO %1")}
                                 << QStringList{elsewhere};
        // CREATE ROLE holds no %1, so otherUses runs it as written; the account is filled in only
        // where the text holds %1.
        QTest::newRow("a role") << QStringList{QStringLiteral("CREATE ROLE t_use_role"),
                                               QStringLiteral("GRANT t_use_role TO %1")}
                                << QStringList{elsewhere};
    }
    void otherUses()
    {
        QFETCH(QStringList, grants);
        QFETCH(QStringList, uses);
        for (const QString& grant : grants)
            QVERIFY2(owner_->exec(grant.contains(QLatin1String("%1")) ? grant.arg(kAccount) : grant).ok,
                     qPrintable(grant));
        QString error;
        const std::optional<QStringList> read =
            db::otherUses(owner_.get(), kUser, QStringLiteral("127.0.0.1"), kOwn, &error);
        QVERIFY2(read, qPrintable(error));
        QCOMPARE(*read, uses);
    }

    // No account exists under localhost, so the read succeeds with an empty list rather than
    // failing.
    void accountThatIsNotThereHoldsNothing()
    {
        QString error;
        const std::optional<QStringList> read =
            db::otherUses(owner_.get(), kUser, QStringLiteral("localhost"), kOwn, &error);
        QVERIFY2(read, qPrintable(error));
        QCOMPARE(*read, QStringList());
    }

    // A password that another installation's settings hold is kept: a run
    // may give the account only that one.
    void passwordChangeLocksOut_data()
    {
        QTest::addColumn<bool>("usedElsewhere");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("locksOut");
        QTest::newRow("used elsewhere, another password") << true << QStringLiteral("Another12345") << true;
        QTest::newRow("used elsewhere, its own password") << true << QStringLiteral("Password1234") << false;
        QTest::newRow("its own database only, another password") << false << QStringLiteral("Another12345") << false;
    }
    void passwordChangeLocksOut()
    {
        QFETCH(bool, usedElsewhere);
        QFETCH(QString, password);
        QFETCH(bool, locksOut);
        QVERIFY(owner_->exec(QStringLiteral("GRANT SELECT ON `%1`.* TO %2")
                                 .arg(db::grantPatternFor(usedElsewhere ? kOther : kOwn), kAccount))
                    .ok);
        QString error;
        const std::optional<QString> problem = db::passwordChangeLocksOut(
            owner_.get(), kUser, {QStringLiteral("localhost"), QStringLiteral("127.0.0.1")}, kOwn, password, &error);
        QVERIFY2(problem, qPrintable(error));
        QCOMPARE(!problem->isEmpty(), locksOut);
        if (locksOut)
            QCOMPARE(*problem, QStringLiteral("the account 't_use_app'@'127.0.0.1' is there and another installation "
                                              "may use it (it holds rights on t_use_other), whose settings hold its "
                                              "password: this run would give it another and lock them out"));
    }
};

QTEST_GUILESS_MAIN(AccountUseTest)
#include "account_use_test.moc"
