/*
 * Drives the check-in page as a cascade: loading fills the competition combo, a competition fills
 * the unit combo, a unit fills the category list, and a category reads that unit's form, items and
 * category rules and hands them to the form and athlete panels. Each step first clears everything
 * below it, so no panel keeps data from an earlier choice. Each combo item carries a 1-based
 * position into the parallel code and name lists of ctx_. The competition, unit, category and form
 * reads are held to the reviewer's venue. Both panels share ctx_ and read the current choice
 * through chosen().
 */
#include "checkin/CheckInPage.h"

#include "app/Session.h"
#include "checkin/CheckInAthletePanel.h"
#include "checkin/CheckInFormPanel.h"
#include "checkin/CheckInRules.h"
#include "checkin/CheckInStore.h"
#include "db/Codes.h"
#include "registration/EntryFormStore.h"
#include "registration/RegistrationRules.h"
#include "ui/ChoiceReads.h"
#include "ui/ListReread.h"
#include "ui/ReadFailure.h"
#include "ui/ReportList.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace checkin {

using registration::CategoryRules;
using registration::FormRead;
using registration::athletePageCountFor;
using registration::offeredHostUnits;
using registration::readCategoryRules;
using registration::readEntryForm;

// The form panel is built before the athlete panel because the athlete panel is given form_ as an
// argument.
CheckInPage::CheckInPage(QWidget* parent) : QWidget(parent)
{
    competitionCombo_ = new QComboBox;
    competitionCombo_->setObjectName(QStringLiteral("组合框4"));
    unitCombo_ = new QComboBox;
    unitCombo_->setObjectName(QStringLiteral("组合框3"));
    categoryList_ = new ui::ReportList;
    categoryList_->setObjectName(QStringLiteral("模型类别_超级列表框5"));
    categoryList_->setColumns({{QStringLiteral("类别代码"), 68}, {QStringLiteral("模型类别名称"), 240}});
    itemList_ = new ui::ReportList;
    itemList_->setObjectName(QStringLiteral("模型类别_超级列表框4"));
    itemList_->setColumns({{QStringLiteral("项目码"), 55}, {QStringLiteral("模型子项目名称"), 240}});
    // The accessor calls chosen() each time it is used, so the panels see the current category row
    // and unit, not those at construction.
    auto accessor = [this] { return chosen(); };
    form_ = new CheckInFormPanel(ctx_, accessor);
    athletes_ = new CheckInAthletePanel(ctx_, accessor, form_);

    categoryList_->setFixedHeight(110);
    itemList_->setFixedHeight(110);
    auto* choices = new QGridLayout;
    choices->addWidget(new QLabel(QStringLiteral("1.选择竞赛：")), 0, 0);
    choices->addWidget(competitionCombo_, 0, 1);
    choices->addWidget(new QLabel(QStringLiteral("　选择学校：")), 1, 0);
    choices->addWidget(unitCombo_, 1, 1);
    choices->setColumnStretch(1, 1);
    auto* left = new QVBoxLayout;
    left->addLayout(choices);
    left->addWidget(categoryList_);
    left->addWidget(new QLabel(QStringLiteral("当前选择模型类别子项目：")));
    left->addWidget(itemList_);
    left->addStretch();
    auto* top = new QHBoxLayout;
    top->addLayout(left, 2);
    top->addWidget(form_, 5);
    auto* frame = new QGroupBox(QStringLiteral("报到审核"));
    auto* inner = new QVBoxLayout(frame);
    inner->addLayout(top, 0);
    inner->addWidget(athletes_, 1);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(4, 4, 4, 4);
    page->addWidget(frame);

    ui::connectReads(competitionCombo_, this, &CheckInPage::onCheckInCompetitionSelected, app::loginConnection);
    ui::connectReads(unitCombo_, this, &CheckInPage::onCheckInUnitSelected, app::loginConnection);
    ui::connectReads(categoryList_, this, &CheckInPage::onCheckInCategorySelected, app::loginConnection);
    // The athlete panel hears of stored and deleted forms through the form panel's signals, not
    // through the page.
    connect(form_, &CheckInFormPanel::formConfirmed, athletes_, &CheckInAthletePanel::onFormConfirmed);
    connect(form_, &CheckInFormPanel::formDeleted, athletes_, &CheckInAthletePanel::onFormDeleted);
    // A confirmation refused for a change by another user: the form and its
    // athletes as stored now.
    connect(form_, &CheckInFormPanel::formChangedElsewhere, this,
            [this] { ui::runReads(this, app::loginConnection(), [this] { onCheckInCategorySelected(); }); });
    // After a save whose outcome is unknown: the chosen unit's form and
    // athletes as stored now.
    ui::setListReader(this, [this] { onCheckInCategorySelected(); }, app::loginConnection);
}

