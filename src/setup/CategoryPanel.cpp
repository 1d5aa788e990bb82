/*
 * Runs the category half of the item management page. Choosing a row in the category list reads
 * the stored category through setup::readCategory into the form and into seen_. The add, modify
 * and delete buttons then check the boxes against that read and hand the work to the setup store
 * functions, showing one message for each outcome. When the store reports that another user
 * changed the category, readAgain reloads the list and chooses the same code again. The signals
 * tell the item half of the page when a category is about to change, has been chosen, and has been
 * saved.
 */
#include "setup/CategoryPanel.h"

#include "app/Access.h"
#include "app/Session.h"
#include "db/Codes.h"
#include "setup/ItemRules.h"
#include "setup/VenuePickerDialog.h"
#include "ui/ChoiceReads.h"
#include "ui/Dialogs.h"
#include "ui/GbkLineEdit.h"
#include "ui/OptionalDateEdit.h"
#include "ui/ReadDialog.h"
#include "ui/ReportList.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>

namespace setup {

namespace {

QString yesNoText(bool yes) { return yes ? db::YesNoFlag::Yes : db::YesNoFlag::No; }

// A category stored without a date shows an empty box, and is saved without
// one unless a date is chosen.
ui::OptionalDateEdit* makeDateBox(const QString& name, QWidget* parent)
{
    auto* box = new ui::OptionalDateEdit(parent);
    box->setObjectName(name);
    // Starts at today, so a blank form offers the current date; showCategory later puts in the
    // stored date, or no date.
    box->setDate(QDate::currentDate());
    return box;
}

// The web site's copy of the categories is kept by this one account only.
bool keepsWebCopy() { return app::loginState().currentUserName == QLatin1String("admin"); }

}  // namespace

CategoryPanel::CategoryPanel(QWidget* parent) : QGroupBox(QStringLiteral("模型项目管理"), parent)
{
    auto* grid = new QGridLayout(this);
    int row = 0;

    grid->addWidget(new QLabel(QStringLiteral("模型类别："), this), row++, 0, 1, 4);
    categoryList_ = new ui::ReportList(this);
    categoryList_->setObjectName(QStringLiteral("模型类别_超级列表框1"));
    categoryList_->setColumns({{QStringLiteral("类别代码"), 68}, {QStringLiteral("模型类别名称"), 110},
                               {QStringLiteral("启用否"), 60}});
    categoryList_->setContextMenuPolicy(Qt::CustomContextMenu);
    grid->addWidget(categoryList_, row++, 0, 1, 4);

    grid->addWidget(new QLabel(QStringLiteral("代码"), this), row, 0);
    codeBox_ = new ui::GbkLineEdit(2, this);
    codeBox_->setObjectName(QStringLiteral("编辑框5"));
    grid->addWidget(codeBox_, row, 1);
    grid->addWidget(new QLabel(QStringLiteral("名称"), this), row, 2);
    nameBox_ = new ui::GbkLineEdit(100, this);
    nameBox_->setObjectName(QStringLiteral("编辑框6"));
    grid->addWidget(nameBox_, row++, 3);

    enabledBox_ = new QCheckBox(QStringLiteral("是否启用："), this);
    enabledBox_->setObjectName(QStringLiteral("选择框7"));
    // Right-to-left places the caption before the tick box.
    enabledBox_->setLayoutDirection(Qt::RightToLeft);
    grid->addWidget(enabledBox_, row, 0, 1, 2);
    membershipBox_ = new QCheckBox(QStringLiteral("是否启用会员制报名："), this);
    membershipBox_->setObjectName(QStringLiteral("选择框19"));
    membershipBox_->setLayoutDirection(Qt::RightToLeft);
    grid->addWidget(membershipBox_, row++, 2, 1, 2);

    grid->addWidget(new QLabel(QStringLiteral("最大选择项数："), this), row, 0, 1, 2);
    maxItemsBox_ = new QLineEdit(this);
    maxItemsBox_->setObjectName(QStringLiteral("最大选择项目_编辑框4"));
    // Allows zero to four digits, and an empty box gets past the validator; categoryForm makes the
    // final whole-number check.
    maxItemsBox_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), maxItemsBox_));
    grid->addWidget(maxItemsBox_, row++, 2, 1, 2);

    grid->addWidget(new QLabel(QStringLiteral("竞赛日期"), this), row, 0);
    opensAtBox_ = makeDateBox(QStringLiteral("模型类别_起始日期框1"), this);
    grid->addWidget(opensAtBox_, row, 1);
    grid->addWidget(new QLabel(QStringLiteral("至"), this), row, 2, Qt::AlignCenter);
    closesAtBox_ = makeDateBox(QStringLiteral("模型类别_结束日期框2"), this);
    grid->addWidget(closesAtBox_, row++, 3);

    grid->addWidget(new QLabel(QStringLiteral("竞赛地点"), this), row, 0);
    auto* chooseVenues = new QPushButton(QStringLiteral("设置"), this);
    chooseVenues->setObjectName(QStringLiteral("按钮6"));
    grid->addWidget(chooseVenues, row++, 3);
    venueList_ = new ui::ReportList(this);
    venueList_->setObjectName(QStringLiteral("竞赛地点_超级列表框1"));
    venueList_->setColumns({{QStringLiteral("学校"), 180}, {QStringLiteral("强制参赛"), 60}});
    grid->addWidget(venueList_, row++, 0, 1, 4);

    auto* buttons = new QHBoxLayout;
    auto* add = new QPushButton(QStringLiteral("增加"), this);
    add->setObjectName(QStringLiteral("模型类别增加_按钮8"));
    auto* modify = new QPushButton(QStringLiteral("修改"), this);
    modify->setObjectName(QStringLiteral("模型类别修改_按钮11"));
    auto* remove = new QPushButton(QStringLiteral("删除"), this);
    remove->setObjectName(QStringLiteral("模型类别删除_按钮10"));
    buttons->addWidget(add);
    buttons->addWidget(modify);
    buttons->addWidget(remove);
    grid->addLayout(buttons, row++, 0, 1, 4);
    // Rows run 0 for the caption, 1 for the category list, and so on up to 7 for the venue list
    // and 8 for the buttons, which leaves row at 9; row - 2 is therefore the venue list, which
    // gets the smaller share of spare height.
    grid->setRowStretch(1, 3);
    grid->setRowStretch(row - 2, 2);

    ui::connectReads(categoryList_, this, &CategoryPanel::onCategoryListSelected, app::loginConnection);
    // A right click clears the form for a new category instead of opening a menu.
    connect(categoryList_, &QWidget::customContextMenuRequested, this, [this] { onCategoryListRightClicked(); });
    connect(chooseVenues, &QPushButton::clicked, this, &CategoryPanel::onChooseVenuesClicked);
    connect(add, &QPushButton::clicked, this, &CategoryPanel::onAddCategoryClicked);
    connect(modify, &QPushButton::clicked, this, &CategoryPanel::onModifyCategoryClicked);
    connect(remove, &QPushButton::clicked, this, &CategoryPanel::onDeleteCategoryClicked);
}

