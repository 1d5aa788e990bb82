// Files the exchange writes (a spreadsheet template, an exported workbook,
// the local Access file) reach their path whole or not at all: a write that
// runs out of room says so, leaves what stood at the path byte for byte and
// no stray file, and the same write succeeds once there is room. A file that
// holds a secret has no rights for others from the moment it exists.
#include "app/ClientConfiguration.h"
#include "exchange/AccessDatabase.h"
#include "exchange/ExternalDb.h"
#include "exchange/WholeFile.h"
#include "support/FileBytes.h"
#include "support/FileSizeLimit.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
#include <cstdarg>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace exchange;
using testdb::FileSizeLimit;
using testdb::fileBytes;

// A file system without unnamed temporary files, for this process: while
// watched is set, opening an unnamed file fails as such a file system
// refuses it, and the rights of every file made under the folder are noted
// the moment it exists, and again each time they are changed. The library
// opens files through open64 and changes rights through fchmod and chmod,
// which these definitions stand in for.
namespace without_unnamed {
QByteArray watched;
int unnamedRefused = 0;
QList<std::pair<QByteArray, mode_t>> made;     // path, rights as made
QList<std::pair<QByteArray, mode_t>> changed;  // path, rights given later

bool inWatched(const QByteArray& path)
{
    return !watched.isEmpty() && (path == watched || path.startsWith(watched + '/'));
}
}  // namespace without_unnamed

extern "C" int fchmod(int fd, mode_t mode)
{
    using Change = int (*)(int, mode_t);
    static const Change next = reinterpret_cast<Change>(dlsym(RTLD_NEXT, "fchmod"));
    char path[4096] = {};
    const ssize_t length = ::readlink(QByteArray("/proc/self/fd/" + QByteArray::number(fd)).constData(), path,
                                      sizeof path - 1);
    const QByteArray file(path, length > 0 ? length : 0);
    if (without_unnamed::inWatched(file))
        without_unnamed::changed.append({file, mode & 07777});
    return next(fd, mode);
}

extern "C" int chmod(const char* path, mode_t mode)
{
    using Change = int (*)(const char*, mode_t);
    static const Change next = reinterpret_cast<Change>(dlsym(RTLD_NEXT, "chmod"));
    if (without_unnamed::inWatched(QByteArray(path)))
        without_unnamed::changed.append({QByteArray(path), mode & 07777});
    return next(path, mode);
}

extern "C" int open64(const char* path, int flags, ...)
{
    using Open = int (*)(const char*, int, ...);
    static const Open next = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "open64"));
    mode_t mode = 0;
    if ((flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list rest;
        va_start(rest, flags);
        mode = va_arg(rest, mode_t);
        va_end(rest);
    }
    using namespace without_unnamed;
    // The folder itself (where an unnamed file is opened) or a file in it.
    const bool inWatched = without_unnamed::inWatched(QByteArray(path));
    if (inWatched && (flags & O_TMPFILE) == O_TMPFILE) {
        ++unnamedRefused;
        errno = EOPNOTSUPP;
        return -1;
    }
    const int fd = next(path, flags, mode);
    struct stat st {};
    if (inWatched && fd >= 0 && (flags & O_CREAT) && fstat(fd, &st) == 0)
        made.append({QByteArray(path), st.st_mode & 07777});
    return fd;
}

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
        // its rows are in.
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
        QCOMPARE(fileBytes(path), earlier);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("out.file")});

        QVERIFY(write(path, kNoLimit));
        QCOMPARE(QFileInfo(path).size(), size);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("out.file")});
    }

    // A file that holds a secret (the settings with the database password,
    // which the program and the set-up tool write) is never readable by
    // others, also where the new file must be a named one: from the moment
    // it exists it has rights for its owner alone, whatever the umask, and
    // it is never given more, whatever the rights of the file it replaces.
    void privateFileHasNoRightsForOthersFromItsStart_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("earlierFile");  // its rights; -1: none there
        QTest::newRow("settings file, new") << QStringLiteral("settings") << -1;
        QTest::newRow("settings file over an earlier one") << QStringLiteral("settings") << 0600;
        QTest::newRow("settings file over an earlier one readable by others") << QStringLiteral("settings") << 0644;
        QTest::newRow("file for its owner only, new") << QStringLiteral("owner only") << -1;
        QTest::newRow("file for its owner only over one readable by others") << QStringLiteral("owner only") << 0666;
    }
    void privateFileHasNoRightsForOthersFromItsStart()
    {
        QFETCH(QString, kind);
        QFETCH(int, earlierFile);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("tarvix.ini"));
        if (earlierFile >= 0) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write("[database]\n") > 0);
            QVERIFY(::chmod(QFile::encodeName(path).constData(), mode_t(earlierFile)) == 0);
        }
        app::ClientConfiguration config;
        config.databaseServer = QStringLiteral("127.0.0.1");
        config.databaseAccount = QStringLiteral("tarvix_app");
        config.databasePassword = QStringLiteral("Secret0123456789Secret01");
        config.databaseName = QStringLiteral("tarvix");

        const mode_t umaskBefore = ::umask(S_IWGRP | S_IWOTH);
        without_unnamed::watched = QFile::encodeName(dir.path());
        without_unnamed::unnamedRefused = 0;
        without_unnamed::made.clear();
        without_unnamed::changed.clear();
        QString error;
        const bool written =
            kind == QLatin1String("settings")
                ? app::saveClientConfiguration(config, path, &error)
                : exchange::writeWholeFile(path, "secret", QFile::ReadOwner | QFile::WriteOwner, &error);
        without_unnamed::watched.clear();
        const mode_t umaskDuring = ::umask(umaskBefore);
        QVERIFY2(written, qPrintable(error));

        // The unnamed way was tried and refused, and the file came through
        // a named one instead.
        QVERIFY(without_unnamed::unnamedRefused > 0);
        QVERIFY(!without_unnamed::made.isEmpty());
        for (const auto& [made, rights] : std::as_const(without_unnamed::made))
            QVERIFY2((rights & (S_IRWXG | S_IRWXO)) == 0,
                     qPrintable(QStringLiteral("%1 made with rights %2").arg(QFile::decodeName(made)).arg(rights, 0, 8)));
        for (const auto& [file, rights] : std::as_const(without_unnamed::changed))
            QVERIFY2((rights & (S_IRWXG | S_IRWXO)) == 0,
                     qPrintable(QStringLiteral("%1 given rights %2").arg(QFile::decodeName(file)).arg(rights, 0, 8)));
        QCOMPARE(QFile::permissions(path) & ~(QFile::ReadUser | QFile::WriteUser),
                 QFile::ReadOwner | QFile::WriteOwner);
        QVERIFY(fileBytes(path).contains(kind == QLatin1String("settings") ? "Secret0123456789Secret01" : "secret"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("tarvix.ini")});
        // The process's umask is as it was during and after the write.
        QCOMPARE(umaskDuring, mode_t(S_IWGRP | S_IWOTH));
    }

private:
    static constexpr int kNoLimit = -2;

};

QTEST_GUILESS_MAIN(FileWritesTest)
#include "file_writes_test.moc"
