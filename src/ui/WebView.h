#pragma once
#include <QString>
#include <QUrl>
#include <functional>

class QWidget;

// The HTML view of the web engine. The engine is a large module of its own
// (libtarvix_webengine beside the core library), loaded by the first call of
// createWebView(): a run that never shows a web page neither loads nor
// starts it, and starts as fast and as small as one without it.
namespace ui {

class WebView {
public:
    virtual ~WebView();

    // The view itself (a QWebEngineView). It belongs to the parent given to
    // createWebView(); deleting it deletes this object.
    virtual QWidget* widget() = 0;
    virtual void navigate(const QUrl& address) = 0;
    virtual QUrl address() const = 0;
    // Called on this thread each time a navigation ends; false when the page
    // could not be loaded and the view shows the engine's error page.
    virtual void setLoadFinishedHandler(std::function<void(bool ok)> handler) = 0;
    // The HTML of the page now shown, handed to done on this thread later.
    virtual void readHtml(std::function<void(const QString& html)> done) = 0;
};

// A new view; nullptr when the engine cannot be loaded (error says why).
WebView* createWebView(QWidget* parent, QString* error = nullptr);

// True once this process has loaded the web engine.
bool webEngineLoaded();

}  // namespace ui
