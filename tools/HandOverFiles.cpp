/*
 * Writes the settings file and a copy of the CA certificate beside it, and records what a run
 * created so that the run can be undone. makeFolder creates the settings folder and reports which
 * missing levels it made. checkWritable and checkCa test before any change, and checkWritable
 * removes any folders its probe needed. placeCa and writeSettings then write, adding to
 * madeFiles_, madeFolders_ and replaced_. Afterwards keepWhatWasMade forgets that record, or
 * removeWhatWasMade restores replaced settings, deletes created files and empty created folders,
 * and reports the outcome in a Removal.
 */
#include "HandOverFiles.h"

#include "exchange/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <optional>

namespace tools {

namespace {

// Removes the folders (deepest last in the list) that are empty.
void removeEmptyFolders(const QStringList& folders)
{
    // Walks the list backwards so that deeper folders go first. QDir::rmdir fails on a folder that
    // still holds anything, so such a folder stays.
    for (auto it = folders.crbegin(); it != folders.crend(); ++it)
        QDir().rmdir(*it);
}

}  // namespace

// Both paths are resolved against the current directory once, here: "conf/client.ini" run from
// /srv gives settingsPath_ /srv/conf/client.ini and folder_ /srv/conf.
HandOverFiles::HandOverFiles(const QString& settingsPath)
    : settingsPath_(QFileInfo(settingsPath).absoluteFilePath()),
      folder_(QFileInfo(settingsPath).absolutePath())
{
}

QString HandOverFiles::caTarget() const { return QDir(folder_).filePath(QString::fromLatin1(kCaFileName)); }

bool HandOverFiles::makeFolder(QStringList* made, QString* error) const
{
    QStringList missing;
    // Climbs from folder_ towards the root while each level is missing, prepending so that the
    // list runs deepest last. For /a/b/c with only /a present, missing becomes [/a/b, /a/b/c].
    for (QString f = folder_; !QFileInfo::exists(f) && !QDir(f).isRoot(); f = QFileInfo(f).absolutePath())
        missing.prepend(f);
    const bool ok = QDir().mkpath(folder_);
    // Only levels that are directories after mkpath are recorded, so a mkpath that fails part-way
    // still reports what it did create. made is appended to, not replaced, and a second call on an
    // existing folder adds nothing.
    for (const QString& f : missing)
        if (QFileInfo(f).isDir())
            *made << f;
    if (!ok)
        *error = QStringLiteral("cannot make the folder %1 for the settings").arg(folder_);
    return ok;
}

bool HandOverFiles::checkWritable(QString* error) const
{
    QStringList made;
    bool ok = makeFolder(&made, error);
    if (ok && QFileInfo(settingsPath_).isDir()) {
        ok = false;
        *error = QStringLiteral("%1 is a folder, not a settings file").arg(settingsPath_);
    } else if (ok) {
        // The random suffix keeps the probe from colliding with an existing file. QTemporaryFile
        // deletes the probe when it leaves this block, which happens before the made folders are
        // removed below.
        QTemporaryFile probe(QDir(folder_).filePath(QStringLiteral(".tarvix-initdb-XXXXXX")));
        ok = probe.open();
        if (!ok)
            *error = QStringLiteral("cannot write into the folder %1 for the settings").arg(folder_);
    }
    // Runs on success and failure alike, so the check leaves no folder it made.
    removeEmptyFolders(made);
    return ok;
}

bool HandOverFiles::checkCa(const QString& caFile, QString* error) const
{
    QFile source(caFile);
    if (!source.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read the CA certificate %1").arg(caFile);
        return false;
    }
    QFile existing(caTarget());
    // Both files are compared byte for byte. A target that exists but cannot be opened counts as
    // another certificate, the same as one that differs.
    if (existing.exists() && !(existing.open(QIODevice::ReadOnly) && existing.readAll() == source.readAll())) {
        *error = QStringLiteral("%1 holds another CA certificate; write the settings into another folder")
                     .arg(caTarget());
        return false;
    }
    return true;
}

bool HandOverFiles::placeCa(const QString& caFile, QString* error)
{
    if (!checkCa(caFile, error))
        return false;
    // An existing target passed checkCa and so holds the same bytes. It is neither rewritten nor
    // recorded, so a removal leaves it alone.
    if (QFileInfo::exists(caTarget()))
        return true;
    QFile source(caFile);
    const QByteArray certificate = source.open(QIODevice::ReadOnly) ? source.readAll() : QByteArray();
    // An empty source is refused as well as a read error, so no zero-length certificate is
    // written.
    if (certificate.isEmpty() || source.error() != QFileDevice::NoError) {
        *error = QStringLiteral("cannot read the CA certificate %1").arg(caFile);
        return false;
    }
    // The folder is made only once the source has been read, so an unreadable source creates no
    // folder. Folders made even by a failing call stay in madeFolders_ for removal.
    if (!makeFolder(&madeFolders_, error))
        return false;
    // The copy takes the source file's permissions.
    if (!exchange::writeWholeFile(caTarget(), certificate, source.permissions(), error))
        return false;
    madeFiles_ << caTarget();
    return true;
}

bool HandOverFiles::writeSettings(const app::ClientConfiguration& config, QString* error)
{
    // A settings file there already is kept, to be put back should the
    // run fail after it was replaced.
    std::optional<Earlier> earlier;
    if (QFileInfo::exists(settingsPath_)) {
        QFile file(settingsPath_);
        const bool opened = file.open(QIODevice::ReadOnly);
        if (opened)
            earlier = Earlier{settingsPath_, file.readAll(), file.permissions()};
        // A file that opens but fails part-way through reading is refused too. Otherwise a
        // truncated copy would be the one put back.
        if (!opened || file.error() != QFileDevice::NoError) {
            *error = QStringLiteral("cannot read the settings file %1 there already (to keep it should the run fail)")
                         .arg(settingsPath_);
            return false;
        }
    }
    // Nothing is recorded for the settings file unless the save succeeds. Folders made on the way
    // are still in madeFolders_.
    if (!makeFolder(&madeFolders_, error))
        return false;
    if (!app::saveClientConfiguration(config, settingsPath_, error))
        return false;
    // written_ comes from the configuration text rather than from reading the file back;
    // settingsAsWritten compares the file on disk against it.
    written_ = app::clientConfigurationText(config);
    if (earlier)
        replaced_ << *earlier;
    else
        madeFiles_ << settingsPath_;
    return true;
}

bool HandOverFiles::settingsAsWritten() const
{
    QFile file(settingsPath_);
    // Short-circuits: with nothing written, the file is never opened. A read error after matching
    // bytes still gives false.
    return wroteSettings() && file.open(QIODevice::ReadOnly) && file.readAll() == written_ &&
           file.error() == QFileDevice::NoError;
}

void HandOverFiles::keepWhatWasMade()
{
    madeFiles_.clear();
    madeFolders_.clear();
    replaced_.clear();
    // A default QByteArray is null, which also makes wroteSettings() false.
    written_ = QByteArray();
}

HandOverFiles::Removal HandOverFiles::removeWhatWasMade()
{
    Removal r;
    // A settings file holds a password: it is put back with rights for its
    // owner alone, whatever others had on it.
    constexpr QFileDevice::Permissions kOwners = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                 QFileDevice::ExeOwner | QFileDevice::ReadUser |
                                                 QFileDevice::WriteUser | QFileDevice::ExeUser;
    for (const Earlier& earlier : std::as_const(replaced_)) {
        QString why;
        // A failed restore goes into notPutBack; its reason in why is not reported.
        if (exchange::writeWholeFile(earlier.path, earlier.bytes, earlier.permissions & kOwners, &why))
            r.removed << QStringLiteral("the settings file %1 put back as it was").arg(earlier.path);
        else
            r.notPutBack << earlier.path;
    }
    for (const QString& file : std::as_const(madeFiles_)) {
        // A file that is already gone counts as removed, not as left.
        if (QFile::remove(file) || !QFileInfo::exists(file))
            r.removed << QStringLiteral("the file %1").arg(file);
        else
            r.left << file;
    }
    // Folders come after files, because a folder that still holds a made file cannot be removed.
    // Only folders that no longer exist are reported.
    removeEmptyFolders(madeFolders_);
    for (const QString& folder : std::as_const(madeFolders_))
        if (!QFileInfo::exists(folder))
            r.removed << QStringLiteral("the folder %1").arg(folder);
    // The record is cleared whatever the outcome, so a second call finds nothing to do.
    keepWhatWasMade();
    return r;
}

}  // namespace tools
