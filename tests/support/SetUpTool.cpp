#include "support/SetUpTool.h"

#include "app/ClientConfiguration.h"
#include "db/Database.h"

#include <QProcess>
#include <csignal>
#include <sys/resource.h>

namespace testdb {

SetUpToolRun runSetUpTool(const QStringList& arguments, const QByteArray& input, const QString& workingFolder,
                          std::optional<qint64> roomInFiles)
{
    QProcess tool;
    if (!workingFolder.isEmpty())
        tool.setWorkingDirectory(workingFolder);
    if (roomInFiles) {
        const rlim_t room = static_cast<rlim_t>(*roomInFiles);
        // In the child before the tool starts. The signal is set whatever
        // this program or the one that started it does with it: a signal
        // ignored here would stay ignored in the tool.
        tool.setChildProcessModifier([room] {
            std::signal(SIGXFSZ, SIG_DFL);
            const rlimit limit{room, room};
            setrlimit(RLIMIT_FSIZE, &limit);
        });
    }
    tool.start(qEnvironmentVariable("TARVIX_BINARY_DIR") + QStringLiteral("/tools/tarvix-initdb"), arguments);
    tool.write(input);
    tool.closeWriteChannel();
    SetUpToolRun r;
    const bool ended = tool.waitForFinished(120000);
    r.out = QString::fromLocal8Bit(tool.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(tool.readAllStandardError());
    if (ended && tool.exitStatus() == QProcess::NormalExit)
        r.exitCode = tool.exitCode();
    return r;
}

bool settingsReachDatabase(const QString& configPath)
{
    db::DbError err;
    db::ConnectionPtr app = db::connectDatabase(app::loadClientConfiguration(configPath).connectionParams(), &err);
    if (!app)
        qWarning("%s", qPrintable(err.message));
    return app && app->query(QStringLiteral("select count(*) from zvk_zbb")).readInt("count(*)") > 0;
}

}  // namespace testdb
