// Shared codes, date texts, GBK lengths, password hashes and the settings file.
#include "app/ClientConfiguration.h"
#include "db/Codes.h"
#include "db/DateText.h"
#include "db/GbkText.h"
#include "db/PasswordHash.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using app::ClientConfiguration;

class FoundationTest : public QObject {
    Q_OBJECT
private slots:
    void groupNames_data()
    {
        // Codes 1, 8, 32 and 256 have names; 3 has two bits set and 0 has none, so groupName gives
        // empty text and groupNameOrNumber falls back to the number as text.
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::newRow("primary") << 1 << QStringLiteral("小学") << QStringLiteral("小学");
        QTest::newRow("middle") << 8 << QStringLiteral("中学") << QStringLiteral("中学");
        QTest::newRow("youth") << 32 << QStringLiteral("青少年") << QStringLiteral("青少年");
        QTest::newRow("young adult") << 256 << QStringLiteral("青年") << QStringLiteral("青年");
        QTest::newRow("not a bit") << 3 << QString() << QStringLiteral("3");
        QTest::newRow("zero") << 0 << QString() << QStringLiteral("0");
    }
    void groupNames()
    {
        QFETCH(int, code);
        QFETCH(QString, name);
        QFETCH(QString, shown);
        QCOMPARE(db::groupName(code), name);
        QCOMPARE(db::groupNameOrNumber(code), shown);
        // The reverse lookup from name to code is checked only for rows that have a name.
        if (!name.isEmpty())
            QCOMPARE(db::groupCodeFromName(name), code);
    }

    void groupSets()
    {
        // groupSetOffers(set, group): 7 is 1+2+4, so it offers 2 but not 8; 448 is 64+128+256 and
        // offers 128; 33 and 0 offer nothing.
        QVERIFY(db::groupSetOffers(7, 2));
        QVERIFY(!db::groupSetOffers(7, 8));
        QVERIFY(db::groupSetOffers(448, 128));
        QVERIFY(!db::groupSetOffers(33, 1));  // not a handled set
        QVERIFY(!db::groupSetOffers(0, 1));
        QCOMPARE(db::roleText(db::UserRole::Judge), QStringLiteral("裁判用户"));
        // An unknown role code gives empty text.
        QCOMPARE(db::roleText(QStringLiteral("9")), QString());
    }

    void dateTexts()
    {
        // Dates show as year年month月day日 without leading zeros; year 100, which parseSqlDateTime
        // maps to emptyDate(), and an invalid date both give empty text.
        QCOMPARE(db::dateText(QDate(2026, 1, 5)), QStringLiteral("2026年1月5日"));
        QCOMPARE(db::dateText(QDate(100, 1, 1)), QString());
        QCOMPARE(db::dateText(QDate()), QString());
        QCOMPARE(db::parseDateText(QStringLiteral("2026年12月14日")), QDate(2026, 12, 14));
        const QDateTime t(QDate(2026, 2, 3), QTime(4, 5, 6));
        // The SQL form pads every field to two digits, with or without the time.
        QCOMPARE(db::formatSqlDateTime(t, db::SqlDateTimeForm::DateAndTime), QStringLiteral("2026-02-03 04:05:06"));
        QCOMPARE(db::formatSqlDateTime(t, db::SqlDateTimeForm::DateOnly), QStringLiteral("2026-02-03"));
        QCOMPARE(db::parseSqlDateTime(QStringLiteral("2026-02-03 04:05:06")), db::wallClock(t.date(), t.time()));
        QCOMPARE(db::parseSqlDateTime(QStringLiteral("0100-01-01 00:00:00")).date(), db::emptyDate());
        QVERIFY(!db::parseSqlDateTime(QString()).isValid());
    }

