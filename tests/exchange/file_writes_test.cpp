// Files the exchange writes (a spreadsheet template, an exported workbook,
// the local Access file) reach their path whole or not at all: a write that
// runs out of room says so, leaves what stood at the path byte for byte and
// no stray file, and the same write succeeds once there is room.
#include "exchange/AccessDatabase.h"
#include "exchange/ExternalDb.h"
#include "support/FileBytes.h"
#include "support/FileSizeLimit.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace exchange;
using testdb::FileSizeLimit;
using testdb::fileBytes;

namespace {

// Each way of writing a file: true when it reports the file written.
bool writeTemplate(const QString& path) { return writeTemplateFile(TemplateId::EntriesExport, path); }

bool exportRows(const QString& path, int rows, const std::function<FileSizeLimit*()>& limitBeforeClose)
{
    ExternalDbPtr db = openExternalDb(path, TemplateId::EntriesExport);
    if (!db)
        return false;
    const QStringList titles = templateTitles(TemplateId::EntriesExport);
    for (int i = 1; i <= rows; ++i) {
        QVariantList values{i};
        for (int c = 1; c < titles.size(); ++c)
            values << QStringLiteral("行%1列%2").arg(i).arg(c);
        if (!executeExternalSql(db.get(), insertStatement(titles), values))
            return false;
    }
    std::unique_ptr<FileSizeLimit> limit(limitBeforeClose());
    return closeExternalDb(db);
}

bool exportAccess(const QString& path, const std::function<FileSizeLimit*()>& limitBeforeClose)
{
    AccessDatabasePtr db = openAccessDatabase(path, QString());
    if (!db)
        return false;
    std::unique_ptr<FileSizeLimit> limit(limitBeforeClose());
    return closeAccessDatabase(db.get());
}

}  // namespace

class FileWritesTest : public QObject {
    Q_OBJECT
private slots:
    void writtenWholeOrNotAtAll_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("roomInBytes");  // -1: all but the last byte
        const std::pair<const char*, int> kinds[] = {
            {"template", 0}, {"small export", 2}, {"large export", 2000}, {"Access file", 0}};
        for (const auto& [kind, rows] : kinds)
            for (int room : {0, 100, -1})
                QTest::newRow(qPrintable(QStringLiteral("%1, room for %2").arg(QLatin1String(kind))
                                             .arg(room < 0 ? QStringLiteral("all but a byte") : QString::number(room))))
                    << QString::fromLatin1(kind) << rows << room;
    }
    void writtenWholeOrNotAtAll()
    {
        QFETCH(QString, kind);
        QFETCH(int, rows);
        QFETCH(int, roomInBytes);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("out.file"));

        // The limit holds while the file is written: for an export, once
        // its rows are in (opening it writes the template first).
        const auto write = [&](const QString& to, int room) {
            const auto limit = [&]() -> FileSizeLimit* {
                return room == kNoLimit ? nullptr : new FileSizeLimit(static_cast<rlim_t>(room));
            };
            if (kind == QLatin1String("template")) {
                std::unique_ptr<FileSizeLimit> held(limit());
                return writeTemplate(to);
            }
            if (kind == QLatin1String("Access file"))
                return exportAccess(to, limit);
            return exportRows(to, rows, limit);
        };
        // The whole file's size, written elsewhere.
        const QString whole = dir.filePath(QStringLiteral("whole.file"));
        QVERIFY(write(whole, kNoLimit));
        const qint64 size = QFileInfo(whole).size();
        QVERIFY(QFile::remove(whole));
        const int room = roomInBytes < 0 ? static_cast<int>(size - 1) : roomInBytes;
        QVERIFY(room < size);

        const QByteArray earlier = "what stood here before";
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write(earlier) == earlier.size());
        }
        QVERIFY(!write(path, room));
        const QByteArray after = fileBytes(path);
        if (kind.endsWith(QLatin1String("export")))
            // Opening the export put the template there, whole.
            QCOMPARE(after, templateBytes());
        else
            QCOMPARE(after, earlier);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("out.file")});

        QVERIFY(write(path, kNoLimit));
        QCOMPARE(QFileInfo(path).size(), size);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("out.file")});
    }

private:
    static constexpr int kNoLimit = -2;

    static QByteArray templateBytes()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("template.xls"));
        return writeTemplate(path) ? fileBytes(path) : QByteArray();
    }
};

QTEST_GUILESS_MAIN(FileWritesTest)
#include "file_writes_test.moc"
