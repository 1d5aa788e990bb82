#pragma once
#include <QObject>
#include <QString>

#include <functional>

#include "registration/EntryFormContext.h"

class QBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace registration {

// The object names a page gives its pager controls; slash may be nullptr.
struct AthletePagerNames {
    const char* previous;
    const char* page;
    const char* slash;
    const char* pageCount;
    const char* next;
};

// 上页, the page box, "/", the page count and 下页 under an athlete grid. It
// keeps the context's athletePage within athletePageCount and has the page's
// own loader fill the grid with athletePage.
class AthletePager : public QObject {
    Q_OBJECT
public:
    AthletePager(EntryFormContext& context, const AthletePagerNames& names, std::function<void()> loadPage,
                 QObject* parent);

    // Adds the controls to row, left to right.
    void addTo(QBoxLayout* row) const;
    // A form was opened with pageCount pages: page 1 is current (the caller
    // loads it).
    void start(int pageCount);
    // The pages for that many athletes, the current page held to them;
    // nothing is loaded.
    void recount(int athletes);

    QString pageText() const;
    QString pageCountText() const;

private:
    void showPage(int page);
    void onPreviousClicked();
    void onNextClicked();
    void onPageNumberEntered();

    EntryFormContext& ctx_;
    std::function<void()> loadPage_;
    QPushButton* previousButton_;
    QLineEdit* pageBox_;
    QLabel* slashLabel_;
    QLineEdit* pageCountBox_;
    QPushButton* nextButton_;
};

}  // namespace registration
