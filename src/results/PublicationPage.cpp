/*
 * Builds the "成绩公布" page: a large underlined link label, hidden at construction, and a tab widget
 * whose individual tab holds four labelled lists beside a grid, with two more tabs that start
 * empty. Clicks reach the two clickable labels through the event filter installed on them, and
 * each opens the publication address from the system settings via ui::openWebAddress. load reads
 * nothing, so the lists and grid built here stay empty in this code.
 */
#include "results/PublicationPage.h"

#include "app/Session.h"
#include "ui/CellGrid.h"
#include "ui/Dialogs.h"
#include "ui/ReportList.h"

#include <QLabel>
#include <QMouseEvent>
#include <QTabWidget>

namespace results {

namespace {

// A null name leaves the object name unset; every label is 20 pixels high and 160 wide unless w is
// given.
QLabel* addPublicationLabel(QWidget* parent, const char* name, const QString& text, int x, int y, int w = 160)
{
    auto* label = new QLabel(text, parent);
    if (name)
        label->setObjectName(QString::fromUtf8(name));
    label->setGeometry(x, y, w, 20);
    return label;
}

ui::ReportList* addList(QWidget* parent, const char* name, int x, int y, int w, int h)
{
    auto* list = new ui::ReportList(parent);
    list->setObjectName(QString::fromUtf8(name));
    list->setGeometry(x, y, w, h);
    // One untitled column: its label above says what it lists.
    list->setHeaderHidden(true);
    return list;
}

}  // namespace

PublicationPage::PublicationPage(QWidget* parent) : QWidget(parent)
{
    link_ = new QLabel(QStringLiteral("成绩公布"), this);
    link_->setObjectName(QStringLiteral("透明标签117"));
    link_->setGeometry(20, 20, 200, 30);
    QFont linkFont = link_->font();
    linkFont.setPixelSize(20);
    link_->setFont(linkFont);
    link_->setCursor(Qt::PointingHandCursor);
    link_->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));
    // The label looks like a link only through its style and cursor; the click arrives through
    // eventFilter below.
    link_->installEventFilter(this);
    // Hidden at construction; nothing in this file shows it again.
    link_->hide();

    subPages_ = new QTabWidget(this);
    subPages_->setObjectName(QStringLiteral("高级选择夹4"));
    subPages_->setGeometry(4, 4, 1016, 650);
    // Tab pages are created without a parent; addTab reparents them to the tab widget.
    auto* individual = new QWidget;
    individual->setObjectName(QStringLiteral("IndividualPublicationPage"));
    addPublicationLabel(individual, nullptr, QStringLiteral("选择年份："), 8, 8);
    addList(individual, "成绩公布_年份_超级列表框1", 8, 30, 200, 120);
    addPublicationLabel(individual, nullptr, QStringLiteral("选择模型类别："), 8, 158);
    addList(individual, "成绩公布_模型类别_超级列表框7", 8, 180, 200, 150);
    addPublicationLabel(individual, nullptr, QStringLiteral("选择模型类别子项目："), 8, 338);
    addList(individual, "模型类别_超级列表框8", 8, 360, 200, 150);
    addPublicationLabel(individual, nullptr, QStringLiteral("选择组别："), 8, 518);
    addList(individual, "组别_数据统计_超级列表框1", 8, 540, 200, 70);
    awardsLabel_ = addPublicationLabel(individual, "透明标签100", QStringLiteral("获奖成绩："), 220, 8);
    // Plain text without link style, yet clickable through the same filter as link_.
    awardsLabel_->installEventFilter(this);
    auto* grid = new ui::CellGrid(individual);
    grid->setObjectName(QStringLiteral("高级表格8"));
    grid->setGeometry(220, 30, 780, 580);
    auto* teams = new QWidget;
    teams->setObjectName(QStringLiteral("TeamPublicationPage"));
    subPages_->addTab(individual, QStringLiteral("个人成绩公布"));
    subPages_->addTab(teams, QStringLiteral("团体成绩公布"));
    subPages_->addTab(new QWidget, QStringLiteral("优秀奖公布"));
}

// The dispatcher decides which face the page shows; nothing is read here.
void PublicationPage::load() {}

void PublicationPage::onPublicationLinkClicked() { ui::openWebAddress(app::systemSettings().publicationAddress); }

// Opens the same address as onPublicationLinkClicked.
void PublicationPage::onAwardResultsLinkClicked() { ui::openWebAddress(app::systemSettings().publicationAddress); }

bool PublicationPage::eventFilter(QObject* watched, QEvent* event)
{
    // Only a left-button press counts; the base filter's result is returned, so the press is not
    // swallowed and still reaches the label.
    if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == link_)
            onPublicationLinkClicked();
        else if (watched == awardsLabel_)
            onAwardResultsLinkClicked();
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace results
