// The settings file is written as QSettings would write it, and whole or not
// at all: a write that runs out of room fails, leaves an earlier file byte
// for byte and no stray file, and the same write succeeds once there is room.
#include "app/ClientConfiguration.h"
#include "app/IniText.h"
#include "support/FileBytes.h"
#include "support/FileSizeLimit.h"

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using app::ClientConfiguration;
using testdb::FileSizeLimit;
using testdb::fileBytes;

namespace {

// The values include non-ASCII text with a comma and spaces in the postal address, and a CA file
// named without a directory, which loading resolves against the settings file's directory (see the
// last check of writtenWholeOrNotAtAll).
ClientConfiguration sampleConfiguration()
{
    ClientConfiguration c;
    c.databaseServer = QStringLiteral("db.example.org");
    c.databasePort = 3307;
    c.databaseAccount = QStringLiteral("tarvix_app");
    c.databasePassword = QStringLiteral("Abcdefgh23456789Abcdefgh");
    c.databaseName = QStringLiteral("tarvix");
    c.databaseCaFile = QStringLiteral("ca.pem");
    c.associationPostalAddress = QStringLiteral("体育路 1 号, 2 楼");
    return c;
}

}  // namespace

// One test compares iniText() with QSettings' own bytes. The other fills the disk limit to show
// that a failed save changes nothing on disk.
class SettingsFileTest : public QObject {
    Q_OBJECT
private slots:
    // Byte for byte what QSettings writes for the same entries, so the
    // client, which reads the file with QSettings, and ./run, which looks
    // for lines such as "local=true", find what they found before.
    void textIsWhatQSettingsWrites_data()
    {
        // Each value goes into several keys of the entries, so every quoting and escaping case is
        // written as a real setting.
        QTest::addColumn<QString>("value");
        QTest::newRow("plain") << QStringLiteral("db.example.org");
        QTest::newRow("empty") << QString();
        QTest::newRow("Chinese") << QStringLiteral("体育协会");
        QTest::newRow("comma, semicolon, equals") << QStringLiteral("a,b;c=d");
        QTest::newRow("quotes and backslashes") << QStringLiteral("C:\\dir\\\"x\"");
        QTest::newRow("spaces at the ends") << QStringLiteral(" padded ");
        QTest::newRow("space inside") << QStringLiteral("two words");
        QTest::newRow("leading at") << QStringLiteral("@Variant(x)");
        QTest::newRow("tab, line break, carriage return") << QStringLiteral("a\tb\nc\rd");
        // The literal is split in two so the hex escape ends after 01 and does not swallow "9f";
        // the row thus tests a control character followed directly by hex digits.
        QTest::newRow("control character before a hex digit") << QStringLiteral("a\x01" "9f");
        QTest::newRow("delete and non-BMP") << QStringLiteral("x\x7f\U0001F600y");
    }
    void textIsWhatQSettingsWrites()
    {
        QFETCH(QString, value);
        // The entries mix strings, unsigned integers and a bool across three groups, with an empty
        // account and a doubled value. The same list goes to QSettings and to app::iniText().
        const QList<std::pair<QString, QVariant>> entries{
            {QStringLiteral("database/server"), value},        {QStringLiteral("database/port"), 3307u},
            {QStringLiteral("database/local"), true},          {QStringLiteral("association/postalAddress"), value},
            {QStringLiteral("pictures/ftpPort"), 21u},         {QStringLiteral("database/account"), QString()},
            {QStringLiteral("pictures/ftpHost"), value + value},
        };
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("reference.ini"));
        {
            QSettings reference(path, QSettings::IniFormat);
            for (const auto& [key, v] : entries)
                reference.setValue(key, v);
            reference.sync();
            QCOMPARE(reference.status(), QSettings::NoError);
        }
        // A byte-for-byte comparison, so even a difference in ordering, quoting or line ending
        // fails.
        QCOMPARE(app::iniText(entries), fileBytes(path));
    }

    void writtenWholeOrNotAtAll_data()
    {
        QTest::addColumn<bool>("earlierFile");
        QTest::addColumn<int>("roomInBytes");
        QTest::newRow("new file, no room") << false << 0;
        QTest::newRow("new file, room for a part") << false << 100;
        QTest::newRow("earlier file, no room") << true << 0;
        QTest::newRow("earlier file, room for a part") << true << 100;
    }
    void writtenWholeOrNotAtAll()
    {
        QFETCH(bool, earlierFile);
        QFETCH(int, roomInBytes);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("tarvix.ini"));
        // A small earlier file that a failed save must leave exactly as it is.
        const QByteArray earlier = "[database]\nserver=127.0.0.1\nport=3306\nlocal=true\n";
        if (earlierFile) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write(earlier) == earlier.size());
        }
        // Hidden files are listed too, so a leftover temporary file would be seen as a change.
        const QStringList before = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);

        const ClientConfiguration config = sampleConfiguration();
        QString error;
        {
            // While `limit` lives, the process may write files only up to roomInBytes bytes: 0
            // allows none, and 100 allows only a part of the whole file, so the save must fail in
            // either case.
            FileSizeLimit limit(static_cast<rlim_t>(roomInBytes));
            QVERIFY(limit.active());
            QVERIFY(!app::saveClientConfiguration(config, path, &error));
        }
        // The error text must name the file the save was for.
        QVERIFY2(error.contains(path), qPrintable(error));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), before);
        if (earlierFile)
            QCOMPARE(fileBytes(path), earlier);

        // With room, the same write.
        QVERIFY2(app::saveClientConfiguration(config, path, &error), qPrintable(error));
        // Once saved, the file has no read or write bit for group or others; it holds the database
        // password.
        QCOMPARE(QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                              QFileDevice::ReadOther | QFileDevice::WriteOther),
                 QFileDevice::Permissions());
        // Only the settings file remains, with no temporary file beside it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("tarvix.ini")});
        const ClientConfiguration back = app::loadClientConfiguration(path);
        QCOMPARE(back.databasePassword, config.databasePassword);
        QCOMPARE(back.associationPostalAddress, config.associationPostalAddress);
        // The CA file comes back as a path inside the settings file's directory, not as the bare
        // name that was saved.
        QCOMPARE(back.databaseCaFile, dir.filePath(QStringLiteral("ca.pem")));
    }
};

// No widgets are used, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(SettingsFileTest)
#include "settings_file_test.moc"