// Both a selected category row and a non-empty unit account are needed. Column 0 of the row holds
// the category code and column 1 its name, as the constructor set the columns.
std::optional<CheckInChoice> CheckInPage::chosen() const
{
    const int row = categoryList_->selectedRow();
    const QString account = ctx_.chosenCheckInAccount();
    if (row < 0 || account.isEmpty())
        return std::nullopt;
    return CheckInChoice{account, {categoryList_->text(row, 0), categoryList_->text(row, 1)}};
}

// Clears the category and item lists and both panels, and passes true so the five school-group
// radios are shown again.
void CheckInPage::resetBelowCompetition()
{
    {
        // Blocked so that emptying the list emits nothing that connectReads could turn into a
        // category read on a half-cleared page.
        const QSignalBlocker quiet(categoryList_);
        categoryList_->removeAllRows();
    }
    itemList_->removeAllRows();
    form_->resetForChoice(true);
    athletes_->resetForChoice();
}

// Empties everything each time the page is shown. Competitions are then filled only for a super
// user or a unit account with a host unit; any other login, or a failed read, leaves the page
// empty.
void CheckInPage::loadCheckInPage()
{
    competitionCombo_->clear();
    ctx_.checkInCategoryCodes.clear();
    ctx_.checkInCategoryNames.clear();
    unitCombo_->clear();
    ctx_.checkInUnitAccounts.clear();
    ctx_.checkInUnitNames.clear();
    // 0 means no unit is chosen; positions from 1 index the unit lists.
    ctx_.checkInChosenUnit = 0;
    resetBelowCompetition();
    const app::LoginState& login = app::loginState();
    if (reviewerOf(login.currentUserRole, login.hostUnitName) == Reviewer::None)
        return;
    const auto competitions =
        readCheckInCompetitions(app::loginConnection(), reviewerVenue(login.currentUserRole, login.hostUnitName));
    if (!competitions)
        return;
    for (const CodeName& c : *competitions) {
        ctx_.checkInCategoryCodes << c.code;
        ctx_.checkInCategoryNames << c.name;
        // The item data is the 1-based position just appended: after the first competition the
        // list size is 1, so combo item 0 carries 1, which maps back to
        // checkInCategoryCodes.at(0).
        competitionCombo_->addItem(c.code + QLatin1Char('.') + c.name, static_cast<int>(ctx_.checkInCategoryCodes.size()));
    }
    // Nothing stays selected, so the reviewer must choose a competition before any units are read.
    // If this emits a selection, currentData() is invalid, toInt() gives 0, and the handler only
    // resets.
    competitionCombo_->setCurrentIndex(-1);
}

void CheckInPage::onCheckInCompetitionSelected()
{
    unitCombo_->clear();
    ctx_.checkInUnitAccounts.clear();
    ctx_.checkInUnitNames.clear();
    ctx_.checkInChosenUnit = 0;
    resetBelowCompetition();
    // An empty item gives 0 and a stale one may give a number out of range. Either of these, or a
    // login that may not review, stops the handler after the reset.
    const int position = competitionCombo_->currentData().toInt();
    const app::LoginState& login = app::loginState();
    if (position < 1 || position > ctx_.checkInCategoryCodes.size() ||
        reviewerOf(login.currentUserRole, login.hostUnitName) == Reviewer::None)
        return;
    // position is 1-based, hence at(position - 1).
    const auto units = readRegisteredUnits(app::loginConnection(), ctx_.checkInCategoryCodes.at(position - 1),
                                           reviewerVenue(login.currentUserRole, login.hostUnitName));
    if (!units)
        return;
    for (const RegisteredUnit& u : *units) {
        ctx_.checkInUnitAccounts << u.account;
        ctx_.checkInUnitNames << u.name;
        unitCombo_->addItem(u.name, static_cast<int>(ctx_.checkInUnitAccounts.size()));
    }
    unitCombo_->setCurrentIndex(-1);
}

