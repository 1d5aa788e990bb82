/*
 * Builds the 项目统计 page. It holds category, group and item lists, a host unit combo, sex and
 * check-in radio buttons, a school list of registration forms and a read-only athlete grid, plus a
 * statistics button and two export buttons. Every choice writes its part of one filters_ value and
 * refills what depends on it. The school list and the grid are refilled through
 * refillSchoolsAndGrid; the grid alone through fillEntryStatisticsAthleteGrid. Their SQL comes
 * from schoolListQuery, athleteGridQuery and studentExportQuery, under currentStatisticsAccess. A
 * category choice resets every other filter. It sets refreshing_ while it does so, and the other
 * list and combo handlers return at once while it is set.
 */
#include "reports/EntryStatisticsPage.h"

#include "app/ChoiceTexts.h"
#include "app/ExportJob.h"
#include "app/Session.h"
#include "db/Codes.h"
#include "exchange/SheetExport.h"
#include "reports/ParticipationStatisticsWindow.h"
#include "ui/ChoiceReads.h"
#include "ui/Dialogs.h"
#include "ui/Named.h"
#include "ui/ReadDialog.h"
#include "ui/ReadOnlyGrid.h"
#include "ui/ReportList.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

namespace reports {

namespace {
constexpr int kSchoolColumns = 25;
// The last school column, hidden. It holds the account (yhm), because kFormColumns ends with yhm
// and texts[0] is 序号, which shifts every form column up by one.
constexpr int kAccountColumn = 24;

const char* const kSchoolTitles[kSchoolColumns] = {
    "序号",           "单位",           "单位地址",       "邮政编码",   "联系电话",     "模型类别",   "组别",
    "预计人数",       "参赛人数",       "参赛人项",       "定点单位",   "领队姓名",     "领队电话",   "教练姓名",
    "教练电话",       "领队教练男住宿", "领队教练男住宿天", "领队教练女住宿", "领队教练女住宿天", "学生男住宿",
    "学生男住宿天",   "学生女住宿",     "学生女住宿天",   "报到否",     "用户名"};
// Width 0 for the hidden account column.
const int kSchoolWidths[kSchoolColumns] = {40, 150, 150, 60, 88, 60, 38, 60, 60, 60, 150, 60, 88,
                                           60, 88,  98,  108, 98, 108, 78, 84, 78, 84, 50, 0};
// Columns of the form as the school list shows them, after 序号.
const char* const kFormColumns[] = {"xx",      "xxdz",    "yb",      "lxdh",    "mxlb",    "zb",
                                    "yjcsrs",  "csrs",    "user6",   "dddw",    "ldxm",    "lddh",
                                    "jlxm",    "jldh",    "ldbzsrs", "ldbzsts", "ldgzsrs", "ldgzsts",
                                    "xsbzsrs", "xsbzsts", "xsgzsrs", "xsgzsts", "user5",   "yhm"};
}  // namespace

EntryStatisticsPage::EntryStatisticsPage(QWidget* parent) : QWidget(parent)
{
    auto* box = ui::placed(new QGroupBox(QStringLiteral("项目统计"), this), QString(), {4, 2, 1016, 630});
    categories_ = ui::placed(new ui::ReportList(box), QStringLiteral("模型类别_超级列表框6"), {8, 20, 300, 150});
    categories_->setColumns({{QStringLiteral("类别代码"), 68}, {QStringLiteral("模型类别名称"), 300}});
    ui::placed(new QLabel(QStringLiteral("组别"), box), QString(), {316, 20, 40, 20});
    groups_ = ui::placed(new ui::ReportList(box), QStringLiteral("组别_数据统计_超级列表框2"), {316, 40, 180, 130});
    groups_->setColumns({{QStringLiteral("组别码"), 55}, {QStringLiteral("组别"), 120}});
    ui::placed(new QLabel(QStringLiteral("模型类别子项目："), box), QString(), {504, 20, 200, 20});
    items_ = ui::placed(new ui::ReportList(box), QStringLiteral("模型项目_数据统计_超级列表框2"), {504, 40, 300, 130});
    items_->setColumns({{QStringLiteral("项目码"), 55}, {QStringLiteral("模型子项目名称"), 300}});
    ui::placed(new QLabel(QStringLiteral("定点单位："), box), QString(), {812, 20, 80, 20});
    hostUnits_ = ui::placed(new QComboBox(box), QStringLiteral("定点单位_数据统计_组合框2"), {812, 40, 196, 24});
    auto* sexBox = ui::placed(new QGroupBox(QStringLiteral("性别"), box), QString(), {812, 68, 196, 48});
    auto* checkInBox = ui::placed(new QGroupBox(QStringLiteral("报到否"), box), QString(), {812, 120, 196, 48});
    // Index 0 is 女, 1 is 男, 2 is 全部, in both groups. onSexClicked and onCheckInClicked read their
    // tables in this same order.
    const char* sexNames[3] = {"数据统计_单选框1", "数据统计_单选框2", "数据统计_单选框3"};
    const QString sexTexts[3] = {QStringLiteral("女"), QStringLiteral("男"), app::kAllChoice};
    const char* checkInNames[3] = {"数据统计_单选框4", "数据统计_单选框5", "数据统计_单选框6"};
    const QString checkInTexts[3] = {QStringLiteral("未报到"), QStringLiteral("已报到"), app::kAllChoice};
    for (int i = 0; i < 3; ++i) {
        sexButtons_[i] = ui::placed(new QRadioButton(sexTexts[i], sexBox), QString::fromUtf8(sexNames[i]), {8 + 62 * i, 20, 60, 22});
        checkInButtons_[i] =
            ui::placed(new QRadioButton(checkInTexts[i], checkInBox), QString::fromUtf8(checkInNames[i]), {8 + 62 * i, 20, 62, 22});
        ui::connectReads(sexButtons_[i], this, &EntryStatisticsPage::onSexClicked, app::loginConnection);
        ui::connectReads(checkInButtons_[i], this, &EntryStatisticsPage::onCheckInClicked, app::loginConnection);
    }
    // 全部 starts checked in both groups, the same choice a category selection goes back to.
    sexButtons_[2]->setChecked(true);
    checkInButtons_[2]->setChecked(true);
    schools_ = ui::placed(new ui::ReportList(box), QStringLiteral("超级列表框3"), {8, 176, 1000, 190});
    QList<ui::ReportList::Column> columns;
    for (int c = 0; c < kSchoolColumns; ++c)
        columns << ui::ReportList::Column{QString::fromUtf8(kSchoolTitles[c]), kSchoolWidths[c]};
    schools_->setColumns(columns);
    schools_->setColumnHidden(kAccountColumn, true);
    // An entry a row: under 全部 an association's whole season, far too many
    // rows for a widget item a cell.
    grid_ = ui::placed(new ui::ReadOnlyGrid(box), QStringLiteral("高级表格6"), {8, 372, 1000, 214});
    auto* stats = ui::placed(new QPushButton(QStringLiteral("报名统计"), box), QStringLiteral("按钮31"), {648, 592, 110, 30});
    auto* exportSchools =
        ui::placed(new QPushButton(QStringLiteral("导出学校报名"), box), QStringLiteral("按钮32"), {766, 592, 118, 30});
    auto* exportStudents =
        ui::placed(new QPushButton(QStringLiteral("导出学生报名"), box), QStringLiteral("按钮33"), {890, 592, 118, 30});

    ui::connectReads(categories_, this, &EntryStatisticsPage::onEntryStatisticsCategorySelected, app::loginConnection);
    ui::connectReads(groups_, this, &EntryStatisticsPage::onEntryStatisticsGroupSelected, app::loginConnection);
    ui::connectReads(items_, this, &EntryStatisticsPage::onEntryStatisticsItemSelected, app::loginConnection);
    ui::connectReads(hostUnits_, this, &EntryStatisticsPage::onEntryStatisticsHostUnitSelected, app::loginConnection);
    ui::connectReads(schools_, this, &EntryStatisticsPage::onEntryStatisticsSchoolRowSelected, app::loginConnection);
    connect(stats, &QPushButton::clicked, this, &EntryStatisticsPage::onParticipationStatisticsClicked);
    connect(exportSchools, &QPushButton::clicked, this, &EntryStatisticsPage::onExportSchoolEntriesClicked);
    connect(exportStudents, &QPushButton::clicked, this, &EntryStatisticsPage::onExportStudentEntriesClicked);
    setUpGrid();
}

void EntryStatisticsPage::setUpGrid()
{
    // Twelve titles with twelve widths. Column 0 is the serial number; the other eleven follow the
    // names list in fillEntryStatisticsAthleteGrid.
    grid_->setColumns({"序号", "参赛编号", "姓名", "性别", "单位", "组别", "定点单位", "模型类别", "项目", "备注", "同组", "辅导员"},
                      {30, 140, 50, 32, 170, 40, 170, 60, 40, 40, 60, 50});
}

void EntryStatisticsPage::loadEntryStatisticsPage()
{
    // Only these three lists are blocked; the handlers of items_ and the combo are not affected by
    // this.
    const QSignalBlocker quietCategories(categories_), quietGroups(groups_), quietSchools(schools_);
    categories_->removeAllRows();
    // Row 0 is 全部, which onEntryStatisticsCategorySelected turns into an empty category filter.
    categories_->addRow({app::kAllChoice, app::kAllChoice});
    // Emptied so that a student export before any grid fill reports 请先选择统计条件 in the worker.
    exportQuery_ = {};
    // A unit user gets only the enabled categories (sfqy='Y') and a combo it cannot change.
    const bool unitUser = app::loginState().currentUserRole == db::UserRole::Unit;
    hostUnits_->setEnabled(!unitUser);
    db::ResultSet r = db::runQuery(
        app::loginConnection(), QStringLiteral("select lbdm,lbmc from zvk_mxlb") +
                               (unitUser ? QStringLiteral(" where sfqy='Y'") : QString()) +
                               QStringLiteral(" order by scrq,lbdm"));
    for (r.seekRow(0); !r.atEnd(); r.nextRow())
        categories_->addRow({r.readText(QStringLiteral("lbdm")), r.readText(QStringLiteral("lbmc"))});
    groups_->removeAllRows();
    groups_->addRow({app::kAllChoice, app::kAllChoice});
    // Before any category is chosen, the group list holds every known code. A category choice
    // replaces it with the groups found in that category's forms.
    for (int code : db::kGroupCodes)
        groups_->addRow({QString::number(code), db::groupName(code)});
    schools_->removeAllRows();
    schoolRows_.clear();
    setUpGrid();
}

void EntryStatisticsPage::onEntryStatisticsCategorySelected()
{
    const int row = categories_->selectedRow();
    if (row < 0)
        return;
    // Held for the whole refill. fillEntryStatisticsHostUnitCombo changes the combo, which is not
    // blocked, and its handler returns early while this is true, so the lists are filled only
    // once, by refillSchoolsAndGrid below.
    refreshing_ = true;
    const QString code = categories_->text(row, 0);
    filters_.categoryChosen = true;
    // Choosing 全部 also sets categoryChosen, but leaves the category filter empty.
    filters_.category = row == 0 ? QString() : code;
    {
        const QSignalBlocker quietGroups(groups_), quietItems(items_);
        groups_->removeAllRows();
        groups_->addRow({app::kAllChoice, app::kAllChoice});
        items_->removeAllRows();
        items_->addRow({app::kAllChoice, app::kAllChoice});
        // Under 全部, the group and item lists hold only their 全部 row.
        if (row > 0) {
            db::ResultSet g = db::runQuery(
                app::loginConnection(), QStringLiteral("select distinct zb from zvk_bmxxb where mxlb=? order by zb"), {code});
            for (g.seekRow(0); !g.atEnd(); g.nextRow()) {
                const int zb = static_cast<int>(g.readInt(QStringLiteral("zb")));
                groups_->addRow({QString::number(zb), db::groupNameOrNumber(zb)});
            }
            db::ResultSet i =
                db::runQuery(app::loginConnection(),
                             QStringLiteral("select mxxm,xmmc from zvk_mxxm where lbdm=? order by mxxm"), {code});
            for (i.seekRow(0); !i.atEnd(); i.nextRow())
                items_->addRow({i.readText(QStringLiteral("mxxm")), i.readText(QStringLiteral("xmmc"))});
        }
        // Selected while blocked, so no handler runs; the matching filter values are reset just
        // below.
        items_->selectRow(0);
        groups_->selectRow(0);
    }
    filters_.group.reset();
    filters_.item.clear();
    // Runs after filters_.category is set, because hostUnitListQuery reads filters_.
    fillEntryStatisticsHostUnitCombo();
    sexButtons_[2]->setChecked(true);
    checkInButtons_[2]->setChecked(true);
    filters_.sex.clear();
    filters_.checkIn = CheckInFilter::All;
    filters_.school.reset();
    refillSchoolsAndGrid();
    refreshing_ = false;
}

void EntryStatisticsPage::fillEntryStatisticsHostUnitCombo()
{
    const app::LoginState& login = app::loginState();
    // A unit user's filter is fixed to its own host unit. Judge and super users get 全部 plus the
    // listed host units, with no host unit filter. For any other role, the combo and filter are
    // left as they were.
    if (login.currentUserRole == db::UserRole::Unit) {
        hostUnits_->setEnabled(false);
        hostUnits_->clear();
        hostUnits_->addItem(login.hostUnitName);
        hostUnits_->setCurrentIndex(0);
        filters_.hostUnit = login.hostUnitName;
    } else if (login.currentUserRole == db::UserRole::Judge || login.currentUserRole == db::UserRole::Super) {
        hostUnits_->setEnabled(true);
        hostUnits_->clear();
        hostUnits_->addItem(app::kAllChoice);
        const SqlQuery q = hostUnitListQuery(filters_, currentStatisticsAccess());
        db::ResultSet r = db::runQuery(app::loginConnection(), q.text, q.values);
        for (r.seekRow(0); !r.atEnd(); r.nextRow())
            hostUnits_->addItem(r.readText(QStringLiteral("dddw")));
        hostUnits_->setCurrentIndex(0);
        filters_.hostUnit.reset();
    }
}

void EntryStatisticsPage::refillSchoolsAndGrid()
{
    {
        // Blocked only while the list is emptied.
        const QSignalBlocker quiet(schools_);
        schools_->removeAllRows();
        schoolRows_.clear();
    }
    setUpGrid();
    fillEntryStatisticsSchoolList();
    fillEntryStatisticsAthleteGrid();
}

void EntryStatisticsPage::fillEntryStatisticsSchoolList()
{
    const std::optional<SqlQuery> q = schoolListQuery(filters_, currentStatisticsAccess());
    // When schoolListQuery gives no query, the school list stays empty.
    if (!q)
        return;
    db::ResultSet r = db::runQuery(app::loginConnection(), q->text, q->values);
    const QSignalBlocker quiet(schools_);
    int n = 0;
    for (r.seekRow(0); !r.atEnd(); r.nextRow()) {
        // texts[0] is the serial number and texts[1..24] follow kFormColumns. Index 6 is therefore
        // zb, which is replaced by the group's name.
        QStringList texts{QString::number(++n)};
        for (const char* column : kFormColumns)
            texts << r.readText(QString::fromLatin1(column));
        const int group = static_cast<int>(r.readInt(QStringLiteral("zb")));
        texts[6] = db::groupNameOrNumber(group);
        schools_->addRow(texts);
        // Appended in step with the list rows, so list row i finds its filter at schoolRows_[i].
        schoolRows_ << SchoolRowFilter{r.readText(QStringLiteral("yhm")), r.readText(QStringLiteral("mxlb")), group};
    }
}

void EntryStatisticsPage::fillEntryStatisticsAthleteGrid()
{
    const StatisticsAccess access = currentStatisticsAccess();
    // Refreshed on every grid fill, even when there is no grid query, so the student export always
    // follows the latest filters.
    exportQuery_ = studentExportQuery(filters_, access).value_or(SqlQuery());
    const std::optional<SqlQuery> q = athleteGridQuery(filters_, access);
    // The grid is cleared before any return, so with no query or a failed one it shows only
    // titles.
    setUpGrid();
    if (!q)
        return;
    db::ResultSet r = db::runQuery(app::loginConnection(), q->text, q->values);
    if (!r.isValid())
        return;
    // The columns after 序号, in the grid's order; 组别 shows the group's name.
    const QStringList names = {"sfzh", "xsxm", "xb", "xx", "zb", "dddw", "lbdm", "mxxm", "xmpl", "tzbz", "fdy"};
    const QStringList resultNames = r.columnNames();
    std::vector<int> columns;
    // Column positions are looked up once by name, so every row is then read by position.
    for (const QString& name : names)
        columns.push_back(static_cast<int>(resultNames.indexOf(name)));
    // Index 4 of names is zb, which shows as the group's name.
    const int groupColumn = 4;
    ui::TextRows rows(grid_->gridColumns());
    rows.reserve(r.rowCount(), 64);
    int row = 0;
    for (r.seekRow(0); !r.atEnd(); r.nextRow()) {
        rows.appendCell(QString::number(++row));
        for (int c = 0; c < static_cast<int>(columns.size()); ++c)
            rows.appendCell(c == groupColumn ? db::groupNameOrNumber(r.readText(columns[c]).toInt())
                                             : r.readText(columns[c]));
    }
    grid_->setRows(std::move(rows));
}

void EntryStatisticsPage::onEntryStatisticsGroupSelected()
{
    const int row = groups_->selectedRow();
    if (refreshing_ || row < 0)
        return;
    // Row 0 is 全部 and removes the group filter.
    if (row == 0)
        filters_.group.reset();
    else
        filters_.group = groups_->text(row, 0).toInt();
    // The school list is rebuilt below, so the chosen school no longer applies.
    filters_.school.reset();
    refillSchoolsAndGrid();
}

void EntryStatisticsPage::onEntryStatisticsHostUnitSelected(int index)
{
    if (refreshing_ || index < 0)
        return;
    // A unit user's combo holds its own host unit alone.
    if (app::loginState().currentUserRole == db::UserRole::Unit)
        filters_.hostUnit = app::loginState().hostUnitName;
    else if (index == 0)
        filters_.hostUnit.reset();
    else
        filters_.hostUnit = hostUnits_->itemText(index);
    filters_.school.reset();
    refillSchoolsAndGrid();
}

void EntryStatisticsPage::onEntryStatisticsItemSelected()
{
    const int row = items_->selectedRow();
    if (refreshing_ || row < 0)
        return;
    // The school list does not depend on the item here, so only the grid is refilled.
    filters_.item = row == 0 ? QString() : items_->text(row, 0);
    fillEntryStatisticsAthleteGrid();
}

void EntryStatisticsPage::onEntryStatisticsSchoolRowSelected()
{
    const int row = schools_->selectedRow();
    // Also bounded by schoolRows_, so a row without a filter entry is ignored.
    if (refreshing_ || row < 0 || row >= schoolRows_.size())
        return;
    filters_.school = schoolRows_.at(row);
    fillEntryStatisticsAthleteGrid();
}

void EntryStatisticsPage::onSexClicked()
{
    const QString sexes[3] = {QStringLiteral("女"), QStringLiteral("男"), QString()};
    // Only the checked button that sent the signal sets the filter, so a signal from a button
    // being unchecked changes nothing.
    for (int i = 0; i < 3; ++i)
        if (sender() == sexButtons_[i] && sexButtons_[i]->isChecked()) {
            filters_.sex = sexes[i];
            fillEntryStatisticsAthleteGrid();
        }
}

void EntryStatisticsPage::onCheckInClicked()
{
    // In the same order as the buttons: 未报到, 已报到, 全部.
    const CheckInFilter states[3] = {CheckInFilter::NotCheckedIn, CheckInFilter::CheckedIn, CheckInFilter::All};
    for (int i = 0; i < 3; ++i)
        if (sender() == checkInButtons_[i] && checkInButtons_[i]->isChecked()) {
            filters_.checkIn = states[i];
            fillEntryStatisticsAthleteGrid();
        }
}

void EntryStatisticsPage::onExportSchoolEntriesClicked()
{
    const QString path = ui::chooseSaveFile(this, QStringLiteral("导出学校报名"), exchange::texts::kDialogFilter,
                                            QString(), QStringLiteral("xls"));
    // An empty path means the dialog was cancelled.
    if (path.isEmpty())
        return;
    std::vector<QVariantList> rows;
    // Exports the school rows as shown, columns 0 to 23, without the hidden account column.
    for (int r = 0; r < schools_->rowCount(); ++r) {
        QVariantList values;
        for (int c = 0; c < kAccountColumn; ++c)
            values << schools_->text(r, c);
        rows.push_back(values);
    }
    exchange::ExportFeedback feedback;
    // Done shows as information; any other outcome shows as an error.
    feedback.message = [this](const QString& text, exchange::ExportOutcome outcome) {
        ui::showMessage(this, text,
                        outcome == exchange::ExportOutcome::Done ? ui::MessageKind::Information : ui::MessageKind::Error);
    };
    const exchange::TemplateId templ = exchange::TemplateId::SchoolEntriesExport;
    exchange::exportRows(path, templ, exchange::templateTitles(templ), rows, feedback);
}

app::WorkerJob* EntryStatisticsPage::onExportStudentEntriesClicked()
{
    // A category row must be selected, 全部 included. nullptr means no job was started.
    if (categories_->selectedRow() < 0) {
        ui::showMessage(this, app::kChooseCategory);
        return nullptr;
    }
    const QString path = ui::chooseSaveFile(this, QStringLiteral("导出学生报名"), exchange::texts::kDialogFilter,
                                            QString(), QStringLiteral("xls"));
    if (path.isEmpty())
        return nullptr;
    // Copied into the job so the worker never reads the page's member.
    const SqlQuery query = exportQuery_;
    return app::WorkerJob::startForPage(this, nullptr, [path, query](app::WorkerContext& ctx) {
        db::Connection* connection = ctx.database();
        db::ResultSet r = db::runQuery(connection, query.text, query.values);
        // The reason is chosen in this order: no connection, no statistics query yet, then the
        // query's own error.
        if (!connection || query.isEmpty() || !r.isValid()) {
            const QString reason = !connection ? QStringLiteral("无法连接数据库服务器。")
                                   : query.isEmpty() ? QStringLiteral("请先选择统计条件。")
                                                     : r.error().userMessage();
            ctx.message(exchange::texts::withDetail(exchange::texts::kRowFailed, reason), ui::MessageKind::Error);
            return;
        }
        // Called once the query has run and its rows are held in r, before the file is written.
        ctx.releaseDatabase();
        // The count is known before the file is touched: more rows than a
        // sheet holds are refused at once, not after a partial file.
        if (!exchange::texts::fitsOneSheet(r.rowCount())) {
            ctx.message(exchange::texts::withDetail(exchange::texts::kRowFailed, exchange::texts::tooManyRows(r.rowCount())),
                        ui::MessageKind::Error);
            return;
        }
        std::vector<QVariantList> rows;
        rows.reserve(size_t(r.rowCount()));
        int n = 0;
        // n numbers the rows from 1; each row has thirteen values, the number first.
        for (r.seekRow(0); !r.atEnd(); r.nextRow())
            rows.push_back({++n, r.readText(QStringLiteral("sfzh")), r.readText(QStringLiteral("xsxm")),
                            r.readText(QStringLiteral("xb")), r.readText(QStringLiteral("xx")),
                            db::groupNameOrNumber(static_cast<int>(r.readInt(QStringLiteral("zb")))),
                            r.readText(QStringLiteral("fdy")), r.readText(QStringLiteral("dddw")),
                            r.readText(QStringLiteral("lbdm")), r.readText(QStringLiteral("mxxm")),
                            r.readText(QStringLiteral("xmmc")), r.readText(QStringLiteral("xmpl")),
                            r.readText(QStringLiteral("tzbz"))});
        const exchange::TemplateId templ = exchange::TemplateId::EntriesExport;
        exchange::exportRows(path, templ, exchange::templateTitles(templ), rows, app::workerExportFeedback(ctx));
    });
}

void EntryStatisticsPage::onParticipationStatisticsClicked()
{
    const int row = categories_->selectedRow();
    // Row 0 is 全部, so a real category must be chosen.
    if (row <= 0) {
        ui::showMessage(this, QStringLiteral("请选择模型类别!"));
        return;
    }
    ParticipationContext context;
    context.filters = filters_;
    context.access = currentStatisticsAccess();
    context.categoryName = categories_->text(row, 1);
    const int group = groups_->selectedRow();
    // The name comes from the group code in column 0; with no group or 全部 chosen, it is 全部.
    context.groupName = group > 0 ? db::groupNameOrNumber(groups_->text(group, 0).toInt()) : app::kAllChoice;
    const int school = schools_->selectedRow();
    // Column 1 of the school list is 单位.
    context.schoolName = school >= 0 ? schools_->text(school, 1) : app::kAllChoice;
    context.hostUnitText = hostUnits_->currentText();
    // The window opens only when dialogAfterReads returns one.
    if (const auto window =
            ui::dialogAfterReads<ParticipationStatisticsWindow>(this, app::loginConnection(), context, this))
        window->exec();
}

}  // namespace reports
