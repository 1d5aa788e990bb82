// The item editor's controls: building them, the check boxes that keep
// the editor state and the balloon tips of the rule boxes.
#include "db/Codes.h"
#include "setup/ItemManagementPage.h"
#include "ui/GbkLineEdit.h"
#include "ui/ReportList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolTip>

namespace {

// Ties each group check box to its object name, its caption and the one bit it owns in the editor
// state's group set. The bits are distinct powers of two, so the set is their OR: checking the
// first and third boxes gives 1 | 4 = 5.
struct GroupBoxSpec {
    const char* name;
    const char* caption;
    int bit;
};
// The order matches groupBoxes_ and the handler table in buildItemHalf, so index i means the same
// group in all three. Reordering one of them alone would make a box flip another group's bit.
constexpr GroupBoxSpec kGroupBoxes[9] = {
    {"选择框3", "小学", 1},    {"选择框4", "初中", 2},  {"选择框5", "高中", 4},
    {"选择框6", "中学", 8},    {"选择框11", "幼儿", 16}, {"选择框13", "青少年", 32},
    {"选择框14", "公开", 64},  {"选择框15", "少年", 128}, {"选择框16", "青年", 256},
};

// Each help text is used twice: as the box's tool tip set at the end of buildItemHalf and as the
// balloon tip shown by its focus handler, so both show the same words.
const QString kScoreCountTip = QStringLiteral("成绩个数，如(成绩1/时间1/成绩2/时间2)有4个成绩数。");
const QString kTitlesTip = QStringLiteral(
    "显示在成绩录入、成绩统计页面中标题，格式（成绩1,时间1,成绩2,时间2｜综合成绩,综合时间），单组用,隔开，两组用｜隔开。");
const QString kFormulaTip = QStringLiteral(
    "评定最后成绩的统计方法，cj1→cj10指对应成绩标题中值的运算，如cj1+cj3|cj2+cj4 ，必须与综合成绩个数相同。");
const QString kRankingTip = QStringLiteral(
    "综合成绩的排名方式，cj11→cj16为对应成绩标题中的综合成绩列，如（cj11 ASC,cj12 DESC），ASC 升序 DESC 降序。");

// With a right-to-left layout the caption comes first and the tick mark after it, so the caption,
// which ends in a colon, reads like a label for the box.
QCheckBox* makeCheckBox(const QString& name, const QString& caption, QWidget* parent)
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    box->setLayoutDirection(Qt::RightToLeft);
    return box;
}

// Names the widget and returns the same pointer with its own type, so a widget can be created,
// named and stored in one expression.
template <typename Edit>
Edit* makeEdit(Edit* edit, const QString& name)
{
    edit->setObjectName(name);
    return edit;
}

// The validator is parented to the box, so it lives as long as the box does. It accepts at most
// four digits and nothing else, and an empty box also passes, so readers of the box must cope with
// no number at all.
QLineEdit* makeDigitsBox(const QString& name, QWidget* parent)
{
    auto* box = makeEdit(new QLineEdit(parent), name);
    box->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), box));
    return box;
}

// Each entry carries its 1-based position as data, so the third entry carries 3 and the choice can
// be read as a number without parsing the caption. Index -1 leaves no entry chosen until the user
// or the code picks one.
QComboBox* makeCombo(const QString& name, const QStringList& entries, QWidget* parent)
{
    auto* combo = makeEdit(new QComboBox(parent), name);
    for (int i = 0; i < entries.size(); ++i)
        combo->addItem(entries.at(i), i + 1);
    combo->setCurrentIndex(-1);
    return combo;
}

}  // namespace