// The unit combo keeps its list here; only what lies below it is cleared. Passing false means the
// school-group radios are not shown again.
void CheckInPage::onCheckInUnitSelected()
{
    {
        const QSignalBlocker quiet(categoryList_);
        categoryList_->removeAllRows();
    }
    itemList_->removeAllRows();
    form_->resetForChoice(false);
    athletes_->resetForChoice();
    const int position = unitCombo_->currentData().toInt();
    // An invalid position leaves 0: with no current item, currentData() is invalid and toInt()
    // gives 0.
    ctx_.checkInChosenUnit = position >= 1 && position <= ctx_.checkInUnitAccounts.size() ? position : 0;
    const app::LoginState& login = app::loginState();
    if (ctx_.checkInChosenUnit == 0 || reviewerOf(login.currentUserRole, login.hostUnitName) == Reviewer::None)
        return;
    const auto categories = readUnitCategories(app::loginConnection(), ctx_.chosenCheckInAccount(),
                                               reviewerVenue(login.currentUserRole, login.hostUnitName));
    if (!categories)
        return;
    // Filled with signals blocked, so adding rows starts no category read; only the reviewer's
    // selection does.
    const QSignalBlocker quiet(categoryList_);
    for (const CodeName& c : *categories)
        categoryList_->addRow({c.code, c.name});
}

// Also serves as the reread after a refused confirmation and after a save whose outcome is
// unknown. It therefore rebuilds everything from what is stored: it resets both panels, then reads
// the rules, items and form afresh.
void CheckInPage::onCheckInCategorySelected()
{
    itemList_->removeAllRows();
    form_->resetForCategory();
    athletes_->resetForCategory();
    const std::optional<CheckInChoice> choice = chosen();
    if (!choice)
        return;
    db::Connection* c = app::loginConnection();
    const QString code = choice->category.code;
    // Only a successful read replaces the four rule fields in ctx_.
    if (const std::optional<CategoryRules> rules = readCategoryRules(c, code)) {
        ctx_.entryCategoryOpensAt = rules->opensAt;
        ctx_.entryCategoryClosesAt = rules->closesAt;
        ctx_.entryCategoryMaxItemsPerAthlete = rules->maxItemsPerAthlete;
        ctx_.entryCategoryUsesMembership = rules->usesMembership;
    }
    // The member button is shown only when the category's membership flag is Yes.
    athletes_->setMemberButtonVisible(ctx_.entryCategoryUsesMembership == db::YesNoFlag::Yes);
    // The items of the category, ordered by mxxm; this read is not held to the venue.
    db::ResultSet items =
        db::runQuery(c, QStringLiteral("select mxxm, xmmc from zvk_mxxm where lbdm=? order by mxxm"), {code});
    for (items.seekRow(0); !items.atEnd(); items.nextRow())
        itemList_->addRow({items.readText(QStringLiteral("mxxm")), items.readText(QStringLiteral("xmmc"))});

    const app::LoginState& login = app::loginState();
    const FormRead read =
        readEntryForm(c, choice->account, code, reviewerVenue(login.currentUserRole, login.hostUnitName));
    // A failed read is handled like a missing form: the form panel can neither confirm nor delete,
    // and the athlete panel closes.
    if (!read.ok || !read.exists) {
        // Deleted, or moved to another venue, since the lists were filled.
        form_->showNoForm();
        athletes_->closeForm();
        return;
    }
    // The unit name and group go into the shared context, where the panels and the page's dialogs
    // read them.
    ctx_.entryFormUnitName = read.form.unitName;
    ctx_.entryFormGroupCode = read.form.group;
    const bool checkedIn = read.form.checkInFlag == db::CheckInFlag::CheckedIn;
    // A failed host-unit read offers an empty list rather than keeping the form from showing.
    form_->showStoredForm(read.form, offeredHostUnits(c, code).value_or(QStringList{}), checkedIn);
    // The athlete panel's page count is derived from the form's athlete number, and it gets the
    // same checked-in state as the form panel.
    athletes_->openForm(code, athletePageCountFor(read.form.athletes), checkedIn);
}

}  // namespace checkin
