#pragma once
#include <QWidget>

class QLabel;
namespace ui {
class WebView;
}

namespace admin {

// Page "官方网站" of the main window: the association's web site in the HTML
// view 超文本浏览框1, and a button that opens it in the default browser. The
// view, and with it the web engine, is made the first time the page is shown
// with a web address, so that a run that never shows the page pays nothing
// for it.
class WebSitePage : public QWidget {
    Q_OBJECT
public:
    explicit WebSitePage(QWidget* parent = nullptr);

    // Called by the page dispatcher each time the page is shown: the view
    // loads the association's address again. Only http and https addresses
    // are loaded; any other (or none) is shown as text.
    void load();

    void onOpenWebSiteClicked();

    // nullptr until the page has been shown with a web address.
    ui::WebView* webView() const { return view_; }

signals:
    // Each time the view has finished a page; false when it shows the
    // engine's error page instead.
    void webPageLoaded(bool ok);

private:
    bool ensureView();

    QLabel* addressView_ = nullptr;
    QLabel* note_ = nullptr;
    ui::WebView* view_ = nullptr;
    bool engineMissing_ = false;
};

}  // namespace admin
