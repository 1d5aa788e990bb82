#pragma once
#include <QWidget>

// Page "成绩录入" of the main window.
class ScoreEntryPage : public QWidget {
    Q_OBJECT
public:
    explicit ScoreEntryPage(QWidget* parent = nullptr);

    // Called by the page dispatcher each time the page is shown.
    void load();
};
