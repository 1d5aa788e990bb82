// The schema and the seed rows as a new database receives them, and what the
// application account may not do.
#include "db/Codes.h"
#include "db/DatabaseInstaller.h"
#include "support/TestDatabase.h"

#include <QtTest>

// Qt Test runs these slots in the order written, all on one fresh database, so order matters:
// seedRows expects zvk_yhb empty, and defaultsTheProgramReliesOn adds a row there and reads tables
// it alone has filled, using unfiltered selects.
class SchemaTest : public QObject {
    Q_OBJECT
    app::ClientConfiguration config_;
    // The application account's connection, not root; every check below goes through it, so
    // refused statements show that account's limits.
    db::ConnectionPtr app_;

private slots:
    void initTestCase()
    {
        config_ = testdb::freshDatabase();
        app_ = db::connectDatabase(config_.connectionParams());
        // A failure here stops the whole test case, since every slot uses app_.
        QVERIFY(app_);
    }

    void seedRows()
    {
        db::ResultSet r = app_->query(QStringLiteral("select * from zvk_qxsz where ID='347188'"));
        QCOMPARE(r.rowCount(), 1);
        r = app_->query(QStringLiteral("select * from zvk_bbb"));
        QCOMPARE(r.rowCount(), 1);
        QCOMPARE(r.readText("bbh"), QStringLiteral("1.0"));
        // For every group bit one row per handled set that contains it.
        int expected = 0;
        // Each (group bit, set) pair with a shared bit must appear exactly once; if the bits were
        // 1 and 2 and the sets 1, 2 and 3, that would give the pairs (1,1), (1,3), (2,2) and
        // (2,3), so expected would be 4.
        for (int g : db::kGroupCodes)
            for (int s : db::kHandledGroupSets)
                if (s & g) {
                    ++expected;
                    // The column is read as count(*) because the query gives it no alias.
                    QCOMPARE(app_->query(QStringLiteral("select count(*) from zvk_zbb where zbdm=? and syzb=?"), {g, s})
                                 .readInt("count(*)"), 1);
                }
        // A total equal to expected means zvk_zbb holds no row beyond the pairs checked above.
        QCOMPARE(app_->query(QStringLiteral("select count(*) from zvk_zbb")).readInt("count(*)"), expected);
        QCOMPARE(app_->query(QStringLiteral("select count(*) from zvk_yhb")).readInt("count(*)"), 0);
    }

