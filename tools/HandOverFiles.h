#pragma once
#include <QByteArray>
#include <QFileDevice>
#include <QList>
#include <QString>
#include <QStringList>

#include "app/ClientConfiguration.h"

namespace tools {

// The files an administrator hands to the schools: the settings file and,
// beside it as ca.pem, the CA certificate that signed the server's. Each is
// written whole or not at all, an old file left as it was when a write
// fails. Keeps what a run made, files and folders, and a settings file it
// replaced, so that a run that fails takes it away again (the replaced
// file put back) and a refused run leaves no empty folder behind.
class HandOverFiles {
public:
    // The name of the CA certificate beside the settings.
    static constexpr const char* kCaFileName = "ca.pem";

    explicit HandOverFiles(const QString& settingsPath);

    QString folder() const { return folder_; }

    // Before anything else changes: the settings' folder can be made and
    // written into, and the settings path is no folder. What the check made
    // is gone again when it returns.
    bool checkWritable(QString* error) const;
    // caFile can be read, and no other CA certificate is already where its
    // copy goes.
    bool checkCa(const QString& caFile, QString* error) const;

    // Copies caFile beside the settings (nothing when the same is there).
    bool placeCa(const QString& caFile, QString* error);
    bool writeSettings(const app::ClientConfiguration& config, QString* error);

    QString settingsPath() const { return settingsPath_; }
    // The run wrote the settings file, and it holds what the run wrote
    // still (no other run has written it since).
    bool wroteSettings() const { return !written_.isNull(); }
    bool settingsAsWritten() const;
    // The settings the run wrote replaced an earlier file, which a removal
    // puts back.
    bool replacedSettings() const { return !replaced_.isEmpty(); }

    struct Removal {
        QStringList removed;     // "the file …", "the folder …", "the earlier … put back"
        QStringList left;        // files that could not be removed
        QStringList notPutBack;  // settings files that hold this run's settings still
    };
    // Removes the files and folders this run made and puts back the
    // settings file it replaced.
    Removal removeWhatWasMade();
    // Leaves the files and folders this run made, and the settings file it
    // wrote, as they are: another run relies on them.
    void keepWhatWasMade();

private:
    QString caTarget() const;
    // Makes the settings' folder, noting the folders that were not there.
    bool makeFolder(QStringList* made, QString* error) const;

    struct Earlier {
        QString path;
        QByteArray bytes;
        QFileDevice::Permissions permissions;
    };

    QString settingsPath_;
    QString folder_;
    QStringList madeFiles_;
    QStringList madeFolders_;  // deepest last
    QList<Earlier> replaced_;
    QByteArray written_;  // the settings as this run wrote them; null while it wrote none
};

}  // namespace tools
