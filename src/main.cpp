#include "app/AppSetup.h"
#include "app/ClientConfiguration.h"
#include "app/MainWindow.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    setUpApplication(app);
    clientConfiguration() = loadClientConfiguration(clientConfigurationPath());
    MainWindow window;
    window.show();
    return app.exec();
}
