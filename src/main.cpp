/*
 * Creates the Qt application and returns the start-up sequence's exit code.
 */
#include "window/StartUp.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    return window::runProgram(application);
}
