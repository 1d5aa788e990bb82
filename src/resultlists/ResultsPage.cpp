/*
 * Builds the 成绩统计 page and keeps its ResultsPageContext in step with the choices made on it.
 * Choosing a category lists its items. Choosing an item resets the filters, refills the group,
 * host unit and school choices and fills the individual grid. Each later filter change rewrites
 * one clause of the context and refills that grid. The team grid is read only when its tab is
 * opened. The action and list panels share the same context and grid panels, so what they compute,
 * print or export follows the current choices.
 */
#include "resultlists/ResultsPage.h"

#include "app/ChoiceTexts.h"
#include "app/Session.h"
#include "db/Codes.h"
#include "resultlists/ResultListsPanel.h"
#include "results/IndividualGridLayout.h"
#include "results/IndividualResultsPanel.h"
#include "results/ResultsActionsPanel.h"
#include "results/TeamResultsPanel.h"
#include "ui/ChoiceReads.h"
#include "ui/ReadFailure.h"
#include "ui/ReportList.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QTabWidget>

namespace resultlists {

namespace {
QLabel* addLabel(QWidget* parent, const char* name, const QString& text, int x, int y, int w = 250)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromUtf8(name));
    label->setGeometry(x, y, w, 20);
    return label;
}
}  // namespace

ResultsPage::ResultsPage(QWidget* parent) : QWidget(parent)
{
    addLabel(this, "透明标签53", QStringLiteral("1、模型类别："), 8, 4);
    categories_ = new ui::ReportList(this);
    categories_->setObjectName(QStringLiteral("模型类别_成绩统计_超级列表框1"));
    categories_->setGeometry(8, 24, 270, 140);
    categories_->setColumns({{QStringLiteral("类别码"), 55}, {QStringLiteral("模型类别名称"), 200}});

    addLabel(this, "透明标签54", QStringLiteral("2、当前选择模型类别子项目："), 8, 168);
    items_ = new ui::ReportList(this);
    items_->setObjectName(QStringLiteral("模型项目_成绩统计_超级列表框1"));
    items_->setGeometry(8, 188, 270, 160);
    items_->setColumns({{QStringLiteral("项目码"), 55}, {QStringLiteral("模型子项目名称"), 300}});

    addLabel(this, "透明标签55", QStringLiteral("3、组别"), 8, 352);
    groups_ = new ui::ReportList(this);
    groups_->setObjectName(QStringLiteral("组别_成绩统计_超级列表框1"));
    groups_->setGeometry(8, 372, 270, 110);
    groups_->setColumns({{QStringLiteral("组别码"), 55}, {QStringLiteral("组别"), 120}});

    addLabel(this, "透明标签79", QStringLiteral("4、定点单位"), 8, 490, 80);
    hostUnits_ = new QComboBox(this);
    hostUnits_->setObjectName(QStringLiteral("定点单位_成绩统计_组合框1"));
    hostUnits_->setGeometry(88, 488, 190, 24);
    addLabel(this, "透明标签77", QStringLiteral("5、学校"), 8, 520, 80);
    schools_ = new QComboBox(this);
    schools_->setObjectName(QStringLiteral("学校_成绩统计_组合框1"));
    schools_->setGeometry(88, 518, 190, 24);

    auto* sexFrame = new QGroupBox(QStringLiteral("6、性别"), this);
    sexFrame->setObjectName(QStringLiteral("分组框10"));
    sexFrame->setGeometry(8, 548, 270, 48);
    sexAll_ = new QRadioButton(app::kAllChoice, sexFrame);
    sexAll_->setObjectName(QStringLiteral("成绩统计_单选框6"));
    sexAll_->setGeometry(12, 20, 70, 22);
    sexMale_ = new QRadioButton(QStringLiteral("男"), sexFrame);
    sexMale_->setObjectName(QStringLiteral("成绩统计_单选框5"));
    sexMale_->setGeometry(100, 20, 60, 22);
    sexFemale_ = new QRadioButton(QStringLiteral("女"), sexFrame);
    sexFemale_->setObjectName(QStringLiteral("成绩统计_单选框4"));
    sexFemale_->setGeometry(180, 20, 60, 22);
    sexAll_->setChecked(true);

    subPages_ = new QTabWidget(this);
    subPages_->setObjectName(QStringLiteral("高级选择夹5"));
    subPages_->setGeometry(286, 4, 734, 520);
    // The two grid panels are made without a parent; addTab gives them the tab widget as parent.
    individual_ = new results::IndividualResultsPanel(context_);
    teams_ = new results::TeamResultsPanel(context_);
    subPages_->addTab(individual_, QStringLiteral("个人成绩"));
    subPages_->addTab(teams_, QStringLiteral("团体成绩"));

    actions_ = new results::ResultsActionsPanel(context_, individual_, teams_, this);
    actions_->move(286, 530);
    // Both button panels get the page's context by reference and the same two grid panels.
    lists_ = new ResultListsPanel(context_, individual_, teams_, this);
    lists_->move(286, 594);

    // A choice whose results cannot be read keeps the grid and the filters
    // the computations and deletions act on.
    ui::connectReads(categories_, this, &ResultsPage::onResultsCategorySelected, app::loginConnection);
    ui::connectReads(items_, this, &ResultsPage::onResultsItemSelected, app::loginConnection);
    ui::connectReads(groups_, this, &ResultsPage::onResultsGroupSelected, app::loginConnection);
    ui::connectReads(hostUnits_, this, &ResultsPage::onResultsHostUnitSelected, app::loginConnection);
    ui::connectReads(schools_, this, &ResultsPage::onResultsSchoolSelected, app::loginConnection);
    // Switching the sex choice signals both the button turned off and the one turned on, so only
    // the checked one starts a read. 全部 passes an empty text and means no sex filter.
    for (QRadioButton* radio : {sexAll_, sexMale_, sexFemale_})
        ui::connectReads(radio, this, [this, radio](int) {
            if (radio->isChecked())
                onResultsSexClicked(radio == sexAll_ ? QString() : radio->text());
        }, app::loginConnection);
    connect(subPages_, &QTabWidget::currentChanged, this, &ResultsPage::onResultsSubPageChanged);
}

