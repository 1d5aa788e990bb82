// The web engine's view behind ui::WebView. Built as a module of its own and
// loaded only when a page first shows a web page (ui/WebView.cpp).
#include "ui/WebView.h"

#include <QWebEnginePage>
#include <QWebEngineView>

namespace {

class EngineWebView final : public QWebEngineView, public ui::WebView {
public:
    explicit EngineWebView(QWidget* parent) : QWebEngineView(parent)
    {
        connect(this, &QWebEngineView::loadFinished, this, [this](bool ok) {
            if (loadFinished_)
                loadFinished_(ok);
        });
    }

    QWidget* widget() override { return this; }
    void navigate(const QUrl& address) override { load(address); }
    QUrl address() const override { return url(); }
    void setLoadFinishedHandler(std::function<void(bool)> handler) override { loadFinished_ = std::move(handler); }
    void readHtml(std::function<void(const QString&)> done) override { page()->toHtml(std::move(done)); }

private:
    std::function<void(bool)> loadFinished_;
};

}  // namespace

extern "C" Q_DECL_EXPORT ui::WebView* tarvixCreateWebView(QWidget* parent) { return new EngineWebView(parent); }
