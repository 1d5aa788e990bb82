#include "ui/ScrolledPage.h"

#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace ui {

ScrolledPage::ScrolledPage(QWidget* page, QWidget* parent) : QScrollArea(parent), ownMinimum_(page->minimumSize())
{
    setObjectName(page->objectName().isEmpty() ? QString() : page->objectName() + QStringLiteral("_滚动区"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidget(page);
}

void ScrolledPage::setDesignSize(const QSize& size)
{
    if (QWidget* p = page())
        p->setMinimumSize(ownMinimum_.isEmpty() ? size : ownMinimum_);
}

QSize ScrolledPage::designSize() const { return page() ? page()->minimumSize() : QSize(); }

namespace {

QSize availableSize(const QWidget* window)
{
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry().size() : QSize();
}

// Once a window is shown its frame is known: if frame and window together
// do not fit the available area, the window is made smaller by the frame
// and moved into the area.
class FrameFit : public QObject {
public:
    FrameFit(QWidget* window, const QSize& designSize) : QObject(window), window_(window), design_(designSize)
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == window_ && event->type() == QEvent::Show) {
            window_->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] {
                fit();
                deleteLater();
            });
        }
        return false;
    }

private:
    void fit()
    {
        const QScreen* screen = window_->screen();
        if (!screen)
            return;
        const QRect available = screen->availableGeometry();
        const QSize frame = window_->frameGeometry().size() - window_->size();
        const QSize fitting = design_.boundedTo(available.size() - frame);
        if (window_->size() != fitting && !window_->isMaximized() && !window_->isFullScreen())
            window_->resize(window_->size().boundedTo(fitting));
        QRect outer = window_->frameGeometry();
        if (!available.contains(outer)) {
            outer.moveLeft(qBound(available.left(), outer.left(), qMax(available.left(), available.right() - outer.width() + 1)));
            outer.moveTop(qBound(available.top(), outer.top(), qMax(available.top(), available.bottom() - outer.height() + 1)));
            window_->move(outer.topLeft());
        }
    }

    QWidget* window_;
    QSize design_;
};

}  // namespace

void fitToAvailableScreen(QWidget* window, const QSize& designSize)
{
    const QSize available = availableSize(window);
    window->resize(available.isEmpty() ? designSize : designSize.boundedTo(available));
    new FrameFit(window, designSize);
}

ScrolledPage* makeScrollable(QDialog* dialog, const QSize& designSize)
{
    if (designSize.height() <= kTallDialogHeight)
        return nullptr;
    // The controls keep their positions on a content widget of the design
    // size; the dialog itself only holds the scroll area.
    auto* content = new QWidget;
    content->setObjectName(dialog->objectName().isEmpty() ? QString() : dialog->objectName() + QStringLiteral("_内容"));
    const QObjectList children = dialog->children();
    for (QObject* child : children) {
        auto* w = qobject_cast<QWidget*>(child);
        if (w && !w->isWindow())
            w->setParent(content);  // keeps its geometry; shown again below unless it was hidden
    }
    for (QObject* child : children)
        if (auto* w = qobject_cast<QWidget*>(child); w && !w->isWindow() && !w->testAttribute(Qt::WA_WState_ExplicitShowHide))
            w->show();
    content->setMinimumSize(designSize);
    auto* area = new ScrolledPage(content, dialog);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(area);
    dialog->setMinimumSize(0, 0);
    dialog->setMaximumSize(designSize);
    fitToAvailableScreen(dialog, designSize);
    return area;
}

}  // namespace ui