// Builds the item half of the page in a six-column grid, top to bottom, advancing row after each
// full line. A span such as (row, 3, 1, 3) stretches a box over columns 3 to 5. Every widget is
// parented to the group box, so they are all destroyed with it.
QGroupBox* ItemManagementPage::buildItemHalf()
{
    auto* box = new QGroupBox(QStringLiteral("项目设置"), this);
    auto* grid = new QGridLayout(box);
    int row = 0;

    grid->addWidget(new QLabel(QStringLiteral("模型类别代码"), box), row, 0);
    // The category boxes are read-only; they only show the chosen category and are never typed
    // into.
    categoryCodeBox_ = makeEdit(new QLineEdit(box), QStringLiteral("编辑框27"));
    categoryCodeBox_->setReadOnly(true);
    grid->addWidget(categoryCodeBox_, row, 1);
    grid->addWidget(new QLabel(QStringLiteral("模型类别名称"), box), row, 2);
    categoryNameBox_ = makeEdit(new QLineEdit(box), QStringLiteral("编辑框28"));
    categoryNameBox_->setReadOnly(true);
    grid->addWidget(categoryNameBox_, row++, 3, 1, 3);

    grid->addWidget(new QLabel(QStringLiteral("模型类别子项目："), box), row++, 0, 1, 6);
    // Fourteen columns, each a header with a width. Column 2 holds the item code.
    itemList_ = makeEdit(new ui::ReportList(box), QStringLiteral("类别项目_超级列表框2"));
    itemList_->setColumns({{QStringLiteral("序号"), 40},      {QStringLiteral("类别代码"), 68},
                           {QStringLiteral("项目代码"), 68},  {QStringLiteral("项目名称"), 180},
                           {QStringLiteral("有无频率"), 68},  {QStringLiteral("是否同组"), 68},
                           {QStringLiteral("适用组别"), 80},  {QStringLiteral("成绩数"), 60},
                           {QStringLiteral("成绩标题"), 68},  {QStringLiteral("成绩公式"), 68},
                           {QStringLiteral("排名方式"), 68},  {QStringLiteral("奖级比例1"), 76},
                           {QStringLiteral("奖级比例2"), 76}, {QStringLiteral("奖级比例3"), 76}});
    // With a custom context menu policy, a right click only emits customContextMenuRequested,
    // which is connected below; no built-in menu appears.
    itemList_->setContextMenuPolicy(Qt::CustomContextMenu);
    grid->addWidget(itemList_, row++, 0, 1, 6);
    // row has already moved past the list, so row - 1 is the list's row; stretching it gives the
    // list all spare height.
    grid->setRowStretch(row - 1, 1);

    grid->addWidget(new QLabel(QStringLiteral("模型项目代码"), box), row, 0);
    itemCodeBox_ = makeEdit(new ui::GbkLineEdit(20, box), QStringLiteral("编辑框29"));
    grid->addWidget(itemCodeBox_, row, 1);
    grid->addWidget(new QLabel(QStringLiteral("模型项目名称"), box), row, 2);
    itemNameBox_ = makeEdit(new ui::GbkLineEdit(100, box), QStringLiteral("编辑框30"));
    grid->addWidget(itemNameBox_, row++, 3, 1, 3);

    // Each of the two lines holds a feature box, its required box and its prompt box. The click
    // handlers below enable, disable and clear these boxes, so their states depend on one another.
    frequencyBox_ = makeCheckBox(QStringLiteral("选择框1"), QStringLiteral("有无频率："), box);
    frequencyRequiredBox_ = makeCheckBox(QStringLiteral("选择框20"), QStringLiteral("强制否："), box);
    frequencyPromptBox_ = makeEdit(new ui::GbkLineEdit(255, box), QStringLiteral("编辑框107"));
    grid->addWidget(frequencyBox_, row, 0);
    grid->addWidget(frequencyRequiredBox_, row, 1);
    grid->addWidget(frequencyPromptBox_, row++, 2, 1, 4);
    teammatesBox_ = makeCheckBox(QStringLiteral("选择框2"), QStringLiteral("有无同组："), box);
    teammatesRequiredBox_ = makeCheckBox(QStringLiteral("选择框21"), QStringLiteral("强制否："), box);
    teammatesPromptBox_ = makeEdit(new ui::GbkLineEdit(255, box), QStringLiteral("编辑框108"));
    grid->addWidget(teammatesBox_, row, 0);
    grid->addWidget(teammatesRequiredBox_, row, 1);
    grid->addWidget(teammatesPromptBox_, row++, 2, 1, 4);

    grid->addWidget(new QLabel(QStringLiteral("适用组别："), box), row, 0);
    auto* groups = new QHBoxLayout;
    // Relies on kGroupBoxes and groupBoxes_ both holding nine entries. Each box takes its caption
    // and object name from the table entry with the same index.
    for (int i = 0; i < 9; ++i) {
        groupBoxes_[i] = new QCheckBox(QString::fromUtf8(kGroupBoxes[i].caption), box);
        groupBoxes_[i]->setObjectName(QString::fromUtf8(kGroupBoxes[i].name));
        groups->addWidget(groupBoxes_[i]);
    }
    grid->addLayout(groups, row++, 1, 1, 5);

    grid->addWidget(new QLabel(QStringLiteral("成绩数："), box), row, 0);
    // Score count and rounds both come from makeDigitsBox, so each holds at most four digits or
    // nothing.
    scoreCountBox_ = makeDigitsBox(QStringLiteral("成绩数_编辑框1"), box);
    grid->addWidget(scoreCountBox_, row, 1);
    grid->addWidget(new QLabel(QStringLiteral("轮次："), box), row, 2);
    roundsBox_ = makeDigitsBox(QStringLiteral("轮次_编辑框1"), box);
    grid->addWidget(roundsBox_, row, 3);
    grid->addWidget(new QLabel(QStringLiteral("录入方式："), box), row, 4);
    // Each combo's data is 1 to 3 by position, and no entry is chosen at first.
    entryModeCombo_ = makeCombo(QStringLiteral("录入方式_组合框4"),
                                {QStringLiteral("1.手动录入"), QStringLiteral("2.现场录入"), QStringLiteral("3.两种皆可")}, box);
    grid->addWidget(entryModeCombo_, row++, 5);

    grid->addWidget(new QLabel(QStringLiteral("成绩标题："), box), row, 0);
    titlesBox_ = makeEdit(new ui::GbkLineEdit(500, box), QStringLiteral("成绩标题_编辑框3"));
    grid->addWidget(titlesBox_, row++, 1, 1, 5);
    grid->addWidget(new QLabel(QStringLiteral("成绩公式："), box), row, 0);
    formulaBox_ = makeEdit(new ui::GbkLineEdit(1000, box), QStringLiteral("成绩公式_编辑框4"));
    grid->addWidget(formulaBox_, row++, 1, 1, 5);

    grid->addWidget(new QLabel(QStringLiteral("排序方式："), box), row, 0);
    rankingOrderBox_ = makeEdit(new ui::GbkLineEdit(255, box), QStringLiteral("排名方式_编辑框7"));
    grid->addWidget(rankingOrderBox_, row, 1);
    grid->addWidget(new QLabel(QStringLiteral("排名方式1："), box), row, 2);
    rankScopeCombo_ = makeCombo(QStringLiteral("排名方式1_组合框"),
                                {QStringLiteral("1.按所有"), QStringLiteral("2.按定点单位"), QStringLiteral("3.按学校")}, box);
    grid->addWidget(rankScopeCombo_, row, 3);
    grid->addWidget(new QLabel(QStringLiteral("排名方式2："), box), row, 4);
    rankPartitionCombo_ = makeCombo(
        QStringLiteral("排名方式2_组合框"),
        {QStringLiteral("1.按组别>性别"), QStringLiteral("2.按组别"), QStringLiteral("3.按性别")}, box);
    grid->addWidget(rankPartitionCombo_, row++, 5);

    // Each ratio takes a label and box pair of columns, label at 2 * i and box at 2 * i + 1. So
    // the third ratio uses columns 4 and 5, and row advances once after the loop.
    const char* ratioNames[3] = {"奖级比例1_编辑框8", "奖级比例2_编辑框9", "奖级比例3_编辑框10"};
    for (int i = 0; i < 3; ++i) {
        grid->addWidget(new QLabel(QStringLiteral("奖级比例%1：").arg(i + 1), box), row, 2 * i);
        ratioBoxes_[i] = makeEdit(new ui::GbkLineEdit(20, box), QString::fromUtf8(ratioNames[i]));
        grid->addWidget(ratioBoxes_[i], row, 2 * i + 1);
    }
    ++row;

    teamEventBox_ = makeCheckBox(QStringLiteral("选择框8"), QStringLiteral("是否团体："), box);
    grid->addWidget(teamEventBox_, row, 0);
    auto* teams = new QHBoxLayout;
    mixedTeamBox_ = makeEdit(new ui::GbkLineEdit(4, box), QStringLiteral("团体人数_编辑框1"));
    boysTeamBox_ = makeEdit(new ui::GbkLineEdit(4, box), QStringLiteral("男团体_编辑框2"));
    girlsTeamBox_ = makeEdit(new ui::GbkLineEdit(4, box), QStringLiteral("女团体_编辑框3"));
    const QStringList teamLabels{QStringLiteral("混和："), QStringLiteral("男："), QStringLiteral("女：")};
    // The three team size boxes start at "0" and disabled. Only onItemTeamEventClicked enables
    // them, and each click of the team box puts all three back to "0".
    QLineEdit* teamBoxes[3] = {mixedTeamBox_, boysTeamBox_, girlsTeamBox_};
    for (int i = 0; i < 3; ++i) {
        teams->addWidget(new QLabel(teamLabels.at(i), box));
        teamBoxes[i]->setText(QStringLiteral("0"));
        teamBoxes[i]->setEnabled(false);
        teams->addWidget(teamBoxes[i]);
    }
    grid->addLayout(teams, row++, 1, 1, 5);

    countsTowardLimitBox_ = makeCheckBox(QStringLiteral("选择框12"), QStringLiteral("是否是累计项："), box);
    maskEntryNumberBox_ = makeCheckBox(QStringLiteral("选择框17"), QStringLiteral("打印参赛号替换为*："), box);
    grid->addWidget(countsTowardLimitBox_, row, 0, 1, 2);
    grid->addWidget(maskEntryNumberBox_, row++, 2, 1, 2);

    grid->addWidget(new QLabel(QStringLiteral("竞赛规则："), box), row, 0, Qt::AlignTop);
    rulesBox_ = makeEdit(new QPlainTextEdit(box), QStringLiteral("竞赛规则_编辑框11"));
    rulesBox_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    rulesBox_->setMaximumHeight(80);
    grid->addWidget(rulesBox_, row++, 1, 1, 5);

    auto* buttons = new QHBoxLayout;
    // Only the add button is kept as a member; modify and delete are just connected here.
    addItemButton_ = makeEdit(new QPushButton(QStringLiteral("增加"), box), QStringLiteral("项目增加_按钮8"));
    auto* modify = makeEdit(new QPushButton(QStringLiteral("修改"), box), QStringLiteral("项目修改_按钮10"));
    auto* remove = makeEdit(new QPushButton(QStringLiteral("删除"), box), QStringLiteral("项目删除_按钮11"));
    buttons->addStretch();
    buttons->addWidget(addItemButton_);
    buttons->addWidget(modify);
    buttons->addWidget(remove);
    grid->addLayout(buttons, row++, 0, 1, 6);

    scoreCountBox_->setToolTip(kScoreCountTip);
    titlesBox_->setToolTip(kTitlesTip);
    formulaBox_->setToolTip(kFormulaTip);
    rankingOrderBox_->setToolTip(kRankingTip);
    // Events of these four rule boxes go through this page's eventFilter before the boxes get
    // them.
    for (QWidget* w : {static_cast<QWidget*>(scoreCountBox_), static_cast<QWidget*>(titlesBox_),
                       static_cast<QWidget*>(formulaBox_), static_cast<QWidget*>(rankingOrderBox_)})
        w->installEventFilter(this);

    // The lambdas drop the signals' arguments, because the handlers take none.
    connect(itemList_, &ui::ReportList::rowSelected, this, [this] { onItemListSelected(); });
    connect(itemList_, &QWidget::customContextMenuRequested, this, [this] { onItemListRightClicked(); });
    connect(addItemButton_, &QPushButton::clicked, this, &ItemManagementPage::onAddItemClicked);
    connect(modify, &QPushButton::clicked, this, &ItemManagementPage::onModifyItemClicked);
    connect(remove, &QPushButton::clicked, this, &ItemManagementPage::onDeleteItemClicked);
    // A table of member function pointers in the order of kGroupBoxes, so box i is connected to
    // the handler that calls toggleGroup(i).
    void (ItemManagementPage::*groupHandlers[9])() = {
        &ItemManagementPage::onItemGroupPrimaryClicked,   &ItemManagementPage::onItemGroupJuniorClicked,
        &ItemManagementPage::onItemGroupSeniorClicked,    &ItemManagementPage::onItemGroupMiddleClicked,
        &ItemManagementPage::onItemGroupPreschoolClicked, &ItemManagementPage::onItemGroupYouthClicked,
        &ItemManagementPage::onItemGroupOpenClicked,      &ItemManagementPage::onItemGroupTeenClicked,
        &ItemManagementPage::onItemGroupYoungAdultClicked};
    for (int i = 0; i < 9; ++i)
        connect(groupBoxes_[i], &QCheckBox::clicked, this, groupHandlers[i]);
    connect(frequencyBox_, &QCheckBox::clicked, this, &ItemManagementPage::onItemHasFrequencyClicked);
    connect(frequencyRequiredBox_, &QCheckBox::clicked, this, &ItemManagementPage::onItemFrequencyRequiredClicked);
    connect(teammatesBox_, &QCheckBox::clicked, this, &ItemManagementPage::onItemHasTeammatesClicked);
    connect(teammatesRequiredBox_, &QCheckBox::clicked, this, &ItemManagementPage::onItemTeammatesRequiredClicked);
    connect(teamEventBox_, &QCheckBox::clicked, this, &ItemManagementPage::onItemTeamEventClicked);
    connect(countsTowardLimitBox_, &QCheckBox::clicked, this, &ItemManagementPage::onItemCountsTowardLimitClicked);
    connect(maskEntryNumberBox_, &QCheckBox::clicked, this, &ItemManagementPage::onItemMaskEntryNumberClicked);

    // Called last, once every widget above exists and is connected.
    resetItemEditor();
    return box;
}