std::optional<QString> CategoryPanel::chosenCategoryCode() const
{
    const int row = categoryList_->selectedRow();
    if (row < 0)
        return std::nullopt;
    return categoryList_->text(row, 0);
}

// ---------------------------------------------------------------- loading

void CategoryPanel::loadItemManagementPage()
{
    // Blocks the list's signals while it is rebuilt, so that dropping and adding rows does not run
    // onCategoryListSelected for rows about to go.
    const QSignalBlocker block(categoryList_);
    categoryList_->removeAllRows();
    db::ResultSet r = db::runQuery(app::loginConnection(),
                                   QStringLiteral("select lbdm, lbmc, sfqy from zvk_mxlb order by lbdm"));
    for (r.seekRow(0); !r.atEnd(); r.nextRow())
        categoryList_->addRow({r.readText(QStringLiteral("lbdm")), r.readText(QStringLiteral("lbmc")),
                               r.readText(QStringLiteral("sfqy"))});
}

void CategoryPanel::onCategoryListSelected()
{
    // Sent before any box changes, so listeners can drop what belongs to the previous category.
    emit categoryChanging();
    venueList_->removeAllRows();
    // Reset before the read so that a failed read leaves seen_ empty, which makes
    // chosenCategoryWasRead refuse modify and delete. formReadFailed_ refuses add.
    seen_.reset();
    formReadFailed_ = false;
    const int row = categoryList_->selectedRow();
    // With no row chosen, only code and name are cleared, the other boxes keep their values, and
    // categoryChosen is not sent.
    if (row < 0) {
        codeBox_->clear();
        nameBox_->clear();
        return;
    }
    const QString code = categoryList_->text(row, 0);
    codeBox_->setText(code);
    nameBox_->setText(categoryList_->text(row, 1));
    // Filled from the list first; showCategory overwrites it when the read succeeds.
    enabledBox_->setChecked(categoryList_->text(row, 2) == db::YesNoFlag::Yes);

    if (const std::optional<setup::StoredCategory> stored = setup::readCategory(app::loginConnection(), code)) {
        showCategory(*stored);
        seen_ = stored;
    } else {
        // The boxes now mix this row's list values with the previous category's other fields.
        formReadFailed_ = true;
    }
    // Sent even after a failed read, with the name taken from the list.
    emit categoryChosen(code, nameBox_->text());
}

