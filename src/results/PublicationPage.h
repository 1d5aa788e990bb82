#pragma once
#include <QWidget>

class QLabel;
class QTabWidget;

namespace results {

// Page "成绩公布" of the main window: the link to the published results when
// the settings hold a publication address, otherwise its sub pages.
class PublicationPage : public QWidget {
    Q_OBJECT
public:
    explicit PublicationPage(QWidget* parent = nullptr);

    // Called by the page dispatcher each time the page is shown.
    void load();

    void onPublicationLinkClicked();
    void onAwardResultsLinkClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* link_ = nullptr;         // 透明标签117
    QLabel* awardsLabel_ = nullptr;  // 透明标签100
    QTabWidget* subPages_ = nullptr;
};

}  // namespace results
