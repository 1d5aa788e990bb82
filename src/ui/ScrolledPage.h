#pragma once
#include <QScrollArea>
#include <QSize>

class QDialog;

// Windows are laid out for 1040 × 770 and their controls stand at fixed
// design positions, while a 1366 × 768 laptop leaves a window about 700
// pixels. So pages and tall dialogs sit in scroll areas: at the design size
// nothing changes, and a smaller window shows scroll bars instead of cutting
// off the lowest controls.
namespace ui {

// Dialogs whose design is taller than this scroll (makeScrollable).
inline constexpr int kTallDialogHeight = 700;

// One page in a scroll area. The page fills the area when there is room and
// never shrinks below its design size; below it the bars appear.
class ScrolledPage : public QScrollArea {
    Q_OBJECT
public:
    explicit ScrolledPage(QWidget* page, QWidget* parent = nullptr);

    QWidget* page() const { return widget(); }

    // The size the page was laid out for. A page that set a minimum size of
    // its own before it was wrapped keeps that one instead.
    void setDesignSize(const QSize& size);
    QSize designSize() const;

private:
    QSize ownMinimum_;
};

// Sizes a top-level window to its design size, but at most to the available
// area of its screen (without task bars), frame included once it is known:
// when the window is shown, and again when the window system first reports
// the frame later.
void fitToAvailableScreen(QWidget* window, const QSize& designSize);

// Where a window whose frame geometry is outer goes so that it fits the
// available area: at most its design size and what the area leaves beside
// the frame (frame: what the frame adds to the window's size), a smaller
// window keeping its size; moved into the area, as far as it fits, when it
// reaches outside.
QRect fittedFrameGeometry(const QRect& outer, const QSize& frame, const QSize& designSize, const QRect& available);

// A dialog laid out with absolute positions for designSize: when it is
// taller than kTallDialogHeight, its controls move into a scroll area that
// fills the dialog, and the dialog opens at most as large as the screen's
// available area. Call it at the end of the dialog's constructor. Returns
// the scroll area, or nullptr when the dialog is short enough.
ScrolledPage* makeScrollable(QDialog* dialog, const QSize& designSize);

}  // namespace ui