    void everyTableHasItsKeyAndGbk_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("key");
        // Keys are listed in column order, joined with commas as group_concat joins them, so a
        // composite key must match in order as well as content.
        const QList<std::pair<const char*, const char*>> keys = {
            {"zvk_yhb", "yhm"},           {"zvk_qxsz", "ID"},          {"zvk_xxb", "xh"},
            {"zvk_mxlb", "lbdm"},         {"cms_mxlb", "mxlb"},        {"zvk_mxjsdw", "mxlb,dddw"},
            {"zvk_mxxm", "lbdm,mxxm"},    {"zvk_dddw", "dwmc"},        {"zvk_qyb", "qymc"},
            {"zvk_cpzc", "yhm,zclb,zcdw"}, {"zvk_bmxxb", "yhm,mxlb"},  {"zvk_xsbm", "yhm,lbdm,sfzh,mxxm"},
            {"zvk_cjb", "yhm,sfzh,lbdm,mxxm"}, {"zvk_zbb", "zbdm,syzb"}, {"zvk_hyb", "hyh"},
            {"zvk_hysfbz", "hyxz,hylx"},  {"zvk_hyxmsf", "sflb,sfxm"}, {"zvk_mxcglb", "nocp"},
            {"zvk_hyjf", "hyh,jfnd"},     {"zvk_hyjfmx", "id"},        {"zvk_bbb", "id"},
        };
        for (const auto& [table, key] : keys)
            QTest::newRow(table) << QString::fromLatin1(table) << QString::fromLatin1(key);
    }
    void everyTableHasItsKeyAndGbk()
    {
        QFETCH(QString, table);
        QFETCH(QString, key);
        db::ResultSet r = app_->query(
            QStringLiteral("select group_concat(COLUMN_NAME order by ORDINAL_POSITION) k from "
                           "information_schema.KEY_COLUMN_USAGE where TABLE_SCHEMA=? and TABLE_NAME=? "
                           "and CONSTRAINT_NAME='PRIMARY'"),
            {config_.databaseName, table});
        // Compared as one string, so an extra, missing or reordered key column fails.
        QCOMPARE(r.readText("k"), key);
        r = app_->query(QStringLiteral("select TABLE_COLLATION, ENGINE from information_schema.TABLES "
                                       "where TABLE_SCHEMA=? and TABLE_NAME=?"),
                        {config_.databaseName, table});
        // This is the table's default collation, not each column's.
        QCOMPARE(r.readText("TABLE_COLLATION"), QStringLiteral("gbk_chinese_ci"));
        QCOMPARE(r.readText("ENGINE"), QStringLiteral("InnoDB"));
    }

    // The test server refuses a table without a primary key, as a cluster
    // does: neither the schema nor a test's own table can lack one unseen.
    void testServerRefusesTablesWithoutAPrimaryKey()
    {
        db::ConnectionPtr root = testdb::rootConnection(config_.databaseName);
        QVERIFY(root);
        const db::SqlStatus made = root->exec(QStringLiteral("CREATE TABLE keyless (a INT)"));
        // The drop comes before the check because a failing QVERIFY returns at once and would
        // leave the table behind.
        if (made.ok)
            root->exec(QStringLiteral("DROP TABLE keyless"));
        QVERIFY2(!made.ok, "the test server took a table without a primary key");
        QCOMPARE(made.error.code, 1173u);  // ER_REQUIRES_PRIMARY_KEY
    }

    void entriesHaveTheSecondIndex()
    {
        db::ResultSet r = app_->query(
            QStringLiteral("select group_concat(COLUMN_NAME order by SEQ_IN_INDEX) k from information_schema.STATISTICS "
                           "where TABLE_SCHEMA=? and TABLE_NAME='zvk_xsbm' and INDEX_NAME<>'PRIMARY'"),
            {config_.databaseName});
        // Only indexes other than the primary key are read, their columns ordered by position in
        // the index.
        QCOMPARE(r.readText("k"), QStringLiteral("lbdm,sfzh"));
    }

    void moneyIsDecimal()
    {
        db::ResultSet r = app_->query(
            QStringLiteral("select TABLE_NAME, COLUMN_NAME, DATA_TYPE from information_schema.COLUMNS where "
                           "TABLE_SCHEMA=? and ((TABLE_NAME='zvk_hysfbz' and COLUMN_NAME='hfbz') or "
                           "(TABLE_NAME='zvk_hyxmsf' and COLUMN_NAME='sfje') or "
                           "(TABLE_NAME='zvk_mxcglb' and COLUMN_NAME='cpdj') or "
                           "(TABLE_NAME='zvk_hyjf' and COLUMN_NAME in ('jfbz','jfje')) or "
                           "(TABLE_NAME='zvk_hyjfmx' and COLUMN_NAME='jfje'))"),
            {config_.databaseName});
        // Six rows means every listed money column exists: hfbz, sfje, cpdj, jfbz and jfje of
        // zvk_hyjf, and jfje of zvk_hyjfmx.
        QCOMPARE(r.rowCount(), 6);
        for (; !r.atEnd(); r.nextRow())
            QCOMPARE(r.readText("DATA_TYPE"), QStringLiteral("decimal"));
    }

    void defaultsTheProgramReliesOn()
    {
        // Only the key columns are given, so every other column takes its default.
        QVERIFY(app_->exec(QStringLiteral("insert into zvk_bmxxb (yhm, mxlb) values ('u', 'A')")).ok);
        db::ResultSet r = app_->query(QStringLiteral("select csrs, user6, user5 from zvk_bmxxb"));
        QCOMPARE(r.readText("csrs"), QStringLiteral("0"));
        QCOMPARE(r.readText("user6"), QStringLiteral("0"));
        // user5 gets a value although the insert never names it.
        QVERIFY(!r.isNull("user5"));
        QVERIFY(app_->exec(QStringLiteral("insert into zvk_xsbm (yhm, lbdm, sfzh, mxxm) values ('u','A','1','01')")).ok);
        QCOMPARE(app_->query(QStringLiteral("select user4 from zvk_xsbm")).readText("user4"), QStringLiteral("0"));
        QVERIFY(app_->exec(QStringLiteral("insert into zvk_mxjsdw (mxlb, dddw, qzcs) values ('A','X','N')")).ok);
        r = app_->query(QStringLiteral("select sfcy from zvk_mxjsdw"));
        QVERIFY(!r.isNull("sfcy"));
        // sfcy defaults to an empty string rather than NULL.
        QCOMPARE(r.readText("sfcy"), QString());
        QVERIFY(app_->exec(QStringLiteral("insert into zvk_hyjf (hyh, jfnd, jfbz) values ('h', 2026, 100)")).ok);
        r = app_->query(QStringLiteral("select jfcs, jfje from zvk_hyjf"));
        QCOMPARE(r.readText("jfcs"), QStringLiteral("0"));
        // jfje reads back with two decimal places.
        QCOMPARE(r.readText("jfje"), QStringLiteral("0.00"));
        // The password column holds a full hash.
        const QString hash(97, QLatin1Char('x'));
        QVERIFY(app_->exec(QStringLiteral("insert into zvk_yhb (yhm, mm) values ('h', ?)"), {hash}).ok);
    }

    void regionListFileIsRead()
    {
        QTemporaryFile f;
        QVERIFY(f.open());
        // A comment line, a blank line and a repeated name: the expected list drops all three and
        // keeps the first-seen order.
        f.write("# comment\n东区\n\n西区\n东区\n");
        f.close();
        // why is passed for a failure reason but not checked, since this read is expected to
        // succeed.
        QString why;
        QCOMPARE(db::readRegionList(f.fileName(), &why), QStringList({QStringLiteral("东区"), QStringLiteral("西区")}));
    }

    void applicationAccountCannotChangeTables_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("drop") << QStringLiteral("DROP TABLE zvk_yhb");
        QTest::newRow("alter") << QStringLiteral("ALTER TABLE zvk_yhb ADD COLUMN x INT");
        QTest::newRow("create") << QStringLiteral("CREATE TABLE x (a INT)");
        QTest::newRow("truncate") << QStringLiteral("TRUNCATE TABLE zvk_xxb");
        QTest::newRow("grant") << QStringLiteral("GRANT ALL ON *.* TO 'tarvix_app'@'localhost'");
    }
    void applicationAccountCannotChangeTables()
    {
        QFETCH(QString, sql);
        // Only refusal is checked, not which error the server gives.
        db::SqlStatus st = app_->exec(sql);
        QVERIFY(!st.ok);
        // After the refused statement the connection still answers and zvk_zbb keeps its rows, so
        // neither the drop nor the truncate took effect.
        QCOMPARE(app_->query(QStringLiteral("select count(*) from zvk_zbb")).readInt("count(*)") > 0, true);
    }

    void scriptSplitting()
    {
        // The script has a leading comment, a statement over several lines and a blank line
        // between statements.
        const QStringList s = db::splitSqlScript(QStringLiteral("-- c\nCREATE TABLE a (\n x INT\n);\n\nINSERT INTO a VALUES (1);\n"));
        QCOMPARE(s.size(), 2);
        // The second statement comes back without its semicolon or newline; the first is not
        // compared.
        QCOMPARE(s.at(1), QStringLiteral("INSERT INTO a VALUES (1)"));
    }
};

QTEST_GUILESS_MAIN(SchemaTest)
#include "schema_test.moc"