void ResultsPage::load()
{
    context_.resetOnPageShown();
    // The lists are emptied with their signals blocked, so the selection handlers never run on
    // rows being removed.
    const QSignalBlocker quietCategories(categories_), quietItems(items_), quietGroups(groups_);
    categories_->removeAllRows();
    items_->removeAllRows();
    groups_->removeAllRows();
    hostUnits_->clear();
    schools_->clear();
    individual_->clearRows();
    teams_->clearRows();
    {
        // Returning to the individual tab with signals blocked keeps onResultsSubPageChanged from
        // running during the reset.
        const QSignalBlocker quiet(subPages_);
        subPages_->setCurrentIndex(0);
    }
    loadResultsPage();
}

void ResultsPage::loadResultsPage()
{
    db::ResultSet r =
        db::runQuery(app::loginConnection(), QStringLiteral("SELECT lbdm, lbmc FROM zvk_mxlb ORDER BY scrq, lbdm"));
    for (r.seekRow(0); !r.atEnd(); r.nextRow())
        categories_->addRow({r.readText(QStringLiteral("lbdm")), r.readText(QStringLiteral("lbmc"))});
}

void ResultsPage::showIndividualSubPage() { subPages_->setCurrentIndex(0); }

void ResultsPage::fillIndividualResultsGrid()
{
    const int category = categories_->selectedRow();
    const int item = items_->selectedRow();
    // With no category or item selected an empty code is passed in its place.
    individual_->fillIndividualResultsGrid(category < 0 ? QString() : categories_->text(category, 0),
                                           item < 0 ? QString() : items_->text(item, 0));
}

void ResultsPage::onResultsCategorySelected(int row)
{
    // A negative row means the selection was cleared; the context is left as it was.
    if (row < 0)
        return;
    showIndividualSubPage();
    {
        const QSignalBlocker quiet(items_);
        items_->removeAllRows();
    }
    // The individual grid is emptied at once; it is filled again only when an item of the new
    // category is chosen.
    individual_->clearRows();
    const QString code = categories_->text(row, 0);
    context_.categoryClause = results::equalsFilter("zvk_bmxxb.mxlb", code);
    context_.categoryCode = code;
    context_.categoryName = categories_->text(row, 1);
    // Until an item of this category is chosen no computation may act.
    context_.itemCode.clear();
    context_.itemName.clear();
    db::ResultSet r = db::runQuery(app::loginConnection(),
                                   QStringLiteral("SELECT mxxm, xmmc FROM zvk_mxxm WHERE lbdm=? ORDER BY mxxm"), {code});
    // Items are added with signals blocked, so no item is selected or read until the user picks
    // one.
    const QSignalBlocker quiet(items_);
    for (r.seekRow(0); !r.atEnd(); r.nextRow())
        items_->addRow({r.readText(QStringLiteral("mxxm")), r.readText(QStringLiteral("xmmc"))});
}

