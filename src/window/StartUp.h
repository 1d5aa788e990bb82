#pragma once

class QApplication;
class QWidget;

namespace window {

// Opens the login dialog modally over parent and runs its start-up steps.
// True when a user logged in; false when the dialog was closed or left
// without a login, or a newer program version must be downloaded first.
bool runLoginDialog(QWidget* parent);

// The whole run: installation settings, the main window with the login,
// then the message loop. Returns the program's exit code; 0 also when the
// login dialog closed without a login.
int runProgram(QApplication& application);

}  // namespace window
