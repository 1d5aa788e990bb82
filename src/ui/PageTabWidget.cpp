#include "ui/PageTabWidget.h"

#include "ui/ScrolledPage.h"

#include <QProxyStyle>
#include <QSignalBlocker>
#include <QTabBar>

namespace ui {

namespace {
// Tabs with less room beside their titles: the main window's sixteen pages
// then all fit its width, with no scroll arrows hiding the last ones.
class CompactTabStyle : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        const int value = QProxyStyle::pixelMetric(metric, option, widget);
        return metric == PM_TabBarTabHSpace ? value / 2 : value;
    }
};
}  // namespace

PageTabWidget::PageTabWidget(const QSize& designSize, QWidget* parent) : QTabWidget(parent), designSize_(designSize)
{
    // The style follows the application's; the tab control owns it and
    // outlives its tab bar.
    auto* style = new CompactTabStyle;
    style->setParent(this);
    tabBar()->setStyle(style);
}

ScrolledPage* PageTabWidget::scrollArea(int index) const { return qobject_cast<ScrolledPage*>(widget(index)); }

QWidget* PageTabWidget::page(int index) const
{
    if (ScrolledPage* area = scrollArea(index))
        return area->page();
    return widget(index);
}

void PageTabWidget::tabInserted(int index)
{
    QTabWidget::tabInserted(index);
    if (!wrapping_ && !scrollArea(index))
        wrap(index);
}

// Swaps the page for a scroll area holding it. The tab keeps its text, icon,
// tip and state, and the swap itself changes no current page.
void PageTabWidget::wrap(int index)
{
    QWidget* page = widget(index);
    const QString text = tabText(index);
    const QIcon icon = tabIcon(index);
    const QString tip = tabToolTip(index);
    const bool enabled = isTabEnabled(index);
    const bool visible = isTabVisible(index);
    const int current = currentIndex();
    wrapping_ = true;
    {
        const QSignalBlocker quiet(this);
        removeTab(index);
        auto* area = new ScrolledPage(page);
        insertTab(index, area, icon, text);
        setTabToolTip(index, tip);
        setTabEnabled(index, enabled);
        setTabVisible(index, visible);
        setCurrentIndex(current);
    }
    wrapping_ = false;
    updatePageDesignSizes();
}

void PageTabWidget::resizeEvent(QResizeEvent* event)
{
    QTabWidget::resizeEvent(event);
    updatePageDesignSizes();
}

void PageTabWidget::showEvent(QShowEvent* event)
{
    QTabWidget::showEvent(event);
    updatePageDesignSizes();
}

// A page's design size is the room it gets while the tab control has its own
// design size: that less the tab bar and frame, which only a laid-out
// (visible) tab control knows.
void PageTabWidget::updatePageDesignSizes()
{
    if (!isVisible() || count() == 0)
        return;
    const QWidget* stack = widget(0)->parentWidget();
    const QSize pageSize = designSize_ - (size() - stack->size());
    for (int i = 0; i < count(); ++i)
        if (ScrolledPage* area = scrollArea(i))
            area->setDesignSize(pageSize);
}

}  // namespace ui