// ---------------------------------------------------------------- check boxes

void ItemManagementPage::toggleGroup(int index)
{
    // The bit follows the box's state after the click instead of being flipped. From a group set
    // of 5, unchecking index 2 (bit 4) gives 5 & ~4 = 1, and a bit that is already set stays set
    // when its box is checked.
    const int bit = kGroupBoxes[index].bit;
    if (groupBoxes_[index]->isChecked())
        editorState_.groupSet |= bit;
    else
        editorState_.groupSet &= ~bit;
}

// Each handler passes the index of its own box in kGroupBoxes.
void ItemManagementPage::onItemGroupPrimaryClicked() { toggleGroup(0); }
void ItemManagementPage::onItemGroupJuniorClicked() { toggleGroup(1); }
void ItemManagementPage::onItemGroupSeniorClicked() { toggleGroup(2); }
void ItemManagementPage::onItemGroupMiddleClicked() { toggleGroup(3); }
void ItemManagementPage::onItemGroupPreschoolClicked() { toggleGroup(4); }
void ItemManagementPage::onItemGroupYouthClicked() { toggleGroup(5); }
void ItemManagementPage::onItemGroupOpenClicked() { toggleGroup(6); }
void ItemManagementPage::onItemGroupTeenClicked() { toggleGroup(7); }
void ItemManagementPage::onItemGroupYoungAdultClicked() { toggleGroup(8); }

