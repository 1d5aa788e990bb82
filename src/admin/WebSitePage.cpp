/*
 * Builds the page's top bar with the configured address, a note label and a button that opens the
 * address in the browser, with a stretch below that the HTML view later replaces. load() reads the
 * address from the client configuration each time the page is shown and shows either the view or a
 * note explaining why there is none. ensureView() creates the view at most once and remembers when
 * the engine could not be made. The view's load-finished callback is passed on as webPageLoaded.
 */
#include "admin/WebSitePage.h"

#include "app/ClientConfiguration.h"
#include "ui/Dialogs.h"
#include "ui/WebView.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace admin {

WebSitePage::WebSitePage(QWidget* parent) : QWidget(parent)
{
    // The view takes whatever room the page has; below this the page scrolls.
    setMinimumSize(640, 360);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("协会网站："), this));
    addressView_ = new QLabel(this);
    addressView_->setObjectName(QStringLiteral("网站地址_标签"));
    addressView_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    addressView_->setTextFormat(Qt::PlainText);
    bar->addWidget(addressView_, 1);
    note_ = new QLabel(this);
    note_->setObjectName(QStringLiteral("网站说明_标签"));
    bar->addWidget(note_);
    auto* open = new QPushButton(QStringLiteral("在浏览器中打开"), this);
    open->setObjectName(QStringLiteral("打开网站_按钮"));
    connect(open, &QPushButton::clicked, this, &WebSitePage::onOpenWebSiteClicked);
    bar->addWidget(open);
    layout->addLayout(bar);
    // This must be the last item added, because ensureView() deletes the layout's last item as
    // this stretch when it puts the view in its place.
    layout->addStretch(1);
}

bool WebSitePage::ensureView()
{
    if (view_)
        return true;
    // After one failed creation, every later call returns false at once, so the engine is not
    // tried again and the warning is logged only once.
    if (engineMissing_)
        return false;
    QString why;
    view_ = ui::createWebView(this, &why);
    if (!view_) {
        engineMissing_ = true;
        qWarning() << "web engine not available:" << why;
        return false;
    }
    QWidget* w = view_->widget();
    w->setObjectName(QStringLiteral("超文本浏览框1"));
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    delete layout->takeAt(layout->count() - 1);  // the stretch the view replaces
    layout->addWidget(w, 1);
    view_->setLoadFinishedHandler([this](bool ok) { emit webPageLoaded(ok); });
    return true;
}

void WebSitePage::load()
{
    const QString address = app::clientConfiguration().associationWebAddress.trimmed();
    addressView_->setText(address);
    if (!ui::isWebAddress(address)) {
        // Nothing but http and https is handed to the engine.
        note_->setText(address.isEmpty() ? QStringLiteral("未设置协会网站的网址。")
                                         : QStringLiteral("只能显示http或https网址。"));
        // view_ exists only if an earlier load succeeded; hiding it keeps an old page from staying
        // on screen beside the note.
        if (view_)
            view_->widget()->hide();
        return;
    }
    // On failure the address label and the note stay in the bar, and the open button still works.
    if (!ensureView()) {
        note_->setText(QStringLiteral("无法在此显示网页，请在浏览器中打开。"));
        return;
    }
    note_->clear();
    view_->widget()->show();
    view_->navigate(QUrl(address));
}

// This does not depend on view_, so it still works when the engine is missing, as the note at 172
// suggests.
void WebSitePage::onOpenWebSiteClicked() { ui::openWebAddress(app::clientConfiguration().associationWebAddress); }

}  // namespace admin
