#pragma once
#include <QMainWindow>

class QTabWidget;

// The program's window after login: sixteen pages on one tab control.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);

    QTabWidget* tabs() const { return tabs_; }
    QWidget* page(int index) const;

    // The page dispatcher: loads the page being shown.
    void onMainTabPageChanged(int index);

private:
    QTabWidget* tabs_ = nullptr;
};