void ItemManagementPage::onItemHasFrequencyClicked()
{
    // Checking only enables the required box; the prompt stays off until required is ticked.
    // Unchecking also unticks required, sets its flag to No and empties and disables the prompt,
    // so required can never stay Yes while the feature is No.
    const bool on = frequencyBox_->isChecked();
    editorState_.hasFrequency = on ? db::YesNoFlag::Yes : db::YesNoFlag::No;
    frequencyRequiredBox_->setEnabled(on);
    if (!on) {
        frequencyRequiredBox_->setChecked(false);
        editorState_.frequencyRequired = db::YesNoFlag::No;
        frequencyPromptBox_->clear();
        frequencyPromptBox_->setEnabled(false);
    }
}

void ItemManagementPage::onItemFrequencyRequiredClicked()
{
    // The prompt is usable only while required is ticked, and unticking empties it.
    const bool on = frequencyRequiredBox_->isChecked();
    editorState_.frequencyRequired = on ? db::YesNoFlag::Yes : db::YesNoFlag::No;
    frequencyPromptBox_->setEnabled(on);
    if (!on)
        frequencyPromptBox_->clear();
}

void ItemManagementPage::onItemHasTeammatesClicked()
{
    // Unlike frequency, the teammates prompt is enabled with the feature box itself, before
    // required is ticked. Unchecking resets required and its flag and empties the prompt.
    const bool on = teammatesBox_->isChecked();
    editorState_.hasTeammates = on ? db::YesNoFlag::Yes : db::YesNoFlag::No;
    teammatesRequiredBox_->setEnabled(on);
    teammatesPromptBox_->setEnabled(on);
    if (!on) {
        teammatesRequiredBox_->setChecked(false);
        editorState_.teammatesRequired = db::YesNoFlag::No;
        teammatesPromptBox_->clear();
    }
}