    void gbkLengths()
    {
        // ASCII counts one byte and each Chinese character two, so 中学a is 2+2+1 = 5.
        QCOMPARE(db::gbkByteLength(QStringLiteral("ab1")), 3);
        QCOMPARE(db::gbkByteLength(QStringLiteral("中学a")), 5);
        QCOMPARE(db::truncateToGbkBytes(QStringLiteral("中学abc"), 5), QStringLiteral("中学a"));
        // Truncation never splits a character: in a中学 with a limit of 2, 中 would need bytes 2 and
        // 3, so only a is kept.
        QCOMPARE(db::truncateToGbkBytes(QStringLiteral("a中学"), 2), QStringLiteral("a"));
        QCOMPARE(db::toGbk(QStringLiteral("中")).value(), QByteArray("\xd6\xd0"));
        QCOMPARE(db::fromGbk(QByteArray("\xd6\xd0")), QStringLiteral("中"));
        // toGbk returns an empty optional for text GBK cannot encode.
        QVERIFY(!db::toGbk(QString::fromUtf8("\xF0\x9F\x98\x80")));
        // Returns the first character GBK cannot encode, or empty text when every character can be
        // encoded.
        QCOMPARE(db::firstNonGbkCharacter(QStringLiteral("好€")), QStringLiteral("€"));
        QCOMPARE(db::firstNonGbkCharacter(QStringLiteral("好")), QString());
    }

    void passwordHashes()
    {
        const QString hash = db::passwords::hashPassword(QStringLiteral("秘密pw"));
        // Interactive limits: 64 MiB, two passes, one lane (bench/ times it).
        QVERIFY2(hash.startsWith(QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$")), qPrintable(hash));
        // The whole encoded hash stays within 255 characters.
        QVERIFY(hash.size() <= 255);
        QVERIFY(hash != db::passwords::hashPassword(QStringLiteral("秘密pw")));  // salted
        QCOMPARE(db::passwords::verifyPassword(hash, QStringLiteral("秘密pw")), db::passwords::Check::Match);
        QCOMPARE(db::passwords::verifyPassword(hash, QStringLiteral("秘密PW")), db::passwords::Check::Mismatch);
        // A clear password of an older database matches only exactly.
        QCOMPARE(db::passwords::verifyPassword(QStringLiteral("abc"), QStringLiteral("abc")),
                 db::passwords::Check::LegacyMatch);
        // A clear stored password is compared case-sensitively, so ABC does not match abc.
        QCOMPARE(db::passwords::verifyPassword(QStringLiteral("abc"), QStringLiteral("ABC")),
                 db::passwords::Check::Mismatch);
        // An empty stored value with empty input is a Mismatch, not a LegacyMatch.
        QCOMPARE(db::passwords::verifyPassword(QString(), QString()), db::passwords::Check::Mismatch);
    }

    void settingsFileIsPrivate()
    {
        QTemporaryDir dir;
        // The sub folder does not exist yet, so a successful save also shows that the folder is
        // created.
        const QString path = dir.path() + QStringLiteral("/sub/tarvix.ini");
        ClientConfiguration c;
        c.databaseServer = QStringLiteral("db.example.org");
        c.databasePort = 3307;
        c.databaseAccount = QStringLiteral("app");
        c.databasePassword = QStringLiteral("s3cret");
        c.databaseName = QStringLiteral("tarvix");
        c.associationWebAddress = QStringLiteral("https://association.example.org/");
        c.pictureFtpPassword = QStringLiteral("ftp-secret");
        QVERIFY(app::saveClientConfiguration(c, path));
        // Neither group nor others may read the saved file, since it holds the database and FTP
        // passwords.
        QCOMPARE(QFileInfo(path).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                 QFileDevice::Permissions());
        const ClientConfiguration back = app::loadClientConfiguration(path);
        QCOMPARE(back.databaseServer, c.databaseServer);
        QCOMPARE(back.databasePort, 3307u);
        QCOMPARE(back.databasePassword, c.databasePassword);
        QCOMPARE(back.associationWebAddress, c.associationWebAddress);
        QCOMPARE(back.pictureFtpPassword, c.pictureFtpPassword);
        // connectionParams() takes its database name from databaseName.
        QCOMPARE(back.connectionParams().database, QStringLiteral("tarvix"));
        // Loading a file that does not exist gives a default configuration with an empty server
        // instead of failing.
        QCOMPARE(app::loadClientConfiguration(dir.path() + QStringLiteral("/none.ini")).databaseServer, QString());
    }
};

QTEST_GUILESS_MAIN(FoundationTest)
#include "foundation_test.moc"
