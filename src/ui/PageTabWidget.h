#pragma once
#include <QSize>
#include <QTabWidget>

namespace ui {

class ScrolledPage;

// The main window's tab control. Every page added to it, by addTab or
// insertTab, is put in a ScrolledPage of its own, so a page never needs to
// know about scrolling. The pages keep the size they have when the tab
// control has its design size; a smaller tab control shows scroll bars. Its
// tabs are compact, so that many fit the design width.
class PageTabWidget : public QTabWidget {
    Q_OBJECT
public:
    PageTabWidget(const QSize& designSize, QWidget* parent = nullptr);

    // The page of a tab (not its scroll area); nullptr for no such tab.
    QWidget* page(int index) const;
    ScrolledPage* scrollArea(int index) const;

protected:
    void tabInserted(int index) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void wrap(int index);
    void updatePageDesignSizes();

    QSize designSize_;
    bool wrapping_ = false;
};

}  // namespace ui
