/*
 * Drives the paging controls under an athlete grid and keeps the shared context's athletePage and
 * athletePageCount in step with the two number boxes. start and recount only set the count, the
 * current page and the boxes; neither loads anything, so the caller decides when the grid is
 * filled. The previous and next buttons and the page box all go through showPage. showPage writes
 * the page into the context and the box and then calls the loader handed to the constructor.
 */
#include "registration/AthletePager.h"

#include "app/Session.h"
#include "registration/RegistrationRules.h"
#include "ui/ChoiceReads.h"
#include "ui/Named.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace registration {

namespace {
QLineEdit* pageNumberBox(const char* name)
{
    auto* box = ui::named(new QLineEdit, name);
    box->setMaximumWidth(48);
    return box;
}
}  // namespace

AthletePager::AthletePager(EntryFormContext& context, const AthletePagerNames& names, std::function<void()> loadPage,
                           QObject* parent)
    : QObject(parent),
      ctx_(context),
      loadPage_(std::move(loadPage)),
      previousButton_(ui::named(new QPushButton(QStringLiteral("上页")), names.previous)),
      pageBox_(pageNumberBox(names.page)),
      slashLabel_(ui::named(new QLabel(QStringLiteral("/")), names.slash)),
      pageCountBox_(pageNumberBox(names.pageCount)),
      nextButton_(ui::named(new QPushButton(QStringLiteral("下页")), names.next))
{
    // The box shows page 1 before any form is opened, which matches what start later writes.
    pageBox_->setText(QStringLiteral("1"));
    // Only start and recount write the count box; the user cannot type a count that the context
    // does not hold.
    pageCountBox_->setReadOnly(true);
    // A page that cannot be read leaves the grid on the page it shows.
    ui::connectReads(nextButton_, this, &AthletePager::onNextClicked, app::loginConnection);
    ui::connectReads(previousButton_, this, &AthletePager::onPreviousClicked, app::loginConnection);
    ui::connectReads(pageBox_, this, &AthletePager::onPageNumberEntered, app::loginConnection);
}

void AthletePager::addTo(QBoxLayout* row) const
{
    row->addWidget(previousButton_);
    row->addWidget(pageBox_);
    row->addWidget(slashLabel_);
    row->addWidget(pageCountBox_);
    row->addWidget(nextButton_);
}

void AthletePager::start(int pageCount)
{
    ctx_.athletePageCount = pageCount;
    ctx_.athletePage = 1;
    pageBox_->setText(QStringLiteral("1"));
    pageCountBox_->setText(QString::number(pageCount));
}

void AthletePager::recount(int athletes)
{
    ctx_.athletePageCount = athletePageCountFor(athletes);
    pageCountBox_->setText(QString::number(ctx_.athletePageCount));
    // The count can shrink under the current page: with page 3 showing and the recount giving 2
    // pages, the page becomes 2 and the box shows it, but the grid is not reloaded here.
    ctx_.athletePage = clampPage(ctx_.athletePage, ctx_.athletePageCount);
    pageBox_->setText(QString::number(ctx_.athletePage));
}

QString AthletePager::pageText() const { return pageBox_->text(); }

QString AthletePager::pageCountText() const { return pageCountBox_->text(); }

void AthletePager::showPage(int page)
{
    // The context is written before loadPage_ runs, because the loader reads the page from the
    // shared context, not from the box.
    ctx_.athletePage = page;
    pageBox_->setText(QString::number(page));
    loadPage_();
}

void AthletePager::onNextClicked()
{
    // On the last page, and when the count is 0, a click does nothing and nothing is reloaded.
    if (ctx_.athletePage < ctx_.athletePageCount)
        showPage(ctx_.athletePage + 1);
}

void AthletePager::onPreviousClicked()
{
    // On page 1 a click does nothing; pages are counted from 1.
    if (ctx_.athletePage > 1)
        showPage(ctx_.athletePage - 1);
}

void AthletePager::onPageNumberEntered()
{
    // typedPageNumber is given the count so that it can reject an out-of-range page. When it
    // returns nothing, the typed text stays in the box and the grid keeps its page.
    if (const std::optional<int> page = typedPageNumber(pageBox_->text(), ctx_.athletePageCount))
        showPage(*page);
}

}  // namespace registration
