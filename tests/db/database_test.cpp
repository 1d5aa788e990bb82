// The database layer against the real server: GBK texts, bound values, empty
// reads, dates, dropped connections and transactions.
#include "app/Session.h"
#include "db/CollationKey.h"
#include "db/Database.h"
#include "db/GbkText.h"
#include "db/DateText.h"
#include "db/FloatText.h"
#include "support/TestDatabase.h"

#include <QDeadlineTimer>
#include <QLoggingCategory>
#include <QThread>
#include <QtTest>
#include <atomic>
#include <thread>

namespace {
// Runs the database layer against a real server. Text goes out and comes back as GBK, and
// characters that GBK or the server cannot hold are refused before sending. Empty and failed reads
// give fixed values, and FLOAT and DECIMAL columns read back as the server writes them. The
// client's collation key is checked against the server's gbk_chinese_ci. initTestCase makes a
// fresh database with one shared connection, and init resets the tables before each test, so every
// count starts from nothing. Later tests kill connections from a root connection to check
// reconnecting and transactions, and drive two threads into a deadlock to check the retry.
void __attribute__((noinline)) fillStackWithDigits()
{
    // volatile keeps these writes from being dropped, and noinline gives the array a frame of its
    // own. After the function returns, that stack area holds 512 '7' characters, which a later
    // call would see in any buffer it left unset.
    volatile char junk[512];
    for (int i = 0; i < 512; ++i)
        junk[i] = '7';
}
}  // namespace

class DatabaseTest : public QObject {
    Q_OBJECT
    app::ClientConfiguration config_;
    db::ConnectionPtr conn_;

private slots:
    // The fresh database and conn_ last the whole run; tests that need more connections open their
    // own.
    void initTestCase()
    {
        config_ = testdb::freshDatabase();
        conn_ = db::connectDatabase(config_.connectionParams());
        QVERIFY(conn_);
    }
    void init() { testdb::resetTables(config_); }

    void chineseTextRoundTrips()
    {
        const QString name = QStringLiteral("第一中学·科技");
        QVERIFY(conn_->exec(QStringLiteral("insert into zvk_dddw (dwmc, dwdz) values (?, ?)"),
                            {name, QStringLiteral("路 1 号")}).ok);
        db::ResultSet r = conn_->query(QStringLiteral("select dwmc, dwdz from zvk_dddw where dwmc=?"), {name});
        QCOMPARE(r.rowCount(), 1);
        QCOMPARE(r.readText("dwmc"), name);
        QCOMPARE(r.readText("dwdz"), QStringLiteral("路 1 号"));
        // The server really holds GBK bytes: two per Chinese character.
        r = conn_->query(QStringLiteral("select length(dwmc) n from zvk_dddw"));
        // Seven characters, each two bytes in GBK (the middle dot included): 7 × 2 = 14.
        QCOMPARE(r.readInt("n"), 14);
    }

    void quoteSmugglingBytesAreStoredLiterally()
    {
        // "縗" is 0xBF 0x5C in GBK: a client that escaped with the wrong
        // charset would see a backslash there and let the quote through. Bound
        // values carry it as plain data that matches nothing else.
        const QString tricky = QStringLiteral("縗' or 1=1 -- ");
        // This row is what the injected text would match if its quote broke out. The count of 0
        // shows the text was compared as one literal name.
        QVERIFY(conn_->exec(QStringLiteral("insert into zvk_yhb (yhm, mm, yhlx) values ('u1', 'p', '1')")).ok);
        db::ResultSet r = conn_->query(QStringLiteral("select count(*) from zvk_yhb where yhm=?"), {tricky});
        QCOMPARE(r.readInt("count(*)"), 0);
        QVERIFY(conn_->exec(QStringLiteral("insert into zvk_yhb (yhm, mm) values (?, 'x')"), {tricky}).ok);
        r = conn_->query(QStringLiteral("select yhm from zvk_yhb where yhm=?"), {tricky});
        QCOMPARE(r.rowCount(), 1);
        QCOMPARE(r.readText("yhm"), tricky);
        r = conn_->query(QStringLiteral("select hex(yhm) h from zvk_yhb where yhm=?"), {tricky});
        // BF 5C as written, then 27, the quote itself, stored as a byte rather than ending the
        // string.
        QVERIFY(r.readText("h").startsWith(QStringLiteral("BF5C27")));
        // Only the planted row and the tricky name are in the table: the injected text added or
        // removed nothing else.
        QCOMPARE(conn_->query(QStringLiteral("select count(*) from zvk_yhb")).readInt("count(*)"), 2);
    }

