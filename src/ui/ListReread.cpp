#include "ui/ListReread.h"

#include "ui/ReadFailure.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace ui {

namespace {

// A view's reader, a child of the view so that it goes with it. While the
// view waits for its re-read it watches every event of the program for the
// first user action inside the view.
class ListReader : public QObject {
public:
    ListReader(QWidget* view, std::function<void()> reread, ReadConnection connection)
        : QObject(view), view_(view), reread_(std::move(reread)), connection_(connection)
    {
    }

    bool isStale() const { return stale_; }

    void markStale()
    {
        if (stale_)
            return;
        stale_ = true;
        QCoreApplication::instance()->installEventFilter(this);
    }

    void markFresh()
    {
        if (!stale_)
            return;
        stale_ = false;
        QCoreApplication::instance()->removeEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!stale_ || !isUserAction(event->type()))
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || (widget != view_ && !view_->isAncestorOf(widget)))
            return false;
        if (runReads(view_, connection_(), reread_))
            markFresh();
        // The action itself is not carried out: it was meant for the rows
        // shown before, which the read may just have replaced.
        return true;
    }

private:
    static bool isUserAction(QEvent::Type type)
    {
        return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick || type == QEvent::KeyPress;
    }

    QWidget* view_;
    std::function<void()> reread_;
    ReadConnection connection_;
    bool stale_ = false;
};

ListReader* readerOf(const QWidget* view)
{
    if (view)
        for (QObject* child : view->children())
            if (auto* reader = dynamic_cast<ListReader*>(child))
                return reader;
    return nullptr;
}

}  // namespace

void setListReader(QWidget* view, std::function<void()> reread, ReadConnection connection)
{
    delete readerOf(view);
    new ListReader(view, std::move(reread), connection);
}

bool hasListReader(const QWidget* view) { return readerOf(view) != nullptr; }

namespace {
ListReader* nearestReader(QWidget* from)
{
    for (QWidget* w = from; w; w = w->parentWidget())
        if (ListReader* reader = readerOf(w))
            return reader;
    return nullptr;
}
}  // namespace

void rereadOnNextAction(QWidget* from)
{
    if (ListReader* reader = nearestReader(from))
        reader->markStale();
}

void listsWereRead(QWidget* view)
{
    if (ListReader* reader = nearestReader(view))
        reader->markFresh();
}

bool waitsForReread(const QWidget* view)
{
    const ListReader* reader = readerOf(view);
    return reader && reader->isStale();
}

}  // namespace ui
