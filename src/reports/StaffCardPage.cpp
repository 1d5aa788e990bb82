/*
 * Builds the sub page that lists the people of one category's schools and prints them as cards,
 * together with judges typed by name. loadStaffCardPage refills the category combo with code and
 * name joined by kSeparator. The generate button splits the chosen text back into code and name,
 * queries the rows of that category within the current report scope, ordered by xx then yhm, and
 * fills the list numbered from 1. The print button turns the list rows and the judge names into
 * cards, lays them out into printSource_ and prints it. listCategoryName_ ties the printed
 * category to the list that was generated, and each load resets it.
 */
#include "reports/StaffCardPage.h"

#include "app/Session.h"
#include "reports/CardLayouts.h"
#include "reports/ReportData.h"
#include "ui/ChoiceReads.h"
#include "ui/Named.h"
#include "ui/ReportList.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace reports {

namespace {
// Joins code and name in each combo entry, and is split on again when generating and printing; a
// name that holds this character keeps only the part after its last occurrence.
const QString kSeparator = QStringLiteral("、");
}  // namespace

StaffCardPage::StaffCardPage(QWidget* parent) : QWidget(parent)
{
    ui::placed(new QLabel(QStringLiteral("选择竞赛模型类别："), this), QStringLiteral("标签32"), {10, 10, 140, 24});
    categories_ = ui::placed(new QComboBox(this), QStringLiteral("模型类别_组合框2"), {150, 10, 300, 24});
    // Though named list, this is the generate button; it is wired through ui::connectReads, while
    // the print button uses a plain connect.
    auto* list = ui::placed(new QPushButton(QStringLiteral("生成领队教练信息"), this), QStringLiteral("生成领队_按钮6"),
                        {470, 8, 150, 28});
    ui::placed(new QLabel(QStringLiteral("领队及教练信息："), this), QStringLiteral("透明标签74"), {10, 44, 300, 20});
    list_ = ui::placed(new ui::ReportList(this), QStringLiteral("领队教练_超级列表框1"), {10, 64, 1000, 440});
    list_->setColumns({{QStringLiteral("序号"), 50},
                       {QStringLiteral("参赛单位"), 300},
                       {QStringLiteral("参赛人数"), 80},
                       {QStringLiteral("领队"), 100},
                       {QStringLiteral("领队电话"), 150},
                       {QStringLiteral("教练"), 100},
                       {QStringLiteral("教练电话"), 150}});
    ui::placed(new QLabel(QStringLiteral("裁判人员："), this), QStringLiteral("透明标签75"), {10, 514, 80, 24});
    judges_ = ui::placed(new QLineEdit(this), QStringLiteral("裁判_编辑框4"), {90, 514, 700, 24});
    ui::placed(new QLabel(QStringLiteral("* 裁判姓名之间请用顿号（、）隔开。"), this), QStringLiteral("透明标签76"),
           {90, 542, 400, 20});
    auto* print = ui::placed(new QPushButton(QStringLiteral("合并生成打印证件"), this), QStringLiteral("打印证件_按钮17"),
                         {860, 580, 150, 30});
    ui::connectReads(list, this, &StaffCardPage::onListLeadersAndCoachesClicked, app::loginConnection);
    connect(print, &QPushButton::clicked, this, &StaffCardPage::onPrintStaffCardsClicked);
}

void StaffCardPage::loadStaffCardPage()
{
    categories_->clear();
    list_->removeAllRows();
    listCategoryName_.reset();
    for (const reports::CategoryRow& c :
         reports::readEnabledCategories(app::loginConnection()).value_or(QList<reports::CategoryRow>()))
        categories_->addItem(c.code + kSeparator + c.name);
    // Leaves no category chosen, so the combo text stays empty until the user picks one.
    categories_->setCurrentIndex(-1);
}

void StaffCardPage::onListLeadersAndCoachesClicked()
{
    list_->removeAllRows();
    const QString text = categories_->currentText();
    // For an entry "X1、Y" the code is "X1" and the name "Y"; with nothing chosen both are empty.
    const QString code = text.section(kSeparator, 0, 0);
    listCategoryName_ = text.section(kSeparator, -1);
    const scoring::SqlCondition scope = reports::currentReportScope().condition();
    // Values are bound in placeholder order: the category code for mxlb=? first, then the scope's
    // values for its condition text.
    QVariantList values{code};
    values += scope.values;
    db::ResultSet r = db::runQuery(
        app::loginConnection(),
        QStringLiteral("select xx,csrs,ldxm,lddh,jlxm,jldh from zvk_bmxxb where mxlb=? and ") + scope.text +
            QStringLiteral(" order by xx,yhm"),
        values);
    int n = 0;
    for (r.seekRow(0); !r.atEnd(); r.nextRow())
        list_->addRow({QString::number(++n), r.readText(QStringLiteral("xx")), r.readText(QStringLiteral("csrs")),
                       r.readText(QStringLiteral("ldxm")), r.readText(QStringLiteral("lddh")),
                       r.readText(QStringLiteral("jlxm")), r.readText(QStringLiteral("jldh"))});
}

void StaffCardPage::onPrintStaffCardsClicked()
{
    QList<reports::StaffListRow> rows;
    for (int i = 0; i < list_->rowCount(); ++i)
        rows << reports::StaffListRow{list_->text(i, 1), list_->text(i, 3), list_->text(i, 5)};
    const QList<reports::StaffCard> cards = reports::buildStaffCards(rows, judges_->text());
    // When no card is built, printSource_ keeps its previous layout and nothing is printed.
    if (cards.isEmpty())
        return;
    // The cards name the category the list was made for, not one chosen
    // in the combo since.
    const QString category = listCategoryName_.value_or(categories_->currentText().section(kSeparator, -1));
    reports::layOutStaffCards(printSource_, cards, category, app::loginState().hostUnitName,
                              app::loginState().serverNow);
    ui::printTable(printSource_, this, QStringLiteral("证件"));
}

}  // namespace reports
