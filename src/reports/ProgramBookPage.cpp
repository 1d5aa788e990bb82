/*
 * Builds the program-book sub page: a notice list, a category list, a school list filled from the
 * chosen category, and the text box that the chosen pieces are appended to. Choosing a category
 * refills the schools and stores categoryCode_, and choosing a school stores schoolAccount_. These
 * two fields feed the athlete job. Notices are read and appended at once, while the athlete list
 * is built by a worker job that streams its pieces into the box.
 */
#include "reports/ProgramBookPage.h"

#include "app/ChoiceTexts.h"
#include "app/Session.h"
#include "app/WorkerJob.h"
#include "reports/ProgramBookJob.h"
#include "reports/ProgramBookTextBox.h"
#include "reports/ReportData.h"
#include "ui/ChoiceReads.h"
#include "ui/Dialogs.h"
#include "ui/Named.h"
#include "ui/ReportList.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>

namespace reports {

namespace {
}  // namespace

ProgramBookPage::ProgramBookPage(QWidget* parent) : QWidget(parent)
{
    ui::placed(new QLabel(QStringLiteral("文件及通知信息生成"), this), QStringLiteral("标签27"), {10, 6, 300, 20});
    notices_ = ui::placed(new ui::ReportList(this), QStringLiteral("通知_超级列表框1"), {10, 26, 360, 150});
    notices_->setColumns({{QStringLiteral("序号"), 50}, {QStringLiteral("通知"), 300}});
    auto* addNotices =
        ui::placed(new QPushButton(QStringLiteral("添加"), this), QStringLiteral("秩序册通知添加_按钮6"), {290, 180, 80, 26});
    ui::placed(new QLabel(QStringLiteral("参赛运动员生成"), this), QStringLiteral("标签28"), {10, 214, 300, 20});
    categories_ = ui::placed(new ui::ReportList(this), QStringLiteral("模型类别_秩序册超级列表框1"), {10, 234, 360, 160});
    categories_->setColumns({{QStringLiteral("类别码"), 55}, {QStringLiteral("模型类别名称"), 200}});
    schools_ = ui::placed(new ui::ReportList(this), QStringLiteral("学校_超级列表框2"), {10, 400, 360, 180});
    // The hidden second column holds each school's account for onProgramBookSchoolSelected.
    schools_->setColumns({{QStringLiteral("单位"), 300}, {QStringLiteral("用户名"), 0}});
    schools_->setColumnHidden(1, true);
    addAthletes_ =
        ui::placed(new QPushButton(QStringLiteral("添加"), this), QStringLiteral("秩序册名单添加_按钮7"), {290, 586, 80, 26});
    ui::placed(new QLabel(QStringLiteral("秩序册内容"), this), QStringLiteral("标签29"), {384, 6, 200, 20});
    text_ = ui::placed(new ProgramBookTextBox(this), QStringLiteral("编辑框3"), {384, 26, 626, 554});
    ui::placed(new QLabel(QStringLiteral("(*秩序册内容也可复制到文字编辑器如Word、WPS进行编辑打印）"), this),
           QStringLiteral("标签30"), {384, 586, 420, 24});
    auto* clear = ui::placed(new QPushButton(QStringLiteral("清空"), this), QStringLiteral("按钮16"), {820, 586, 90, 26});
    // "打印" has no action: the text is printed from a word processor.
    ui::placed(new QPushButton(QStringLiteral("打印"), this), QStringLiteral("按钮15"), {920, 586, 90, 26});

    ui::connectReads(categories_, this, &ProgramBookPage::onProgramBookCategorySelected, app::loginConnection);
    connect(schools_, &ui::ReportList::rowSelected, this, &ProgramBookPage::onProgramBookSchoolSelected);
    ui::connectReads(addNotices, this, &ProgramBookPage::onProgramBookAddNoticesClicked, app::loginConnection);
    connect(addAthletes_, &QPushButton::clicked, this, &ProgramBookPage::onProgramBookAddAthletesClicked);
    connect(clear, &QPushButton::clicked, this, &ProgramBookPage::onProgramBookClearClicked);
}

void ProgramBookPage::loadProgramBookPage()
{
    // Blocks the two lists' signals so that their selection handlers do not run while rows are
    // removed and added.
    const QSignalBlocker quietCategories(categories_), quietSchools(schools_);
    notices_->removeAllRows();
    categories_->removeAllRows();
    schools_->removeAllRows();
    // The book text is discarded as well, each time the reports page shows this tab.
    text_->clear();
    db::ResultSet r = db::runQuery(app::loginConnection(), QStringLiteral("select xh,bt from zvk_xxb order by xh"));
    // Row 0 is the all choice; onProgramBookAddNoticesClicked turns row 0 into an empty number, so
    // the 0 here is never queried.
    notices_->addRow({QStringLiteral("0"), app::kAllChoice});
    for (r.seekRow(0); !r.atEnd(); r.nextRow())
        notices_->addRow({r.readText(QStringLiteral("xh")), r.readText(QStringLiteral("bt"))});
    // A failed category read leaves the list empty.
    for (const reports::CategoryRow& c :
         reports::readEnabledCategories(app::loginConnection()).value_or(QList<reports::CategoryRow>()))
        categories_->addRow({c.code, c.name});
}

void ProgramBookPage::onProgramBookCategorySelected()
{
    const int row = categories_->selectedRow();
    if (row < 0)
        return;
    categoryCode_ = categories_->text(row, 0);
    const QSignalBlocker quiet(schools_);
    schools_->removeAllRows();
    // The all row's hidden 0 is never used: onProgramBookSchoolSelected maps row 0 to an empty
    // account.
    schools_->addRow({app::kAllChoice, QStringLiteral("0")});
    // The same host-unit scope the athlete job builds from the login's host unit, so the schools
    // listed are the ones whose forms the job reads.
    const scoring::SqlCondition scope = reports::currentReportScope().condition();
    // Placeholder order: the category for mxlb, then the scope's values for its text.
    QVariantList values{categoryCode_};
    values += scope.values;
    db::ResultSet r = db::runQuery(
        app::loginConnection(),
        QStringLiteral("select xx,yhm from zvk_bmxxb where mxlb=? and ") + scope.text + QStringLiteral(" order by xx,yhm"),
        values);
    for (r.seekRow(0); !r.atEnd(); r.nextRow())
        schools_->addRow({r.readText(QStringLiteral("xx")), r.readText(QStringLiteral("yhm"))});
}

void ProgramBookPage::onProgramBookSchoolSelected()
{
    const int row = schools_->selectedRow();
    if (row < 0)
        return;
    // An empty account makes buildProgramBookAthletes skip the account filter and list every
    // school.
    schoolAccount_ = row == 0 ? QString() : schools_->text(row, 1);
}

void ProgramBookPage::onProgramBookAddNoticesClicked()
{
    const int row = notices_->selectedRow();
    if (row < 0)
        return;
    const std::optional<QList<reports::Notice>> notices =
        reports::readNotices(app::loginConnection(), row == 0 ? QString() : notices_->text(row, 0));
    for (const reports::Notice& n : notices.value_or(QList<reports::Notice>()))
        text_->appendProgramBookText(reports::noticeBlock(n));
}

app::WorkerJob* ProgramBookPage::onProgramBookAddAthletesClicked()
{
    // Both a category and a school row must be selected; otherwise no job starts.
    if (categories_->selectedRow() < 0 || schools_->selectedRow() < 0) {
        ui::showMessage(this, QStringLiteral("请选择生成条件！"));
        return nullptr;
    }
    // Disabled until the job finishes, so a second job cannot be started from this button while
    // one runs.
    addAthletes_->setEnabled(false);
    // The request is built and captured by value now, so selections changed during the job do not
    // affect it.
    const reports::ProgramBookRequest request{categoryCode_, schoolAccount_, app::loginState().hostUnitName};
    // QPointer turns null if the widget is deleted, so the callbacks below check it before
    // touching the box or the button.
    const QPointer<ProgramBookTextBox> box(text_);
    const QPointer<QPushButton> button(addAthletes_);
    return app::WorkerJob::start(
        [request](app::WorkerContext& ctx) {
            // The work reads through the job's own connection, ctx.database(), not the login
            // connection; each text piece goes out through ctx.progress.
            reports::buildProgramBookAthletes(ctx.database(), request,
                                              [&ctx](const QString& piece) { ctx.progress(piece); });
        },
        [box, button](app::WorkerJob* job) {
            // Connected with the job as context, so these connections end with the job; pieces are
            // appended in the order they are reported.
            connect(job, &app::WorkerJob::progressReported, job, [box](const QString& piece) {
                if (box)
                    box->appendProgramBookText(piece);
            });
            connect(job, &app::WorkerJob::finished, job, [button] {
                if (button)
                    button->setEnabled(true);
            });
        });
}

void ProgramBookPage::onProgramBookClearClicked()
{
    // Only the text is cleared; the lists and the stored choices stay.
    text_->clear();
}

}  // namespace reports