void ResultsPage::onResultsItemSelected(int row)
{
    if (row < 0)
        return;
    showIndividualSubPage();
    const QString code = items_->text(row, 0);
    // Filters from the previous item are reset before the new item's clause is set, so its grid
    // starts unfiltered.
    context_.resetFilters();
    context_.itemClause = results::equalsFilter("zvk_xsbm.mxxm", code);
    context_.itemCode = code;
    context_.itemName = items_->text(row, 1);
    // The item title joins code and name with a dot, as in "03.name" for code 03.
    context_.itemTitle = code + QLatin1Char('.') + context_.itemName;

    db::Connection* connection = app::loginConnection();
    {
        const QSignalBlocker quiet(groups_);
        groups_->removeAllRows();
        // Row 0, code "0", is the 全部 choice. Selecting it under the blocker sets no group filter
        // without running onResultsGroupSelected.
        groups_->addRow({QStringLiteral("0"), app::kAllChoice});
        for (int group : results::queryItemGroups(connection, context_.categoryCode, code))
            groups_->addRow({QString::number(group), db::groupNameOrNumber(group)});
        groups_->selectRow(0);
    }
    hostUnits_->clear();
    hostUnits_->addItem(app::kAllChoice);
    hostUnits_->addItems(results::queryItemHostUnits(connection, context_.categoryCode, code));
    hostUnits_->setCurrentIndex(0);
    schools_->clear();
    schools_->addItem(app::kAllChoice);
    schools_->addItems(results::queryItemSchools(connection, context_.categoryCode, code));
    schools_->setCurrentIndex(0);
    sexAll_->setChecked(true);
    // The grid is filled once here, after all filter choices are back at 全部.
    fillIndividualResultsGrid();
}

void ResultsPage::onResultsGroupSelected(int row)
{
    if (row < 0)
        return;
    showIndividualSubPage();
    // Row 0 is 全部: no group clause and no group name on printed lists.
    if (row == 0) {
        context_.groupClause = results::noFilter();
        context_.groupName.clear();
    } else {
        const int code = groups_->text(row, 0).toInt();
        context_.groupClause = results::equalsFilter("zvk_bmxxb.zb", code);
        context_.groupName = groups_->text(row, 1);
    }
    fillIndividualResultsGrid();
}

void ResultsPage::onResultsHostUnitSelected(int index)
{
    if (index < 0)
        return;
    showIndividualSubPage();
    // Index 0 is 全部. COALESCE lets a host unit with no value match the empty text.
    context_.hostUnitClause = index == 0 ? results::noFilter()
                                         : results::equalsFilter("COALESCE(zvk_bmxxb.dddw,'')", hostUnits_->itemText(index));
    fillIndividualResultsGrid();
}

void ResultsPage::onResultsSchoolSelected(int index)
{
    if (index < 0)
        return;
    showIndividualSubPage();
    // Index 0 is 全部. A school with no value matches the empty text through COALESCE.
    context_.schoolClause = index == 0 ? results::noFilter()
                                       : results::equalsFilter("COALESCE(zvk_bmxxb.xx,'')", schools_->itemText(index));
    fillIndividualResultsGrid();
}

void ResultsPage::onResultsSexClicked(const QString& sex)
{
    showIndividualSubPage();
    if (sex.isEmpty()) {
        context_.genderClause = results::noFilter();
    } else {
        context_.genderClause = results::equalsFilter("zvk_xsbm.xb", sex);
    }
    // An empty sex text leaves the sex out of the printed headings.
    context_.genderTitle = sex;
    fillIndividualResultsGrid();
}

void ResultsPage::onResultsSubPageChanged(int index)
{
    // As the main window's pages: a sub page that cannot be read stays as it was.
    if (index != 1)
        return;
    ui::ReadCheck check(app::loginConnection());
    if (!ui::serverAnswers(this, app::loginConnection()))
        return;
    // The team grid is read again each time its tab is opened, with the current context.
    teams_->fillTeamResultsGrid();
    check.failed(this);
}

}  // namespace resultlists
