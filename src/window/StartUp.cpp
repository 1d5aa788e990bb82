#include "window/StartUp.h"

#include "admin/LoginDialog.h"
#include "app/AppSetup.h"
#include "app/ClientConfiguration.h"
#include "window/MainWindow.h"
#include "app/Session.h"
#include "app/WorkerJob.h"

#include <QApplication>
#include <cstdlib>

namespace window {

bool runLoginDialog(QWidget* parent)
{
    admin::LoginDialog dialog(parent);
    if (!dialog.onLoginDialogCreated())
        return false;
    return dialog.exec() == QDialog::Accepted && !app::loginState().currentUserName.isEmpty();
}

int runProgram(QApplication& application)
{
    app::setUpApplication(application);
    app::clientConfiguration() = app::loadClientConfiguration(app::clientConfigurationPath());
    int code = 0;
    {
        MainWindow window;
        if (!window.onMainWindowCreated())
            return 0;
        window.show();
        code = application.exec();
    }
    // A job that did not stop as the window closed (stuck outside the
    // database) neither holds the program open nor runs on while the
    // program's records are taken down under it.
    if (app::runningWorkerJobCount() > 0)
        std::_Exit(code);
    return code;
}

}  // namespace window
