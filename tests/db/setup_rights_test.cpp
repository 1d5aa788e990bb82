// Which rights an administrator lacks for laying down a database, read from
// the lines of SHOW GRANTS as MariaDB and MySQL write them.
#include "db/SetUpRights.h"

#include <QtTest>

// Each data row gives a database name, one account's SHOW GRANTS lines and the exact ordered list
// that missingSetUpRights must return. An empty list means nothing is lacking.
class SetUpRightsTest : public QObject {
    Q_OBJECT

private slots:
    void missingRights_data()
    {
        QTest::addColumn<QString>("database");
        QTest::addColumn<QStringList>("grants");
        QTest::addColumn<QStringList>("missing");
        // The full set of rights, in the order the function reports them. It is used for rows that
        // grant nothing that counts.
        const QString all =
            QStringLiteral("CREATE, DROP, ALTER, SELECT, INSERT, UPDATE, DELETE, CREATE USER, GRANT OPTION");
        // Splits on comma and space. An empty string gives an empty list, not a list holding one
        // empty name, which is what the rows that lack nothing compare against.
        const auto list = [](const QString& names) {
            return names.isEmpty() ? QStringList() : names.split(QStringLiteral(", "));
        };
        // ALL PRIVILEGES on *.* with GRANT OPTION covers everything, and the password clause after
        // the account must not disturb the parse.
        QTest::newRow("the usual administrator")
            << "tarvix"
            << QStringList{"GRANT ALL PRIVILEGES ON *.* TO `dba`@`%` IDENTIFIED BY PASSWORD "
                           "'*2B602296A79E0A8784ACC5C88D92E46588CCA3C3' WITH GRANT OPTION"}
            << list("");
        // ALL PRIVILEGES leaves out GRANT OPTION unless WITH GRANT OPTION is written, so GRANT
        // OPTION alone is missing.
        QTest::newRow("all privileges without grant option")
            << "tarvix" << QStringList{"GRANT ALL PRIVILEGES ON *.* TO `dba`@`%`"} << list("GRANT OPTION");
        // Rights listed one by one in another order, extra rights, and a second line with no space
        // after its comma still cover the whole set.
        QTest::newRow("every right listed, as MySQL writes it")
            << "tarvix"
            << QStringList{"GRANT SELECT, INSERT, UPDATE, DELETE, CREATE, DROP, RELOAD, PROCESS, ALTER, CREATE USER ON "
                           "*.* TO `dba`@`%` WITH GRANT OPTION",
                           "GRANT APPLICATION_PASSWORD_ADMIN,AUDIT_ADMIN ON *.* TO `dba`@`%` WITH GRANT OPTION"}
            << list("");
        // Removing one right from an otherwise full list reports just that right.
        QTest::newRow("without UPDATE")
            << "tarvix"
            << QStringList{"GRANT SELECT, INSERT, DELETE, CREATE, DROP, ALTER, CREATE USER ON *.* TO `dba`@`%` WITH "
                           "GRANT OPTION"}
            << list("UPDATE");
        // The mark of an unfinished set-up is rewritten as the run makes things.
        QTest::newRow("without ALTER")
            << "tarvix"
            << QStringList{"GRANT SELECT, INSERT, UPDATE, DELETE, CREATE, DROP, CREATE USER ON *.* TO `dba`@`%` WITH "
                           "GRANT OPTION"}
            << list("ALTER");
        // Two missing rights come out in the fixed order of the full set. A localhost account is
        // read like a % one.
        QTest::newRow("without DROP and GRANT OPTION")
            << "tarvix"
            << QStringList{"GRANT SELECT, INSERT, UPDATE, DELETE, CREATE, ALTER, CREATE USER ON *.* TO "
                           "`dba`@`localhost`"}
            << list("DROP, GRANT OPTION");
        // USAGE grants nothing, so every right is missing.
        QTest::newRow("nothing but USAGE") << "tarvix" << QStringList{"GRANT USAGE ON *.* TO `dba`@`%`"} << list(all);
        // Rights may come from a grant on the database itself, while CREATE USER and SELECT come
        // from the server-wide line.
        QTest::newRow("on the database, CREATE USER and SELECT on the server")
            << "tarvix"
            << QStringList{"GRANT SELECT, CREATE USER ON *.* TO `dba`@`%`",
                           "GRANT ALL PRIVILEGES ON `tarvix`.* TO `dba`@`%` WITH GRANT OPTION"}
            << list("");
        // Database names in grants follow LIKE rules: t\_% (an escaped underscore, then %) matches
        // t_shared.
        QTest::newRow("on a pattern that covers the database")
            << "t_shared"
            << QStringList{"GRANT SELECT, CREATE USER ON *.* TO `dba`@`%`",
                           "GRANT SELECT, INSERT, UPDATE, DELETE, CREATE, DROP, ALTER ON `t\\_%`.* TO `dba`@`%` WITH "
                           "GRANT OPTION"}
            << list("");
        // An unescaped _ matches any one character, so t_x covers tax.
        QTest::newRow("an unescaped _ matches any character")
            << "tax"
            << QStringList{"GRANT SELECT, CREATE USER ON *.* TO `dba`@`%`",
                           "GRANT ALL PRIVILEGES ON `t_x`.* TO `dba`@`%` WITH GRANT OPTION"}
            << list("");
        // Escaped, the underscore matches only itself, so tax is not covered. Only SELECT and
        // CREATE USER, granted on the server, count.
        QTest::newRow("an escaped _ is itself")
            << "tax"
            << QStringList{"GRANT SELECT, CREATE USER ON *.* TO `dba`@`%`",
                           "GRANT ALL PRIVILEGES ON `t\\_x`.* TO `dba`@`%` WITH GRANT OPTION"}
            << list("CREATE, DROP, ALTER, INSERT, UPDATE, DELETE, GRANT OPTION");
        // A grant on a different database covers nothing for this one.
        QTest::newRow("on another database")
            << "tarvix"
            << QStringList{"GRANT SELECT, CREATE USER ON *.* TO `dba`@`%`",
                           "GRANT ALL PRIVILEGES ON `other`.* TO `dba`@`%` WITH GRANT OPTION"}
            << list("CREATE, DROP, ALTER, INSERT, UPDATE, DELETE, GRANT OPTION");
        // GRANT OPTION held only on another database does not count, even beside ALL on *.*.
        QTest::newRow("grant option on another database only")
            << "tarvix"
            << QStringList{"GRANT ALL PRIVILEGES ON *.* TO `dba`@`%`",
                           "GRANT USAGE ON `other`.* TO `dba`@`%` WITH GRANT OPTION"}
            << list("GRANT OPTION");
        // CREATE USER counts only from *.*. ALL on the database does not supply it.
        QTest::newRow("CREATE USER counts only on the server")
            << "tarvix"
            << QStringList{"GRANT SELECT ON *.* TO `dba`@`%`",
                           "GRANT ALL PRIVILEGES ON `tarvix`.* TO `dba`@`%` WITH GRANT OPTION"}
            << list("CREATE USER");
        // SELECT on the database does not cover the mysql schema, which is reported under its own
        // name.
        QTest::newRow("SELECT on the database but not on mysql")
            << "tarvix"
            << QStringList{"GRANT CREATE USER ON *.* TO `dba`@`%`",
                           "GRANT ALL PRIVILEGES ON `tarvix`.* TO `dba`@`%` WITH GRANT OPTION"}
            << list("SELECT on mysql");
        // Enough to see which accounts exist, but not what one holds.
        QTest::newRow("SELECT on mysql.user alone")
            << "tarvix"
            << QStringList{"GRANT CREATE USER ON *.* TO `dba`@`%`",
                           "GRANT ALL PRIVILEGES ON `tarvix`.* TO `dba`@`%` WITH GRANT OPTION",
                           "GRANT SELECT ON `mysql`.`user` TO `dba`@`%`"}
            << list("SELECT on mysql");
        // SELECT on the whole mysql schema meets that need.
        QTest::newRow("SELECT on mysql")
            << "tarvix"
            << QStringList{"GRANT CREATE USER ON *.* TO `dba`@`%`",
                           "GRANT ALL PRIVILEGES ON `tarvix`.* TO `dba`@`%` WITH GRANT OPTION",
                           "GRANT SELECT ON `mysql`.* TO `dba`@`%`"}
            << list("");
        // Table, column, routine and proxy grants are ignored even with GRANT OPTION, so
        // everything is missing.
        QTest::newRow("tables and routines count for nothing")
            << "tarvix"
            << QStringList{"GRANT ALL PRIVILEGES ON `tarvix`.`zvk_yhb` TO `dba`@`%` WITH GRANT OPTION",
                           "GRANT SELECT (yhm, mm) ON `tarvix`.`zvk_yhb` TO `dba`@`%`",
                           "GRANT EXECUTE ON PROCEDURE `tarvix`.`p` TO `dba`@`%`",
                           "GRANT PROXY ON ''@'%' TO 'dba'@'%' WITH GRANT OPTION"}
            << list(all);
        // MariaDB lists the grants of the active (default) role after the
        // account's own, nested roles too.
        QTest::newRow("through the active role")
            << "tarvix"
            << QStringList{"GRANT `setup_role` TO `dba`@`127.0.0.1`",
                           "GRANT USAGE ON *.* TO `dba`@`127.0.0.1` IDENTIFIED BY PASSWORD '*2B60'",
                           "GRANT UPDATE ON `tarvix`.* TO `dba`@`127.0.0.1`",
                           "GRANT `inner_role` TO `setup_role`",
                           "GRANT CREATE USER ON *.* TO `setup_role`",
                           "GRANT INSERT, CREATE, DROP, ALTER, DELETE ON `tarvix`.* TO `setup_role` WITH GRANT "
                           "OPTION",
                           "GRANT SELECT ON *.* TO `inner_role`",
                           "SET DEFAULT ROLE `setup_role` FOR `dba`@`127.0.0.1`"}
            << list("");
        // A role that is granted but not set as the default adds nothing.
        QTest::newRow("a role that is not active")
            << "tarvix"
            << QStringList{"GRANT `setup_role` TO `dba`@`127.0.0.1`", "GRANT USAGE ON *.* TO `dba`@`127.0.0.1`"}
            << list(all);
    }
    // Compares the whole list, so both its content and its order must match.
    void missingRights()
    {
        QFETCH(QString, database);
        QFETCH(QStringList, grants);
        QFETCH(QStringList, missing);
        QCOMPARE(db::missingSetUpRights(grants, database), missing);
    }

    void rolesAreNoticed()
    {
        // grantsRoles must recognize a line granting a role, with or without a host part, and must
        // reject a privilege line.
        QVERIFY(db::grantsRoles({QStringLiteral("GRANT `setup_role` TO `dba`@`%`")}));
        QVERIFY(db::grantsRoles({QStringLiteral("GRANT `r`@`%` TO `dba`@`%`")}));
        QVERIFY(!db::grantsRoles({QStringLiteral("GRANT ALL PRIVILEGES ON *.* TO `dba`@`%` WITH GRANT OPTION")}));
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(SetUpRightsTest)
#include "setup_rights_test.moc"
