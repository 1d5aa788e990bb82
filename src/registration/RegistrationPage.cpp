/*
 * Lays out the registration page: the category and item lists on the left, the form panel beside
 * them and the athlete panel below. All of them share ctx_ and one accessor that reads the
 * category list's selected row. load refills the category list without firing its selection.
 * Choosing a category runs onRegistrationCategorySelected, which resets both panels and reads the
 * category's rules, items, group sets and host units. It then shows the unit's stored form or an
 * empty one and sets ctx_.entryFormState. Form panel signals go to the athlete panel, and a save
 * refused because of another user's change reruns the whole selection handler.
 */
#include "registration/RegistrationPage.h"

#include "app/Session.h"
#include "db/Codes.h"
#include "registration/AthleteListPanel.h"
#include "registration/EntryFormStore.h"
#include "registration/RegistrationFormPanel.h"
#include "registration/RegistrationRules.h"
#include "ui/ChoiceReads.h"
#include "ui/ListReread.h"
#include "ui/ReadFailure.h"
#include "ui/ReportList.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace registration {

RegistrationPage::RegistrationPage(QWidget* parent) : QWidget(parent)
{
    categoryList_ = new ui::ReportList;
    categoryList_->setObjectName(QStringLiteral("模型类别_超级列表框2"));
    categoryList_->setColumns(
        {{QStringLiteral("类别代码"), 68}, {QStringLiteral("模型类别名称"), 300}, {QStringLiteral("报名日期"), 220}});
    itemList_ = new ui::ReportList;
    itemList_->setObjectName(QStringLiteral("模型类别_超级列表框3"));
    itemList_->setColumns({{QStringLiteral("项目码"), 55}, {QStringLiteral("模型子项目名称"), 300}});
    // One accessor serves both panels, so each asks the list for the selected row at the moment it
    // acts.
    auto accessor = [this] { return chosenCategory(); };
    form_ = new RegistrationFormPanel(ctx_, accessor);
    athletes_ = new AthleteListPanel(ctx_, accessor, form_);

    // The lists and the form keep their height; the athlete grid takes the rest.
    categoryList_->setFixedHeight(140);
    itemList_->setFixedHeight(110);
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("1.选择报名模型类别：")));
    left->addWidget(categoryList_);
    left->addWidget(new QLabel(QStringLiteral("当前选择模型类别子项目：")));
    left->addWidget(itemList_);
    left->addStretch();
    auto* top = new QHBoxLayout;
    top->addLayout(left, 2);
    top->addWidget(form_, 5);
    auto* frame = new QGroupBox(QStringLiteral("参赛报名"));
    auto* inner = new QVBoxLayout(frame);
    inner->addLayout(top, 0);
    inner->addWidget(athletes_, 1);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(4, 4, 4, 4);
    page->addWidget(frame);

    // Selecting a category runs the handler through ui::connectReads with the login connection.
    ui::connectReads(categoryList_, this, &RegistrationPage::onRegistrationCategorySelected, app::loginConnection);
    connect(form_, &RegistrationFormPanel::formInserted, athletes_, &AthleteListPanel::onFormInserted);
    connect(form_, &RegistrationFormPanel::formDeleted, athletes_, &AthleteListPanel::onFormDeleted);
    connect(form_, &RegistrationFormPanel::formUnitRenamed, athletes_, &AthleteListPanel::onFormUnitRenamed);
    // A save refused for a change by another user: the form and its
    // athletes as stored now.
    connect(form_, &RegistrationFormPanel::formChangedElsewhere, this,
            [this] { ui::runReads(this, app::loginConnection(), [this] { onRegistrationCategorySelected(); }); });
    // After a save whose outcome is unknown: the chosen category's form and
    // athletes as stored now.
    ui::setListReader(this, [this] { onRegistrationCategorySelected(); }, app::loginConnection);
}

// Row -1 means nothing is selected. The code comes from column 0 and the name from column 1, in
// the column order set in the constructor.
std::optional<CategoryChoice> RegistrationPage::chosenCategory() const
{
    const int row = categoryList_->selectedRow();
    if (row < 0)
        return std::nullopt;
    return CategoryChoice{categoryList_->text(row, 0), categoryList_->text(row, 1)};
}

void RegistrationPage::load()
{
    // The blocker silences the list while its rows are removed and added, so refilling never runs
    // the selection handler; it ends with this function.
    const QSignalBlocker quiet(categoryList_);
    categoryList_->removeAllRows();
    form_->showGroupFamily(false);
    for (const CategoryRow& c : readEnabledCategories(app::loginConnection()))
        categoryList_->addRow({c.code, c.name, categoryPeriodText(c.opensAt, c.closesAt)});
}

void RegistrationPage::onRegistrationCategorySelected()
{
    itemList_->removeAllRows();
    form_->resetForCategory();
    athletes_->resetForCategory();
    const std::optional<CategoryChoice> category = chosenCategory();
    if (!category)
        return;
    db::Connection* c = app::loginConnection();
    const QString code = category->code;

    // ctx_'s period, item limit and membership flag are written only when the rules can be read.
    if (const std::optional<CategoryRules> rules = readCategoryRules(c, code)) {
        ctx_.entryCategoryOpensAt = rules->opensAt;
        ctx_.entryCategoryClosesAt = rules->closesAt;
        ctx_.entryCategoryMaxItemsPerAthlete = rules->maxItemsPerAthlete;
        ctx_.entryCategoryUsesMembership = rules->usesMembership;
    }
    form_->enableSave();
    // The category code is bound as a parameter. Items come back in mxxm order and fill the item
    // list row by row.
    db::ResultSet items = db::runQuery(c, QStringLiteral("select mxxm, xmmc from zvk_mxxm where lbdm=? order by mxxm"), {code});
    for (items.seekRow(0); !items.atEnd(); items.nextRow())
        itemList_->addRow({items.readText(QStringLiteral("mxxm")), items.readText(QStringLiteral("xmmc"))});
    const std::optional<QList<int>> sets = categoryGroupSets(c, code);
    // The upper family is shown when the largest set value is above 31: sets {3, 40} give 40, so
    // it is upper, and an empty list gives school. If the sets cannot be read, the family is left
    // as it was.
    if (sets)
        form_->showGroupFamily(!sets->isEmpty() && *std::max_element(sets->begin(), sets->end()) > 31);
    // The member button appears only for YesNoFlag::Yes.
    athletes_->setMemberButtonVisible(ctx_.entryCategoryUsesMembership == db::YesNoFlag::Yes);
    form_->setHostUnits(offeredHostUnits(c, code).value_or(QStringList{}));

    const FormRead read = readEntryForm(c, app::loginState().currentUserName, code);
    // If the form read fails, both panels stay as reset and ctx_.entryFormState keeps its earlier
    // value.
    if (!read.ok)
        return;
    if (read.exists) {
        ctx_.entryFormState = 2;
        ctx_.entryFormUnitName = read.form.unitName;
        ctx_.entryFormGroupCode = read.form.group;
        form_->showStoredForm(read.form);
        // The athlete panel opens on as many pages as athletePageCountFor gives for the form's
        // athlete count.
        athletes_->openForm(code, athletePageCountFor(read.form.athletes));
    } else {
        ctx_.entryFormState = 1;
        // If the sets could not be read, an empty list is passed to groupsOfferedBySets.
        form_->showEmptyForm(groupsOfferedBySets(sets.value_or(QList<int>{})));
        athletes_->closeForm();
    }
}

}  // namespace registration