void ItemManagementPage::onItemTeammatesRequiredClicked()
{
    // Unticking required disables and empties the prompt even while the feature box is still
    // ticked.
    const bool on = teammatesRequiredBox_->isChecked();
    editorState_.teammatesRequired = on ? db::YesNoFlag::Yes : db::YesNoFlag::No;
    teammatesPromptBox_->setEnabled(on);
    if (!on)
        teammatesPromptBox_->clear();
}

void ItemManagementPage::onItemTeamEventClicked()
{
    // All three sizes go back to "0" whichever way the box moves, so sizes typed earlier are
    // dropped on each click.
    const bool on = teamEventBox_->isChecked();
    editorState_.teamEvent = on ? db::YesNoFlag::Yes : db::YesNoFlag::No;
    for (QLineEdit* b : {mixedTeamBox_, boysTeamBox_, girlsTeamBox_}) {
        b->setEnabled(on);
        b->setText(QStringLiteral("0"));
    }
}

void ItemManagementPage::onItemCountsTowardLimitClicked()
{
    // The flag just mirrors the box; nothing else depends on it here.
    editorState_.countsTowardLimit = countsTowardLimitBox_->isChecked() ? db::YesNoFlag::Yes : db::YesNoFlag::No;
}

void ItemManagementPage::onItemMaskEntryNumberClicked()
{
    editorState_.maskEntryNumber = maskEntryNumberBox_->isChecked() ? db::YesNoFlag::Yes : db::YesNoFlag::No;
}

// ---------------------------------------------------------------- balloon tips

void ItemManagementPage::showBalloonTip(QWidget* box, const QString& tip)
{
    // The tip appears at the mouse cursor, not at the box; box is the widget the tip belongs to.
    QToolTip::showText(QCursor::pos(), tip, box);
}

// Each focus handler pairs its box with the same text that the box's tool tip shows.
void ItemManagementPage::onScoreCountBoxFocused() { showBalloonTip(scoreCountBox_, kScoreCountTip); }
void ItemManagementPage::onScoreTitlesBoxFocused() { showBalloonTip(titlesBox_, kTitlesTip); }
void ItemManagementPage::onScoreFormulaBoxFocused() { showBalloonTip(formulaBox_, kFormulaTip); }
void ItemManagementPage::onRankingOrderBoxFocused() { showBalloonTip(rankingOrderBox_, kRankingTip); }