    void textOutsideGbkIsRefusedBeforeSending()
    {
        // The emoji has no GBK code, so the whole text must be refused even though the Chinese
        // part alone would pass.
        const QString withEmoji = QStringLiteral("实验小学") + QString::fromUtf8("\xF0\x9F\x98\x80");
        db::SqlStatus st = conn_->exec(QStringLiteral("insert into zvk_dddw (dwmc) values (?)"), {withEmoji});
        QVERIFY(!st.ok);
        QCOMPARE(st.error.kind, db::ErrorKind::NotGbk);
        // offendingText is that one character, whole, and userMessage shows it so the user can see
        // what to remove.
        QCOMPARE(st.error.offendingText, QString::fromUtf8("\xF0\x9F\x98\x80"));
        QVERIFY(st.error.userMessage().contains(QString::fromUtf8("\xF0\x9F\x98\x80")));
        // The euro sign maps to a byte the server refuses: also refused here.
        st = conn_->exec(QStringLiteral("insert into zvk_dddw (dwmc) values (?)"), {QStringLiteral("€")});
        QCOMPARE(st.error.kind, db::ErrorKind::NotGbk);
        // Neither refused insert reached the table.
        QCOMPARE(conn_->query(QStringLiteral("select count(*) from zvk_dddw")).readInt("count(*)"), 0);
    }