void CategoryPanel::showCategory(const setup::StoredCategory& category)
{
    const setup::CategoryRecord& c = category.record;
    nameBox_->setText(c.name);
    enabledBox_->setChecked(c.enabled);
    opensAtBox_->setOptionalDate(c.opensAt);
    closesAtBox_->setOptionalDate(c.closesAt);
    maxItemsBox_->setText(QString::number(c.maxCountedItems));
    membershipBox_->setChecked(c.usesMembership);
    venueList_->removeAllRows();
    // The stored venues replace whatever the venue list held.
    for (const setup::VenueChoice& v : category.venues)
        venueList_->addRow({v.unit, yesNoText(v.forced)});
}

void CategoryPanel::readAgain(const QString& code)
{
    // The code passed in is looked up in the freshly loaded list, because row numbers may have
    // shifted.
    loadItemManagementPage();
    for (int i = 0; i < categoryList_->rowCount(); ++i)
        if (categoryList_->text(i, 0) == code) {
            categoryList_->selectRow(i);
            return;
        }
    // When the code has gone from the list, the selection handler runs directly so the form
    // follows what the rebuilt list shows.
    onCategoryListSelected();
}

void CategoryPanel::onCategoryListRightClicked()
{
    // Lets add work again after a failed read. seen_ is left unchanged, and the maximum box keeps
    // its text.
    formReadFailed_ = false;
    codeBox_->clear();
    nameBox_->clear();
    enabledBox_->setChecked(false);
    membershipBox_->setChecked(false);
    opensAtBox_->setDate(QDate::currentDate());
    closesAtBox_->setDate(QDate::currentDate());
    venueList_->removeAllRows();
}

// ---------------------------------------------------------------- writing

namespace {

QList<setup::VenueChoice> listedVenues(const ui::ReportList* list)
{
    QList<setup::VenueChoice> out;
    for (int i = 0; i < list->rowCount(); ++i)
        out << setup::VenueChoice{list->text(i, 0), list->text(i, 1) == db::YesNoFlag::Yes};
    return out;
}

}  // namespace

std::optional<setup::CategoryRecord> CategoryPanel::categoryForm()
{
    // An input the store cannot take as a whole number stops the save here, before any record is
    // built.
    const std::optional<int> maxItems = setup::parseWholeNumber(maxItemsBox_->text());
    if (!maxItems) {
        ui::showMessage(this, QStringLiteral("最大选择项数必须填写整数！"));
        return std::nullopt;
    }
    setup::CategoryRecord c;
    // Trimmed and upper-cased, so a typed " ab" is saved as "AB"; the emptiness tests in add and
    // modify use the same form of the code.
    c.code = setup::categoryCodeFromBox(codeBox_->text());
    c.name = nameBox_->text();
    c.enabled = enabledBox_->isChecked();
    c.opensAt = opensAtBox_->optionalDate();
    c.closesAt = closesAtBox_->optionalDate();
    c.maxCountedItems = *maxItems;
    c.usesMembership = membershipBox_->isChecked();
    return c;
}

void CategoryPanel::onAddCategoryClicked()
{
    // Checks run in this order: super-user role, form read, required fields, then the maximum
    // inside categoryForm.
    if (!app::roles::requireSuperUser(this))
        return;
    if (formReadFailed_) {
        ui::showMessage(this, ui::kFormNotRead, ui::MessageKind::Warning);
        return;
    }
    // Only the code is trimmed, so a name made only of blanks passes this test.
    if (setup::categoryCodeFromBox(codeBox_->text()).isEmpty() || nameBox_->text().isEmpty() ||
        venueList_->rowCount() == 0) {
        ui::showMessage(this, QStringLiteral("类别代码、模型类别、竞赛地点不能为空！！！"));
        return;
    }
    const std::optional<setup::CategoryRecord> form = categoryForm();
    if (!form)
        return;
    const setup::CategoryRecord& c = *form;

    const setup::CategoryResult result = setup::addCategory(app::loginConnection(), c, listedVenues(venueList_),
                                                            app::loginState().serverNow.date(), keepsWebCopy());
    switch (result.outcome) {
    case setup::CategoryOutcome::Done:
        // Appended at the end rather than at its sorted place; the selection and seen_ stay as
        // they were.
        categoryList_->addRow({c.code, c.name, yesNoText(c.enabled)});
        ui::showMessage(this, QStringLiteral("添加成功!"));
        break;
    case setup::CategoryOutcome::DuplicateCode:
        ui::showMessage(this, QStringLiteral("当前类别代码已存在,不可重名!"));
        break;
    default:
        ui::showWriteFailure(this, result.error, QStringLiteral("操作失败！"));
        break;
    }
}

