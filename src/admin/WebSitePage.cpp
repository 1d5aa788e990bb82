#include "admin/WebSitePage.h"

#include "app/ClientConfiguration.h"
#include "ui/Dialogs.h"

#include <QLabel>
#include <QPushButton>

WebSitePage::WebSitePage(QWidget* parent) : QWidget(parent)
{
    (new QLabel(QStringLiteral("协会网站："), this))->setGeometry(40, 40, 90, 28);
    addressView_ = new QLabel(this);
    addressView_->setObjectName(QStringLiteral("超文本浏览框1"));
    addressView_->setGeometry(130, 40, 700, 28);
    addressView_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    note_ = new QLabel(this);
    note_->setObjectName(QStringLiteral("网站说明_标签"));
    note_->setGeometry(130, 76, 700, 28);
    auto* open = new QPushButton(QStringLiteral("在浏览器中打开"), this);
    open->setObjectName(QStringLiteral("打开网站_按钮"));
    open->setGeometry(130, 116, 140, 30);
    connect(open, &QPushButton::clicked, this, &WebSitePage::onOpenWebSiteClicked);
}

void WebSitePage::load()
{
    const QString address = clientConfiguration().associationWebAddress;
    addressView_->setText(address);
    note_->setText(ui::isWebAddress(address) ? QStringLiteral("协会网站在默认浏览器中打开。")
                                             : QStringLiteral("未设置协会网站的网址。"));
    onOpenWebSiteClicked();
}

void WebSitePage::onOpenWebSiteClicked() { ui::openWebAddress(clientConfiguration().associationWebAddress); }
