#include "ui/ScrolledPage.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace ui {

namespace {

bool takesWheelForValue(const QWidget* w) { return qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w); }

ScrolledPage* enclosingArea(const QWidget* w)
{
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (auto* area = qobject_cast<ScrolledPage*>(p))
            return area;
    return nullptr;
}

// Only a click or the tab key gives such a box the focus.
void takeNoFocusFromWheel(QWidget* w)
{
    if (w->focusPolicy() == Qt::WheelFocus)
        w->setFocusPolicy(Qt::StrongFocus);
}

// Combo boxes, spin boxes and date boxes change their value when the wheel
// turns over them, focused or not: the wheel that scrolls a page would
// change whatever box passes under the pointer. On a scrolled page they take
// the wheel only once focused; before that it scrolls the page.
class WheelGuard : public QObject {
public:
    static void install()
    {
        static WheelGuard* guard = nullptr;
        if (!guard && qApp) {
            guard = new WheelGuard(qApp);
            qApp->installEventFilter(guard);
        }
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::Wheel && type != QEvent::Polish)
            return false;
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w || !takesWheelForValue(w))
            return false;
        ScrolledPage* area = enclosingArea(w);
        if (!area)
            return false;
        if (type == QEvent::Polish) {  // a box added to the page later
            takeNoFocusFromWheel(w);
            return false;
        }
        if (w->hasFocus())
            return false;
        QCoreApplication::sendEvent(area->viewport(), event);
        event->accept();
        return true;
    }

private:
    using QObject::QObject;
};

}  // namespace

ScrolledPage::ScrolledPage(QWidget* page, QWidget* parent) : QScrollArea(parent), ownMinimum_(page->minimumSize())
{
    WheelGuard::install();
    for (QWidget* w : page->findChildren<QWidget*>())
        if (takesWheelForValue(w))
            takeNoFocusFromWheel(w);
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

// A shown window is fitted once its frame is known: right after it is shown,
// and again when the window system first reports a frame, which X11 window
// managers do only after they have framed the window (at show the frame
// then counts nothing, and a window as tall as the area would reach below
// it by its title bar). Moving or resizing the window later is the user's.
class FrameFit : public QObject {
public:
    FrameFit(QWidget* window, const QSize& designSize) : QObject(window), window_(window), design_(designSize)
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != window_)
            return false;
        switch (event->type()) {
        case QEvent::Show:
            shown_ = true;
            fitSoon();
            break;
        case QEvent::Move:
        case QEvent::Resize:
            if (shown_ && frame() != fittedFrame_)
                fitSoon();
            break;
        default:
            break;
        }
        return false;
    }

private:
    QSize frame() const { return window_->frameGeometry().size() - window_->size(); }

    void fitSoon()
    {
        if (pending_)
            return;
        pending_ = true;
        QTimer::singleShot(0, this, [this] {
            pending_ = false;
            fit();
        });
    }

    void fit()
    {
        const QScreen* screen = window_->screen();
        // A maximized or full-screen window has the screen's size: it is
        // fitted once it is a normal window.
        if (!screen || window_->isMaximized() || window_->isFullScreen())
            return;
        fittedFrame_ = frame();
        const QRect outer = window_->frameGeometry();
        const QRect fitted = fittedFrameGeometry(outer, fittedFrame_, design_, screen->availableGeometry());
        if (fitted.size() != outer.size())
            window_->resize(fitted.size() - fittedFrame_);
        if (fitted.topLeft() != outer.topLeft())
            window_->move(fitted.topLeft());
        if (!fittedFrame_.isNull()) {  // fitted with its frame: done
            window_->removeEventFilter(this);
            deleteLater();
        }
    }

    QWidget* window_;
    QSize design_;
    QSize fittedFrame_;  // the frame of the last fit; invalid before it
    bool shown_ = false;
    bool pending_ = false;
};

}  // namespace

QRect fittedFrameGeometry(const QRect& outer, const QSize& frame, const QSize& designSize, const QRect& available)
{
    // The window no larger than its design size and than the area leaves it
    // beside its frame; a smaller window keeps its size.
    const QSize window = (outer.size() - frame).boundedTo(designSize.boundedTo(available.size() - frame));
    QRect fitted(outer.topLeft(), window + frame);
    if (!available.contains(fitted)) {
        fitted.moveLeft(qBound(available.left(), fitted.left(), qMax(available.left(), available.right() - fitted.width() + 1)));
        fitted.moveTop(qBound(available.top(), fitted.top(), qMax(available.top(), available.bottom() - fitted.height() + 1)));
    }
    return fitted;
}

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
