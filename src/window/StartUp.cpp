#include "window/StartUp.h"

#include "admin/LoginDialog.h"
#include "app/AppSetup.h"
#include "app/ClientConfiguration.h"
#include "window/MainWindow.h"
#include "app/Session.h"

#include <QApplication>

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
    MainWindow window;
    if (!window.onMainWindowCreated())
        return 0;
    window.show();
    return application.exec();
}

}  // namespace window