bool CategoryPanel::chosenCategoryWasRead(int row)
{
    if (seen_ && seen_->record.code == categoryList_->text(row, 0))
        return true;
    ui::showMessage(this, ui::kFormNotRead, ui::MessageKind::Warning);
    return false;
}

void CategoryPanel::onModifyCategoryClicked()
{
    const int row = categoryList_->selectedRow();
    if (row < 0 || !app::roles::requireSuperUser(this) || !chosenCategoryWasRead(row))
        return;
    if (setup::categoryCodeFromBox(codeBox_->text()).isEmpty() || nameBox_->text().isEmpty() ||
        venueList_->rowCount() == 0) {
        ui::showMessage(this, QStringLiteral("修改项或竞赛地点不能为空！"));
        return;
    }
    const std::optional<setup::CategoryRecord> form = categoryForm();
    if (!form)
        return;
    const setup::CategoryRecord& c = *form;
    // Taken as a copy because seen_ is replaced on Done, and readAgain needs the old code.
    const setup::StoredCategory seen = *seen_;

    const setup::CategoryResult result =
        setup::modifyCategory(app::loginConnection(), seen, c, listedVenues(venueList_), keepsWebCopy());
    switch (result.outcome) {
    case setup::CategoryOutcome::Done:
        // result.stored is the store's fresh read after the write, so a second modify compares
        // against what is now stored.
        seen_ = result.stored;
        categoryList_->setText(row, 0, c.code);
        categoryList_->setText(row, 1, c.name);
        categoryList_->setText(row, 2, yesNoText(c.enabled));
        // New items go to the category as it is now called.
        emit categoryRenamed(c.code, c.name);
        ui::showMessage(this, QStringLiteral("修改成功！"));
        break;
    case setup::CategoryOutcome::DuplicateCode:
        ui::showMessage(this, QStringLiteral("当前类别代码已存在,不可重名!"));
        break;
    case setup::CategoryOutcome::CodeInUse:
        ui::showMessage(this, QStringLiteral("该类别已有项目或报名数据，不能修改类别代码！"));
        break;
    case setup::CategoryOutcome::Changed:
        ui::showMessage(this, ui::kChangedByAnotherUser, ui::MessageKind::Warning);
        // Reloads under the code as it was read, because this write did not go through.
        readAgain(seen.record.code);
        break;
    default:
        ui::showWriteFailure(this, result.error, QStringLiteral("操作失败！"));
        break;
    }
}

void CategoryPanel::onDeleteCategoryClicked()
{
    const int row = categoryList_->selectedRow();
    if (row < 0 || !app::roles::requireSuperUser(this) || !chosenCategoryWasRead(row))
        return;
    const setup::StoredCategory seen = *seen_;
    const setup::CategoryResult result = setup::deleteCategory(app::loginConnection(), seen, keepsWebCopy());
    switch (result.outcome) {
    case setup::CategoryOutcome::Done: {
        // Keeps the removal and clearing of the selection from running onCategoryListSelected.
        // Resetting seen_ refuses modify and delete until another row is read.
        const QSignalBlocker block(categoryList_);
        delete categoryList_->takeTopLevelItem(row);
        categoryList_->clearSelection();
        seen_.reset();
        enabledBox_->setChecked(false);
        ui::showMessage(this, QStringLiteral("删除成功!"));
        break;
    }
    case setup::CategoryOutcome::HasItems:
        ui::showMessage(this, QStringLiteral("请先删除该模型类别下的子项目,才可删除本类别!"));
        break;
    case setup::CategoryOutcome::InUse:
        // The store's list of holders is turned into the message text.
        ui::showMessage(this, setup::categoryHeldText(result.holders));
        break;
    case setup::CategoryOutcome::Changed:
        ui::showMessage(this, ui::kChangedByAnotherUser, ui::MessageKind::Warning);
        readAgain(seen.record.code);
        break;
    default:
        ui::showWriteFailure(this, result.error, QStringLiteral("操作失败！"));
        break;
    }
}

void CategoryPanel::onChooseVenuesClicked()
{
    // A picker whose units cannot be read does not open.
    const auto picker = ui::dialogAfterReads<VenuePickerDialog>(this, app::loginConnection(), codeBox_->text(), this);
    if (!picker)
        return;
    if (picker->exec() != QDialog::Accepted)
        return;
    // The accepted choice replaces the list on screen only; nothing is stored until add or modify
    // runs.
    venueList_->removeAllRows();
    for (const setup::VenueChoice& v : picker->chosenVenues())
        venueList_->addRow({v.unit, yesNoText(v.forced)});
}

}  // namespace setup