    // The codec maps a few characters to bytes outside the server's GBK (a
    // lead byte 0x81-0xFE with a trail byte 0x40-0x7E or 0x80-0xFE, or one
    // byte below 0x80): they are refused before sending, like characters
    // GBK lacks.
    void charactersTheServerRefusesAreNotGbk_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("offending");  // empty: GBK holds the text
        const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
        QTest::newRow("Chinese") << QStringLiteral("中学") << QString();
        QTest::newRow("signs in two bytes") << QStringLiteral("·§") << QString();
        QTest::newRow("private use, lead 0xFE") << QString(QChar(0xE4C5)) << QString();
        QTest::newRow("euro sign: byte 0x80") << QStringLiteral("价€") << QStringLiteral("€");
        QTest::newRow("U+F8F5: byte 0xFF") << (QStringLiteral("名") + QChar(0xF8F5)) << QString(QChar(0xF8F5));
        QTest::newRow("emoji: no GBK code") << (QStringLiteral("a") + emoji) << emoji;
    }
    void charactersTheServerRefusesAreNotGbk()
    {
        QFETCH(QString, text);
        QFETCH(QString, offending);
        // toGbk and firstNonGbkCharacter must agree: there are no bytes exactly when some
        // character is refused, and that character is the one reported.
        QCOMPARE(db::toGbk(text).has_value(), offending.isEmpty());
        QCOMPARE(db::firstNonGbkCharacter(text), offending);
        // zvk_xxb starts empty, so a count of 0 shows a refused text sent nothing, and a passed
        // text is the only row read back.
        const db::SqlStatus st = conn_->exec(QStringLiteral("insert into zvk_xxb (xh, bt) values (1, ?)"), {text});
        if (!offending.isEmpty()) {
            QCOMPARE(st.error.kind, db::ErrorKind::NotGbk);
            QCOMPARE(st.error.offendingText, offending);
            QCOMPARE(conn_->query(QStringLiteral("select count(*) from zvk_xxb")).readInt("count(*)"), 0);
            return;
        }
        QVERIFY2(st.ok, qPrintable(st.error.message));
        QCOMPARE(conn_->query(QStringLiteral("select bt from zvk_xxb")).readText("bt"), text);
    }

    // Every character of the Basic Multilingual Plane that the client lets
    // through, in one text: the server stores it whole, byte for byte.
    void everyCharacterLetThroughIsStored()
    {
        QString all;
        // Walks every code unit above ASCII, skipping the surrogate range, which holds no
        // character on its own. Each character the client would send is appended.
        for (char32_t u = 0x80; u < 0x10000; ++u) {
            if (u >= 0xD800 && u <= 0xDFFF)
                continue;
            const QString one{QChar(char16_t(u))};
            if (db::toGbk(one))
                all += one;
        }
        // A floor, not an exact count: it fails only if most of GBK's two-byte characters were
        // refused.
        QVERIFY2(all.size() > 21000, qPrintable(QString::number(all.size())));
        const std::optional<QByteArray> bytes = db::toGbk(all);
        QVERIFY(bytes);
        const db::SqlStatus st = conn_->exec(QStringLiteral("insert into zvk_xxb (xh, nr) values (1, ?)"), {all});
        QVERIFY2(st.ok, qPrintable(st.error.message));
        // The server's hex() is upper-case, so the client's bytes are turned to upper-case hex
        // before comparing. Equal text shows no byte changed on the way.
        QCOMPARE(conn_->query(QStringLiteral("select hex(nr) as h from zvk_xxb")).readText("h").toLatin1(),
                 bytes->toHex().toUpper());
    }

    void emptyReadsGiveEmptyValues()
    {
        // An aggregate over an empty table still gives one row, whose value is NULL, and readInt
        // turns that NULL into 0.
        db::ResultSet r = conn_->query(QStringLiteral("select max(xh) aa from zvk_xxb "));
        QVERIFY(r.isValid());
        QCOMPARE(r.rowCount(), 1);
        QVERIFY(r.isNull("aa"));
        QCOMPARE(r.readInt("aa"), 0);

        r = conn_->query(QStringLiteral("select count(*),sum(csrs),sum(user6) from zvk_bmxxb where mxlb=?"),
                         {QStringLiteral("A1")});
        QCOMPARE(r.readInt("count(*)"), 0);
        QCOMPARE(r.readInt("sum(csrs)"), 0);
        QCOMPARE(r.readInt("sum(user6)"), 0);
        // A column the result lacks reads as empty text rather than failing.
        QCOMPARE(r.readText("no such column"), QString());

        // With zero rows the result stays valid, and every reader gives its empty value: empty
        // text, 0, 0.0 or an invalid date.
        r = conn_->query(QStringLiteral("select yhm, dlrq, sqrq from zvk_yhb where yhm=?"), {QStringLiteral("nobody")});
        QVERIFY(r.isValid());
        QCOMPARE(r.rowCount(), 0);
        QCOMPARE(r.readText("yhm"), QString());
        QCOMPARE(r.readInt("yhm"), 0);
        QCOMPARE(r.readReal("yhm"), 0.0);
        QVERIFY(!r.readDateTime("dlrq").isValid());

        // A failed query reads the same way.
        r = conn_->query(QStringLiteral("select nonsense from no_such_table"));
        QVERIFY(!r.isValid());
        QCOMPARE(r.rowCount(), 0);
        QCOMPARE(r.readText("nonsense"), QString());
        // Only isValid and error tell a failed read from an empty one.
        QCOMPARE(r.error().kind, db::ErrorKind::Statement);
    }

    void valuesReadBackAsTheServerShowsThem()
    {
        const QDateTime moment(QDate(2026, 3, 7), QTime(8, 5, 9));
        // The decimal amounts are bound as text, so no binary rounding happens before the server.
        // 0.10 plus 0.20 then reads back as 0.30.
        QVERIFY(conn_->exec(QStringLiteral("insert into zvk_hyjf (hyh, jfnd, jfbz, jfje) values (?, ?, ?, ?)"),
                            {QStringLiteral("110101201001011234"), 2026, QStringLiteral("120.50"),
                             QStringLiteral("0.10")}).ok);
        QVERIFY(conn_->exec(QStringLiteral("update zvk_hyjf set jfje = jfje + ? where hyh=?"),
                            {QStringLiteral("0.20"), QStringLiteral("110101201001011234")}).ok);
        db::ResultSet r = conn_->query(QStringLiteral("select jfbz, jfje, jfnd from zvk_hyjf"));
        QCOMPARE(r.readText("jfbz"), QStringLiteral("120.50"));
        QCOMPARE(r.readText("jfje"), QStringLiteral("0.30"));  // exact, not 0.30000001
        QCOMPARE(r.readInt("jfnd"), 2026);

        // The moment goes in once as a QDateTime and once as the text from formatSqlDateTime, and
        // both read back as the same server text.
        QVERIFY(conn_->exec(QStringLiteral("insert into zvk_yhb (yhm, sqrq, dlrq) values ('d', ?, ?)"),
                            {moment, db::formatSqlDateTime(moment, db::SqlDateTimeForm::DateAndTime)}).ok);
        r = conn_->query(QStringLiteral("select sqrq, dlrq from zvk_yhb where yhm='d'"));
        QCOMPARE(r.readText("sqrq"), QStringLiteral("2026-03-07 08:05:09"));
        QCOMPARE(r.readText("dlrq"), QStringLiteral("2026-03-07 08:05:09"));
        // Read back as the date and time written, whatever this machine's zone.
        QCOMPARE(r.readDateTime("dlrq"), db::wallClock(moment.date(), moment.time()));

        // Bound as doubles into FLOAT columns: 12.3 reads back as the server's short text, not as
        // the float's longer expansion.
        QVERIFY(conn_->exec(QStringLiteral("insert into zvk_cjb (yhm, sfzh, lbdm, mxxm, cj1, cj2) values "
                                           "('u', '1', 'A', '01', ?, ?)"),
                            {12.3, 0.5}).ok);
        r = conn_->query(QStringLiteral("select cj1, cj2, cj3 from zvk_cjb"));
        QCOMPARE(r.readText("cj1"), QStringLiteral("12.3"));
        QCOMPARE(r.readReal("cj2"), 0.5);
        // cj3 was never set, so it is NULL.
        QVERIFY(r.isNull("cj3"));
    }

    // A score computed or stored in a FLOAT column reads as the server itself
    // writes that column: six significant digits.
    void floatTextIsTheServersText_data()
    {
        QTest::addColumn<QVariant>("first");
        QTest::addColumn<QVariant>("second");
        QTest::addColumn<QString>("text");
        QTest::newRow("composite 40.42+39.01") << QVariant(40.42) << QVariant(39.01) << "79.43";
        QTest::newRow("team total 96.53+96.23") << QVariant(96.53) << QVariant(96.23) << "192.76";
        QTest::newRow("0.1+0.2") << QVariant(0.1) << QVariant(0.2) << "0.3";
        QTest::newRow("1234.5") << QVariant(1234.5) << QVariant(0) << "1234.5";
        QTest::newRow("100") << QVariant(100) << QVariant(0) << "100";
        QTest::newRow("0") << QVariant(0) << QVariant(0) << "0";
        QTest::newRow("typed 75.23") << QVariant(75.23) << QVariant(0) << "75.23";
        QTest::newRow("typed 12.5") << QVariant(12.5) << QVariant(0) << "12.5";
        QTest::newRow("timed 3723.45") << QVariant(3723.45) << QVariant(0) << "3723.45";
        QTest::newRow("9.5") << QVariant(9.5) << QVariant(0) << "9.5";
        QTest::newRow("negative") << QVariant(-3.25) << QVariant(0) << "-3.25";
        QTest::newRow("seven digits") << QVariant(1.2345678) << QVariant(0) << "1.23457";
        QTest::newRow("100000") << QVariant(100000) << QVariant(0) << "100000";
        // 16777217 does not fit a float's 24-bit significand, so it is stored as 16777216. Six
        // significant digits give 1.67772e7, which the server writes out as 16777200.
        QTest::newRow("16777217 stored") << QVariant(16777217) << QVariant(0) << "16777200";
        // 123456789 becomes 123457000 at six digits and is still written without an exponent,
        // unlike 1e15 below.
        QTest::newRow("large whole") << QVariant(123456789) << QVariant(0) << "123457000";
        QTest::newRow("small") << QVariant(0.00001) << QVariant(0) << "0.00001";
        QTest::newRow("beyond any score") << QVariant(1e15) << QVariant(0) << "1e15";
        QTest::newRow("tiny") << QVariant(1.23456e-16) << QVariant(0) << "1.23456e-16";
    }
    void floatTextIsTheServersText()
    {
        QFETCH(QVariant, first);
        QFETCH(QVariant, second);
        QFETCH(QString, text);
        QVERIFY(conn_->exec(QStringLiteral("insert into zvk_cjb (yhm, sfzh, lbdm, mxxm, cj1, cj2) values "
                                           "('u', '1', 'A', '01', ?, ?)"),
                            {first, second}).ok);
        QVERIFY(conn_->exec(QStringLiteral("update zvk_cjb set cj11=cj1+cj2")).ok);
        // cj11+0e0 reads the stored float as a double, which converts back to the same float.
        // concat() gives the text the server itself writes for the FLOAT column.
        db::ResultSet r = conn_->query(QStringLiteral("select cj11+0e0 as exact, concat(cj11) as shown from zvk_cjb"));
        QCOMPARE(r.readText("shown"), text);
        // floatText of that same float must equal the server's text character for character.
        QCOMPARE(db::floatText(static_cast<float>(r.readReal("exact"))), text);
    }

    // The text of a value does not hang on what the stack held before the
    // call (the exponent is read only from the digits written for it).
    void floatTextAfterDigitsOnTheStack()
    {
        // Each value is formatted after the stack is filled with '7' bytes, twice. Text that read
        // leftover stack bytes would then differ between the calls or carry a wrong exponent.
        for (float value : {1.2345678f, 79.43f, 0.00001f}) {
            fillStackWithDigits();
            const QString text = db::floatText(value);
            fillStackWithDigits();
            QCOMPARE(db::floatText(value), text);
            // The text must also parse to the same float as a six-digit 'g' rendering, so an
            // answer that is stable but wrong still fails.
            QCOMPARE(text.toFloat(), QString::number(static_cast<double>(value), 'g', 6).toFloat());
        }
    }

    void floatTextOfNothing()
    {
        // An empty optional, NaN and infinity all give empty text, while a present value formats
        // as usual.
        QCOMPARE(db::floatText(std::optional<float>()), QString());
        QCOMPARE(db::floatText(std::optional<float>(2.5f)), QStringLiteral("2.5"));
        QCOMPARE(db::floatText(std::numeric_limits<float>::quiet_NaN()), QString());
        QCOMPARE(db::floatText(std::numeric_limits<float>::infinity()), QString());
    }

    void strictModeRefusesBadNumbers()
    {
        // The server refuses the non-number outright instead of storing a converted value, and the
        // count shows no row was written.
        db::SqlStatus st = conn_->exec(QStringLiteral("insert into zvk_mxlb (lbdm, zdxzxm) values ('A', ?)"),
                                       {QStringLiteral("abc")});
        QVERIFY(!st.ok);
        QCOMPARE(conn_->query(QStringLiteral("select count(*) from zvk_mxlb")).readInt("count(*)"), 0);
    }

    void updateCountsMatchedRows()
    {
        QVERIFY(conn_->exec(QStringLiteral("insert into zvk_yhb (yhm, sfsh) values ('a', 'Y')")).ok);
        db::SqlStatus st = conn_->exec(QStringLiteral("update zvk_yhb set sfsh='Y' where yhm=?"), {QStringLiteral("a")});
        QVERIFY(st.ok);
        QCOMPARE(st.rows, 1);  // matched although unchanged
        // A key that matches nothing gives 0 rows, and the statement still counts as a success.
        st = conn_->exec(QStringLiteral("update zvk_yhb set sfsh='Y' where yhm=?"), {QStringLiteral("zz")});
        QVERIFY(st.ok);
        QCOMPARE(st.rows, 0);
    }

    void rowsAreWalkedBySeekAndNext()
    {
        for (int i = 1; i <= 3; ++i)
            QVERIFY(conn_->exec(QStringLiteral("insert into zvk_xxb (xh, bt) values (?, ?)"),
                                {i, QStringLiteral("通知%1").arg(i)}).ok);
        db::ResultSet r = conn_->query(QStringLiteral("select xh, bt from zvk_xxb order by xh desc"));
        QCOMPARE(r.rowCount(), 3);
        QStringList seen;
        // The walk starts on the first row, and atEnd turns true after the last one.
        for (; !r.atEnd(); r.nextRow())
            seen << r.readText("bt");
        QCOMPARE(seen, QStringList({QStringLiteral("通知3"), QStringLiteral("通知2"), QStringLiteral("通知1")}));
        // Rows are indexed from 0, so row 1 of the descending order is xh 2.
        r.seekRow(1);
        QCOMPARE(r.readInt("xh"), 2);
        // Seeking past the three rows makes every read return an empty value instead of failing.
        r.seekRow(7);
        QCOMPARE(r.readText("bt"), QString());
    }

    void likePatternTreatsWildcardsAsText()
    {
        for (const char* name : {"100%中学", "1000中学", "a_b", "axb", "c\\d"})
            QVERIFY(conn_->exec(QStringLiteral("insert into zvk_yhb (yhm) values (?)"), {QString::fromUtf8(name)}).ok);
        // likeContaining escapes the typed text and wraps it for a contains match, so each
        // wildcard matches only itself.
        auto count = [&](const QString& typed) {
            return conn_->query(QStringLiteral("select count(*) n from zvk_yhb where yhm like ?"),
                                {db::likeContaining(typed)}).readInt("n");
        };
        // '%' matches only 100%中学, not 1000中学.
        QCOMPARE(count(QStringLiteral("%")), 1);
        // '_' matches only a_b, not axb.
        QCOMPARE(count(QStringLiteral("_")), 1);
        // A lone backslash matches only the name holding one.
        QCOMPARE(count(QStringLiteral("\\")), 1);
        // 中学 is found inside both school names.
        QCOMPARE(count(QStringLiteral("中学")), 2);
    }

    // Two texts have one collation key exactly when a gbk_chinese_ci column
    // (here zvk_yhb.yhm) takes them as equal.
    void collationKeyMatchesTheServer_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("equal");
        QTest::newRow("letter case") << "N001" << "n001" << true;
        QTest::newRow("trailing blanks") << "N001" << "n001  " << true;
        QTest::newRow("stored with a trailing blank") << "z001 " << "Z001" << true;
        QTest::newRow("tilde weighs as Y") << "N00Y" << "n00~" << true;
        QTest::newRow("leading blank") << "N001" << " N001" << false;
        QTest::newRow("inner blank") << "N001" << "N 001" << false;
        QTest::newRow("trailing tab") << "N001" << "N001\t" << false;
        QTest::newRow("trailing ideographic blank") << "N001" << QStringLiteral("N001\u3000") << false;
        QTest::newRow("full-width letter") << "N001" << QStringLiteral("\uFF2E001") << false;
        QTest::newRow("full-width letters of two cases") << QStringLiteral("\uFF2E001") << QStringLiteral("\uFF4E001") << false;
        QTest::newRow("full-width digit") << "N001" << QStringLiteral("N00\uFF11") << false;
        QTest::newRow("Greek letters of two cases") << QStringLiteral("\u0391") << QStringLiteral("\u03B1") << false;
        QTest::newRow("accented letter") << "e1" << QStringLiteral("\u00E91") << false;
        QTest::newRow("Roman numerals of two cases") << QStringLiteral("\u2160") << QStringLiteral("\u2170") << false;
        QTest::newRow("X and x of an ID number") << "32010220160101123X" << "32010220160101123x" << true;
    }
    void collationKeyMatchesTheServer()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(bool, equal);
        // Each row checks both sides: first whether the client's keys are equal, then how many
        // rows an = match on yhm finds.
        QCOMPARE(db::collationKey(stored) == db::collationKey(typed), equal);
        QVERIFY(conn_->exec(QStringLiteral("insert into zvk_yhb (yhm) values (?)"), {stored}).ok);
        QCOMPARE(conn_->query(QStringLiteral("select count(*) n from zvk_yhb where yhm=?"), {typed}).readInt("n"),
                 equal ? 1 : 0);
    }

    // Over every character GBK holds: two characters weigh alike in the
    // server's collation exactly when their collation keys are equal.
    void collationKeyFoldsEveryCharacterAsTheServer()
    {
        // Takes every single-byte code from 33 to 126, and every two-byte code from 33088 to 65278
        // (0x8140 to 0xFEFE) whose trail byte lies in 64–254 and is not 127, that is 0x40–0xFE
        // without 0x7F. Each code comes back with its weight in gbk_chinese_ci.
        db::ResultSet r = conn_->query(QStringLiteral(
            "select hex(seq) as code, hex(weight_string(convert(unhex(hex(seq)) using gbk) collate gbk_chinese_ci)) as w "
            "from seq_33_to_126 union all "
            "select hex(seq), hex(weight_string(convert(unhex(hex(seq)) using gbk) collate gbk_chinese_ci)) "
            "from seq_33088_to_65278 where seq % 256 between 64 and 254 and seq % 256 <> 127"));
        QVERIFY2(r.isValid(), qPrintable(r.error().message));
        QHash<QString, QString> keyOfWeight, weightOfKey;
        int characters = 0;
        for (r.seekRow(0); !r.atEnd(); r.nextRow()) {
            const QByteArray bytes = QByteArray::fromHex(r.readText("code").toLatin1());
            const QString ch = db::fromGbk(bytes);
            const QString weight = r.readText("w");
            // Codes GBK leaves unassigned: the server reads them as '?'.
            if (db::toGbk(ch) != bytes || weight == QStringLiteral("3F"))
                continue;
            ++characters;
            const QString key = db::collationKey(ch);
            // value(weight, key) returns key when the weight is new, so the check fails only when
            // a second character of that weight has a different key. weightOfKey checks the other
            // direction, so keys and weights must pair one to one.
            QVERIFY2(keyOfWeight.value(weight, key) == key, qPrintable(ch + " weighs as " + keyOfWeight.value(weight)));
            QVERIFY2(weightOfKey.value(key, weight) == weight, qPrintable(ch + " has the key of another weight"));
            keyOfWeight.insert(weight, key);
            weightOfKey.insert(key, weight);
        }
        // A floor showing the loop covered most of GBK rather than stopping early.
        QVERIFY2(characters > 21000, qPrintable(QString::number(characters)));
    }

    void transactionRollsBackUnlessCommitted()
    {
        {
            db::Transaction tx(conn_.get());
            QVERIFY(tx.isActive());
            QVERIFY(conn_->exec(QStringLiteral("insert into zvk_qyb (qymc) values ('东区')")).ok);
        }
        // The first Transaction left scope without commit, and its insert is gone.
        QCOMPARE(conn_->query(QStringLiteral("select count(*) from zvk_qyb")).readInt("count(*)"), 0);
        {
            db::Transaction tx(conn_.get());
            QVERIFY(conn_->exec(QStringLiteral("insert into zvk_qyb (qymc) values ('西区')")).ok);
            QVERIFY(tx.commit());
        }
        QCOMPARE(conn_->query(QStringLiteral("select count(*) from zvk_qyb")).readInt("count(*)"), 1);
    }

    // Two clients lock two rows in opposite order: the server breaks the
    // deadlock by rolling one back, and the transaction helper runs that
    // one's work again, so both changes are stored. Nothing the victim ran
    // after the rollback leaks out as a statement of its own.
    void deadlockVictimIsRunAgain()
    {
        // Both rows exist beforehand, so each update takes a row lock rather than inserting.
        QVERIFY(conn_->exec(QStringLiteral("insert into zvk_xxb (xh, bt) values (1, ''), (2, '')")).ok);
        // holdsFirst is atomic because the other thread polls it. The other fields are touched
        // only by their own thread until join.
        struct Side {
            db::ConnectionPtr connection;
            int first = 0, second = 0;
            QString mark;
            std::atomic<bool> holdsFirst{false};
            bool firstAttempt = true;
            bool leaked = false;
            db::TransactionResult result;
        };
        Side a, b;
        a.connection = db::connectDatabase(config_.connectionParams());
        b.connection = db::connectDatabase(config_.connectionParams());
        QVERIFY(a.connection && b.connection);
        // A takes row 1 and then row 2, B takes row 2 and then row 1; the opposite order is what
        // makes the deadlock.
        a.first = 1, a.second = 2, a.mark = QStringLiteral("A");
        b.first = 2, b.second = 1, b.mark = QStringLiteral("B");

        auto run = [](Side& me, Side& other) {
            db::Connection* c = me.connection.get();
            me.result = db::runInTransaction(c, [&] {
                const QString append = QStringLiteral("update zvk_xxb set bt=concat(bt, ?) where xh=?");
                if (!c->exec(append, {me.mark, me.first}).ok)
                    return false;
                // Only the first attempt waits, up to 20 seconds, for the other side to hold its
                // first row, so both hold one lock before either asks for its second. A rerun goes
                // straight through.
                if (me.firstAttempt) {
                    me.firstAttempt = false;
                    me.holdsFirst = true;
                    QDeadlineTimer deadline(20000);
                    while (!other.holdsFirst && !deadline.hasExpired())
                        QThread::msleep(5);
                }
                // The second update is where one side meets the other's lock, and the side the
                // server rolls back sees this update fail.
                if (!c->exec(append, {me.mark, me.second}).ok) {
                    // After that failure the victim tries one more statement on the same
                    // connection, and leaked records whether it ran.
                    me.leaked = c->exec(QStringLiteral("insert into zvk_qyb (qymc) values ('漏')")).ok;
                    return false;
                }
                return true;
            });
        };
        std::thread left([&] { run(a, b); });
        std::thread right([&] { run(b, a); });
        left.join();
        right.join();

        QVERIFY2(a.result.committed, qPrintable(a.result.error.message));
        QVERIFY2(b.result.committed, qPrintable(b.result.error.message));
        // There is one victim: two first attempts plus one rerun make 3.
        QCOMPARE(a.result.attempts + b.result.attempts, 3);
        QVERIFY(!a.leaked && !b.leaked);
        // The victim's insert of 漏 is nowhere in the table.
        QCOMPARE(conn_->query(QStringLiteral("select count(*) from zvk_qyb")).readInt("count(*)"), 0);
        db::ResultSet rows = conn_->query(QStringLiteral("select bt from zvk_xxb order by xh"));
        QCOMPARE(rows.rowCount(), 2);
        for (rows.seekRow(0); !rows.atEnd(); rows.nextRow()) {
            const QString bt = rows.readText("bt");
            // Each row got exactly one mark from each side, A and B, in either order, so the rerun
            // appended nothing twice.
            QCOMPARE(bt.size(), 2);
            QVERIFY(bt.contains(QLatin1Char('A')) && bt.contains(QLatin1Char('B')));
        }
    }

    void otherFailuresAreNotRetried()
    {
        QVERIFY(conn_->exec(QStringLiteral("insert into zvk_qyb (qymc) values ('一')")).ok);
        int runs = 0;
        const db::TransactionResult r = db::runInTransaction(conn_.get(), [&] {
            ++runs;
            // Inserting the same qymc again fails with 1062, the duplicate-key error. That is not
            // a deadlock, so the work runs once and no transaction is left open.
            return conn_->exec(QStringLiteral("insert into zvk_qyb (qymc) values ('一')")).ok;
        });
        QVERIFY(!r.committed);
        QCOMPARE(runs, 1);
        QCOMPARE(r.error.code, 1062u);
        QVERIFY(!conn_->inTransaction());
    }

    // The debug line of a failed statement never carries a password, which
    // an account statement holds in its text (and the server may quote).
    void failedStatementsAreLoggedWithoutPasswords_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("shown");
        QTest::newRow("create user") << QStringLiteral("CREATE USER 'x_log'@'%' IDENTIFIED BY 'Geheim9pw'")
                                     << QStringLiteral("CREATE USER 'x_log'@'%' …");
        QTest::newRow("alter user") << QStringLiteral("alter user 'x_log'@'%' identified by 'Geheim9pw'")
                                    << QStringLiteral("alter user 'x_log'@'%' …");
        QTest::newRow("set password") << QStringLiteral("SET PASSWORD FOR 'x_log'@'%' = PASSWORD('Geheim9pw')")
                                      << QStringLiteral("SET …");
        QTest::newRow("broken, quoted by the reason")
            << QStringLiteral("CREATE USER 'x_log'@'%' IDENTIFIED BY 'Geheim9pw' junk")
            << QStringLiteral("CREATE USER 'x_log'@'%' …");
        QTest::newRow("other statements in full") << QStringLiteral("select nosuchcolumn from zvk_qyb")
                                                  << QStringLiteral("select nosuchcolumn from zvk_qyb");
    }
    void failedStatementsAreLoggedWithoutPasswords()
    {
        QFETCH(QString, sql);
        QFETCH(QString, shown);
        // static because only a lambda without captures converts to a QtMessageHandler pointer; it
        // is cleared so each data row starts empty.
        static QStringList lines;
        lines.clear();
        // Debug lines of the category are switched on only around this one statement and off again
        // afterwards.
        QLoggingCategory::setFilterRules(QStringLiteral("tarvix.db.debug=true"));
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext& context, const QString& text) {
                if (QByteArray(context.category) == "tarvix.db")
                    lines << text;
            });
        const db::SqlStatus st = conn_->exec(sql);
        // The previous handler is put back before any check, so a failing check still logs
        // normally.
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QStringLiteral("tarvix.db.debug=false"));
        QVERIFY(!st.ok);
        const QString all = lines.join(QLatin1Char('\n'));
        // The line must be there, must show the statement up to the cut, and must not hold the
        // password anywhere, even where the server's reason quotes the statement.
        QVERIFY2(all.contains(QStringLiteral("statement failed:")), qPrintable(all));
        QVERIFY2(all.contains(shown), qPrintable(all));
        QVERIFY2(!all.contains(QStringLiteral("Geheim9pw")), qPrintable(all));
    }

    void droppedConnectionIsReopenedForTheNextRead()
    {
        db::ConnectionPtr victim = db::connectDatabase(config_.connectionParams());
        QVERIFY(victim);
        // The server-side id of this connection, used to kill it from the root connection.
        const unsigned long id = victim->threadId();
        db::ConnectionPtr root = testdb::rootConnection();
        QVERIFY(root->exec(QStringLiteral("KILL CONNECTION %1").arg(id)).ok);

        // The first read after the kill reconnects and runs, and a new id shows it is a new
        // connection.
        db::ResultSet r = victim->query(QStringLiteral("select count(*) from zvk_zbb"));
        QVERIFY(r.isValid());
        QVERIFY(r.readInt("count(*)") > 0);
        QVERIFY(victim->threadId() != id);
        // Texts still travel as GBK on the new connection.
        QVERIFY(victim->exec(QStringLiteral("insert into zvk_qyb (qymc) values (?)"), {QStringLiteral("北区")}).ok);
        QCOMPARE(victim->query(QStringLiteral("select qymc from zvk_qyb")).readText("qymc"), QStringLiteral("北区"));

        // A write on a connection the server dropped before it was sent goes
        // once over a new connection.
        const unsigned long id2 = victim->threadId();
        QVERIFY(root->exec(QStringLiteral("KILL CONNECTION %1").arg(id2)).ok);
        const db::SqlStatus st = victim->exec(QStringLiteral("insert into zvk_qyb (qymc) values ('南区')"));
        QVERIFY2(st.ok, qPrintable(st.error.message));
        QVERIFY(victim->threadId() != id2);
        // Exactly one row, so the write was not sent twice.
        QCOMPARE(victim->query(QStringLiteral("select count(*) from zvk_qyb where qymc='南区'")).readInt("count(*)"), 1);
    }

    void connectionLostInsideTransactionFailsTheRest()
    {
        db::ConnectionPtr c = db::connectDatabase(config_.connectionParams());
        db::ConnectionPtr root = testdb::rootConnection();
        // While a transaction is open, a lost connection is not reopened: the remaining statements
        // fail, and so does commit.
        db::Transaction tx(c.get());
        QVERIFY(c->exec(QStringLiteral("insert into zvk_qyb (qymc) values ('一')")).ok);
        QVERIFY(root->exec(QStringLiteral("KILL CONNECTION %1").arg(c->threadId())).ok);
        QVERIFY(!c->exec(QStringLiteral("insert into zvk_qyb (qymc) values ('二')")).ok);
        QVERIFY(!c->exec(QStringLiteral("insert into zvk_qyb (qymc) values ('三')")).ok);
        QVERIFY(!tx.commit());
        // Counted over root and qualified by the database name. The first insert belonged to the
        // killed connection's transaction, so the table holds 0 rows.
        QCOMPARE(root->query(QStringLiteral("select count(*) from `%1`.zvk_qyb").arg(config_.databaseName))
                     .readInt("count(*)"), 0);
    }

    void unreachableServerGivesNoConnection()
    {
        app::ClientConfiguration bad = config_;
        bad.databasePort = 1;  // nothing listens there
        db::DbError err;
        // err is filled when no connection is made, and its kind says so.
        db::ConnectionPtr none = db::connectDatabase(bad.connectionParams(), &err);
        QVERIFY(!none);
        QCOMPARE(err.kind, db::ErrorKind::NotConnected);
        // runSql and runQuery take the null connection and report failure instead of running
        // anything.
        QVERIFY(!db::runSql(none.get(), QStringLiteral("set names 'GBK' ")).ok);
        QVERIFY(!db::runQuery(none.get(), QStringLiteral("select now()")).isValid());
    }

    void serverClockAndKeepAlive()
    {
        // Session state is reset first and last, so this test neither sees nor leaves another
        // login.
        app::resetSessionState();
        testdb::openLoginConnection(config_);
        QVERIFY(app::loginState().serverNow.isValid());
        // Within a day either way, so a server clock in another zone still passes while a wildly
        // wrong value fails.
        QVERIFY(qAbs(app::loginState().serverNow.secsTo(QDateTime::currentDateTime())) < 24 * 3600);
        QVERIFY(db::runSql(app::loginConnection(), QStringLiteral("set names 'GBK' ")).ok);
        app::resetSessionState();
    }
};

QTEST_GUILESS_MAIN(DatabaseTest)
#include "database_test.moc"
