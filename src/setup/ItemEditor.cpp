/*
 * Builds and runs the form that edits one model item: its code and name, frequency and teammate
 * options, the nine applicable groups, score and ranking rules, award ratios, team sizes and rules
 * text. The check boxes do more than show values. Their click handlers copy each choice into
 * state_, and saving reads flags and the group set from state_, not from the boxes, so reset and
 * showItem must keep the two in step. A caller clears the form with reset, or calls beginLoading
 * and then showItem to show a stored item. On save it calls itemFromEditor, which checks the text
 * fields with checkItemRules and refuses with a message when they fail.
 */
#include "setup/ItemEditor.h"

#include "db/Codes.h"
#include "setup/ItemRules.h"
#include "ui/Dialogs.h"
#include "ui/GbkLineEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolTip>

namespace setup {

namespace {

struct GroupBoxSpec {
    const char* name;
    const char* caption;
    int bit;
};
// Order matters: entry i pairs with groupBoxes_[i] and with the i-th handler in the constructor's
// table. Each bit is a distinct power of two, so any set of groups fits in one int; e.g. ticking
// 初中 and 高中 gives 2 | 4 = 6.
constexpr GroupBoxSpec kGroupBoxes[9] = {
    {"选择框3", "小学", 1},    {"选择框4", "初中", 2},  {"选择框5", "高中", 4},
    {"选择框6", "中学", 8},    {"选择框11", "幼儿", 16}, {"选择框13", "青少年", 32},
    {"选择框14", "公开", 64},  {"选择框15", "少年", 128}, {"选择框16", "青年", 256},
};

// These tip texts serve both the constructor's setToolTip calls and the focus-in balloon handlers,
// so hover and focus show the same words.
const QString kScoreCountTip = QStringLiteral("成绩个数，如(成绩1/时间1/成绩2/时间2)有4个成绩数。");
const QString kTitlesTip = QStringLiteral(
    "显示在成绩录入、成绩统计页面中标题，格式（成绩1,时间1,成绩2,时间2｜综合成绩,综合时间），单组用,隔开，两组用｜隔开。");
const QString kFormulaTip = QStringLiteral(
    "评定最后成绩的统计方法，cj1→cj10指对应成绩标题中值的运算，如cj1+cj3|cj2+cj4 ，必须与综合成绩个数相同。");
const QString kRankingTip = QStringLiteral(
    "综合成绩的排名方式，cj11→cj16为对应成绩标题中的综合成绩列，如（cj11 ASC,cj12 DESC），ASC 升序 DESC 降序。");

// RightToLeft puts the caption before the box, so captions ending in a colon read as a label for
// the box after them.
QCheckBox* makeCheckBox(const QString& name, const QString& caption, QWidget* parent)
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    box->setLayoutDirection(Qt::RightToLeft);
    return box;
}

// Sets the object name and returns the same pointer with its own type, so creating, naming and
// assigning fit in one expression.
template <typename Edit>
Edit* makeEdit(Edit* edit, const QString& name)
{
    edit->setObjectName(name);
    return edit;
}

// The validator accepts zero to four digits. The box may be empty, which requiredFieldsFilled
// catches, but never holds a sign, point or letter.
QLineEdit* makeDigitsBox(const QString& name, QWidget* parent)
{
    auto* box = makeEdit(new QLineEdit(parent), name);
    box->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), box));
    return box;
}

// Each entry carries its 1-based position as data, matching the number its caption begins with.
// The combo starts with nothing chosen, so a missing choice can be detected.
QComboBox* makeCombo(const QString& name, const QStringList& entries, QWidget* parent)
{
    auto* combo = makeEdit(new QComboBox(parent), name);
    for (int i = 0; i < entries.size(); ++i)
        combo->addItem(entries.at(i), i + 1);
    combo->setCurrentIndex(-1);
    return combo;
}

// The entry whose caption begins with the stored number; none when no
// caption does.
void selectByNumber(QComboBox* combo, int value)
{
    // Clearing first means a value no caption matches, such as 0 from an unset field, leaves
    // nothing chosen instead of the previous item's choice. The first prefix hit wins; e.g. value
    // 2 selects "2.现场录入".
    combo->setCurrentIndex(-1);
    const QString prefix = QString::number(value);
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemText(i).startsWith(prefix)) {
            combo->setCurrentIndex(i);
            return;
        }
}

// The number a chosen entry carries; 0 when none is chosen.
int chosenValue(const QComboBox* combo) { return combo->currentIndex() < 0 ? 0 : combo->currentData().toInt(); }

}  // namespace

// Lays out a six-column grid row by row, and row advances only at the widget that ends each row.
// Every widget gets an object name. The final reset() starts the form in the same state as a full
// clear.
ItemEditor::ItemEditor(QWidget* parent) : QWidget(parent)
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    int row = 0;

    grid->addWidget(new QLabel(QStringLiteral("模型项目代码"), this), row, 0);
    itemCodeBox_ = makeEdit(new ui::GbkLineEdit(20, this), QStringLiteral("编辑框29"));
    grid->addWidget(itemCodeBox_, row, 1);
    grid->addWidget(new QLabel(QStringLiteral("模型项目名称"), this), row, 2);
    itemNameBox_ = makeEdit(new ui::GbkLineEdit(100, this), QStringLiteral("编辑框30"));
    grid->addWidget(itemNameBox_, row++, 3, 1, 3);

    // Each option row holds the option box, a 强制否 box that stays disabled until the option is on,
    // and a prompt line.
    frequencyBox_ = makeCheckBox(QStringLiteral("选择框1"), QStringLiteral("有无频率："), this);
    frequencyRequiredBox_ = makeCheckBox(QStringLiteral("选择框20"), QStringLiteral("强制否："), this);
    frequencyPromptBox_ = makeEdit(new ui::GbkLineEdit(255, this), QStringLiteral("编辑框107"));
    grid->addWidget(frequencyBox_, row, 0);
    grid->addWidget(frequencyRequiredBox_, row, 1);
    grid->addWidget(frequencyPromptBox_, row++, 2, 1, 4);
    teammatesBox_ = makeCheckBox(QStringLiteral("选择框2"), QStringLiteral("有无同组："), this);
    teammatesRequiredBox_ = makeCheckBox(QStringLiteral("选择框21"), QStringLiteral("强制否："), this);
    teammatesPromptBox_ = makeEdit(new ui::GbkLineEdit(255, this), QStringLiteral("编辑框108"));
    grid->addWidget(teammatesBox_, row, 0);
    grid->addWidget(teammatesRequiredBox_, row, 1);
    grid->addWidget(teammatesPromptBox_, row++, 2, 1, 4);

    grid->addWidget(new QLabel(QStringLiteral("适用组别："), this), row, 0);
    auto* groups = new QHBoxLayout;
    // Boxes are made in kGroupBoxes order, so groupBoxes_[i] and kGroupBoxes[i].bit always refer
    // to the same group.
    for (int i = 0; i < 9; ++i) {
        groupBoxes_[i] = new QCheckBox(QString::fromUtf8(kGroupBoxes[i].caption), this);
        groupBoxes_[i]->setObjectName(QString::fromUtf8(kGroupBoxes[i].name));
        groups->addWidget(groupBoxes_[i]);
    }
    grid->addLayout(groups, row++, 1, 1, 5);

    grid->addWidget(new QLabel(QStringLiteral("成绩数："), this), row, 0);
    scoreCountBox_ = makeDigitsBox(QStringLiteral("成绩数_编辑框1"), this);
    grid->addWidget(scoreCountBox_, row, 1);
    grid->addWidget(new QLabel(QStringLiteral("轮次："), this), row, 2);
    roundsBox_ = makeDigitsBox(QStringLiteral("轮次_编辑框1"), this);
    grid->addWidget(roundsBox_, row, 3);
    grid->addWidget(new QLabel(QStringLiteral("录入方式："), this), row, 4);
    entryModeCombo_ = makeCombo(QStringLiteral("录入方式_组合框4"),
                                {QStringLiteral("1.手动录入"), QStringLiteral("2.现场录入"), QStringLiteral("3.两种皆可")}, this);
    grid->addWidget(entryModeCombo_, row++, 5);

    grid->addWidget(new QLabel(QStringLiteral("成绩标题："), this), row, 0);
    titlesBox_ = makeEdit(new ui::GbkLineEdit(500, this), QStringLiteral("成绩标题_编辑框3"));
    grid->addWidget(titlesBox_, row++, 1, 1, 5);
    grid->addWidget(new QLabel(QStringLiteral("成绩公式："), this), row, 0);
    formulaBox_ = makeEdit(new ui::GbkLineEdit(1000, this), QStringLiteral("成绩公式_编辑框4"));
    grid->addWidget(formulaBox_, row++, 1, 1, 5);

    grid->addWidget(new QLabel(QStringLiteral("排序方式："), this), row, 0);
    rankingOrderBox_ = makeEdit(new ui::GbkLineEdit(255, this), QStringLiteral("排名方式_编辑框7"));
    grid->addWidget(rankingOrderBox_, row, 1);
    grid->addWidget(new QLabel(QStringLiteral("排名方式1："), this), row, 2);
    rankScopeCombo_ = makeCombo(QStringLiteral("排名方式1_组合框"),
                                {QStringLiteral("1.按所有"), QStringLiteral("2.按定点单位"), QStringLiteral("3.按学校")}, this);
    grid->addWidget(rankScopeCombo_, row, 3);
    grid->addWidget(new QLabel(QStringLiteral("排名方式2："), this), row, 4);
    rankPartitionCombo_ = makeCombo(
        QStringLiteral("排名方式2_组合框"),
        {QStringLiteral("1.按组别>性别"), QStringLiteral("2.按组别"), QStringLiteral("3.按性别")}, this);
    grid->addWidget(rankPartitionCombo_, row++, 5);

    // The three ratio pairs share one row: the label goes in column 2*i and the box in 2*i+1,
    // filling columns 0 to 5.
    const char* ratioNames[3] = {"奖级比例1_编辑框8", "奖级比例2_编辑框9", "奖级比例3_编辑框10"};
    for (int i = 0; i < 3; ++i) {
        grid->addWidget(new QLabel(QStringLiteral("奖级比例%1：").arg(i + 1), this), row, 2 * i);
        ratioBoxes_[i] = makeEdit(new ui::GbkLineEdit(20, this), QString::fromUtf8(ratioNames[i]));
        grid->addWidget(ratioBoxes_[i], row, 2 * i + 1);
    }
    ++row;

    teamEventBox_ = makeCheckBox(QStringLiteral("选择框8"), QStringLiteral("是否团体："), this);
    grid->addWidget(teamEventBox_, row, 0);
    auto* teams = new QHBoxLayout;
    // The team size boxes start at "0" and disabled. Only ticking 是否团体, or showing a team item,
    // enables them.
    mixedTeamBox_ = makeEdit(new ui::GbkLineEdit(4, this), QStringLiteral("团体人数_编辑框1"));
    boysTeamBox_ = makeEdit(new ui::GbkLineEdit(4, this), QStringLiteral("男团体_编辑框2"));
    girlsTeamBox_ = makeEdit(new ui::GbkLineEdit(4, this), QStringLiteral("女团体_编辑框3"));
    const QStringList teamLabels{QStringLiteral("混和："), QStringLiteral("男："), QStringLiteral("女：")};
    QLineEdit* teamBoxes[3] = {mixedTeamBox_, boysTeamBox_, girlsTeamBox_};
    for (int i = 0; i < 3; ++i) {
        teams->addWidget(new QLabel(teamLabels.at(i), this));
        teamBoxes[i]->setText(QStringLiteral("0"));
        teamBoxes[i]->setEnabled(false);
        teams->addWidget(teamBoxes[i]);
    }
    grid->addLayout(teams, row++, 1, 1, 5);

    countsTowardLimitBox_ = makeCheckBox(QStringLiteral("选择框12"), QStringLiteral("是否是累计项："), this);
    maskEntryNumberBox_ = makeCheckBox(QStringLiteral("选择框17"), QStringLiteral("打印参赛号替换为*："), this);
    grid->addWidget(countsTowardLimitBox_, row, 0, 1, 2);
    grid->addWidget(maskEntryNumberBox_, row++, 2, 1, 2);

    grid->addWidget(new QLabel(QStringLiteral("竞赛规则："), this), row, 0, Qt::AlignTop);
    rulesBox_ = makeEdit(new QPlainTextEdit(this), QStringLiteral("竞赛规则_编辑框11"));
    rulesBox_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    rulesBox_->setMaximumHeight(80);
    grid->addWidget(rulesBox_, row++, 1, 1, 5);

    auto* buttons = new QHBoxLayout;
    addItemButton_ = makeEdit(new QPushButton(QStringLiteral("增加"), this), QStringLiteral("项目增加_按钮8"));
    auto* modify = makeEdit(new QPushButton(QStringLiteral("修改"), this), QStringLiteral("项目修改_按钮10"));
    auto* remove = makeEdit(new QPushButton(QStringLiteral("删除"), this), QStringLiteral("项目删除_按钮11"));
    buttons->addStretch();
    buttons->addWidget(addItemButton_);
    buttons->addWidget(modify);
    buttons->addWidget(remove);
    grid->addLayout(buttons, row++, 0, 1, 6);

    scoreCountBox_->setToolTip(kScoreCountTip);
    titlesBox_->setToolTip(kTitlesTip);
    formulaBox_->setToolTip(kFormulaTip);
    rankingOrderBox_->setToolTip(kRankingTip);
    // With the filter installed, eventFilter shows each box's tip at the cursor when the box gains
    // focus, on top of the normal hover tooltip.
    for (QWidget* w : {static_cast<QWidget*>(scoreCountBox_), static_cast<QWidget*>(titlesBox_),
                       static_cast<QWidget*>(formulaBox_), static_cast<QWidget*>(rankingOrderBox_)})
        w->installEventFilter(this);

    connect(addItemButton_, &QPushButton::clicked, this, &ItemEditor::addClicked);
    connect(modify, &QPushButton::clicked, this, &ItemEditor::modifyClicked);
    connect(remove, &QPushButton::clicked, this, &ItemEditor::deleteClicked);
    // Handlers are listed in kGroupBoxes order, so box i connects to the handler that calls
    // toggleGroup(i).
    void (ItemEditor::*groupHandlers[9])() = {
        &ItemEditor::onItemGroupPrimaryClicked,   &ItemEditor::onItemGroupJuniorClicked,
        &ItemEditor::onItemGroupSeniorClicked,    &ItemEditor::onItemGroupMiddleClicked,
        &ItemEditor::onItemGroupPreschoolClicked, &ItemEditor::onItemGroupYouthClicked,
        &ItemEditor::onItemGroupOpenClicked,      &ItemEditor::onItemGroupTeenClicked,
        &ItemEditor::onItemGroupYoungAdultClicked};
    for (int i = 0; i < 9; ++i)
        connect(groupBoxes_[i], &QCheckBox::clicked, this, groupHandlers[i]);
    // These connect to clicked, not toggled, so the handlers run only on user clicks. The
    // setChecked calls in reset and showItem don't fire them, which is why those methods set
    // state_ themselves.
    connect(frequencyBox_, &QCheckBox::clicked, this, &ItemEditor::onItemHasFrequencyClicked);
    connect(frequencyRequiredBox_, &QCheckBox::clicked, this, &ItemEditor::onItemFrequencyRequiredClicked);
    connect(teammatesBox_, &QCheckBox::clicked, this, &ItemEditor::onItemHasTeammatesClicked);
    connect(teammatesRequiredBox_, &QCheckBox::clicked, this, &ItemEditor::onItemTeammatesRequiredClicked);
    connect(teamEventBox_, &QCheckBox::clicked, this, &ItemEditor::onItemTeamEventClicked);
    connect(countsTowardLimitBox_, &QCheckBox::clicked, this, &ItemEditor::onItemCountsTowardLimitClicked);
    connect(maskEntryNumberBox_, &QCheckBox::clicked, this, &ItemEditor::onItemMaskEntryNumberClicked);

    reset();
}

// ---------------------------------------------------------------- reset and loading

void ItemEditor::reset(ResetKind kind)
{
    // Both kinds clear the code, name, every check box, the prompts, state_ and the rule texts.
    // Only Full also clears rounds and the three combos and puts the team sizes back to "0". The
    // code box becomes writable again because showItem locks it.
    addItemButton_->setEnabled(true);
    itemCodeBox_->setReadOnly(false);
    itemCodeBox_->clear();
    itemNameBox_->clear();

    for (QCheckBox* b : groupBoxes_)
        b->setChecked(false);
    for (QCheckBox* b : {frequencyBox_, teammatesBox_, teamEventBox_, countsTowardLimitBox_, maskEntryNumberBox_,
                         frequencyRequiredBox_, teammatesRequiredBox_})
        b->setChecked(false);
    // The required boxes and prompts are disabled because their option boxes were just unchecked.
    frequencyRequiredBox_->setEnabled(false);
    teammatesRequiredBox_->setEnabled(false);
    frequencyPromptBox_->clear();
    frequencyPromptBox_->setEnabled(false);
    teammatesPromptBox_->clear();
    teammatesPromptBox_->setEnabled(false);

    // state_ is reset along with the boxes; otherwise a later save would carry flags or groups
    // that no box shows.
    state_ = ItemEditorState();

    scoreCountBox_->clear();
    titlesBox_->clear();
    formulaBox_->clear();
    rankingOrderBox_->clear();
    for (QLineEdit* b : ratioBoxes_)
        b->clear();
    rulesBox_->clear();
    if (kind == ResetKind::Full) {
        roundsBox_->clear();
        for (QComboBox* c : {entryModeCombo_, rankScopeCombo_, rankPartitionCombo_})
            c->setCurrentIndex(-1);
        mixedTeamBox_->setText(QStringLiteral("0"));
        boysTeamBox_->setText(QStringLiteral("0"));
        girlsTeamBox_->setText(QStringLiteral("0"));
    } else {
        // After an add the next item of a series keeps its rounds, modes and
        // team sizes.
        mixedTeamBox_->clear();
    }
}

// Disables add until the next reset while a stored item is shown. The combos are cleared so that
// any value selectByNumber can't match stays empty.
void ItemEditor::beginLoading()
{
    addItemButton_->setEnabled(false);
    for (QComboBox* c : {entryModeCombo_, rankScopeCombo_, rankPartitionCombo_})
        c->setCurrentIndex(-1);
}

// Copies the stored flags into state_ first. Saving reads them from there, and the setChecked
// calls below raise no clicked handler.
void ItemEditor::showItem(const setup::ModelItemRecord& m)
{
    state_.hasFrequency = m.hasFrequency;
    state_.frequencyRequired = m.frequencyRequired;
    state_.hasTeammates = m.hasTeammates;
    state_.teammatesRequired = m.teammatesRequired;
    state_.groupSet = m.groupSet;
    state_.teamEvent = m.teamEvent;
    state_.countsTowardLimit = m.countsTowardLimit;
    state_.maskEntryNumber = m.maskEntryNumber;

    itemCodeBox_->setText(m.code);
    // The code can't be edited while a stored item is shown; reset makes it writable again.
    itemCodeBox_->setReadOnly(true);
    itemNameBox_->setText(m.name);

    // A required flag counts only when its option is on, and the prompt shows only when required.
    // E.g. hasFrequency No with frequencyRequired Yes shows both boxes unchecked and an empty
    // prompt, while state_ still holds the stored Yes.
    const bool frequency = m.hasFrequency == db::YesNoFlag::Yes;
    const bool frequencyRequired = frequency && m.frequencyRequired == db::YesNoFlag::Yes;
    frequencyBox_->setChecked(frequency);
    frequencyRequiredBox_->setEnabled(frequency);
    frequencyRequiredBox_->setChecked(frequencyRequired);
    frequencyPromptBox_->setText(frequencyRequired ? m.frequencyPrompt : QString());
    frequencyPromptBox_->setEnabled(frequencyRequired);

    const bool teammates = m.hasTeammates == db::YesNoFlag::Yes;
    const bool teammatesRequired = teammates && m.teammatesRequired == db::YesNoFlag::Yes;
    teammatesBox_->setChecked(teammates);
    teammatesRequiredBox_->setEnabled(teammates);
    teammatesRequiredBox_->setChecked(teammatesRequired);
    teammatesPromptBox_->setText(teammatesRequired ? m.teammatesPrompt : QString());
    teammatesPromptBox_->setEnabled(teammatesRequired);

    // Each group box is ticked when its entry of db::kGroupCodes has a bit in the stored set.
    for (int i = 0; i < 9; ++i)
        groupBoxes_[i]->setChecked((m.groupSet & db::kGroupCodes[i]) != 0);

    // Numbers are shown as plain digits. A stored 0 shows as "0", which counts as filled for the
    // required check.
    scoreCountBox_->setText(QString::number(m.scoreCount));
    roundsBox_->setText(QString::number(m.rounds));
    selectByNumber(entryModeCombo_, m.entryMode);
    selectByNumber(rankScopeCombo_, m.rankScope);
    selectByNumber(rankPartitionCombo_, m.rankPartition);

    titlesBox_->setText(m.titles);
    formulaBox_->setText(m.formula);
    rankingOrderBox_->setText(m.rankingOrder);
    ratioBoxes_[0]->setText(setup::ratioText(m.ratio1));
    ratioBoxes_[1]->setText(setup::ratioText(m.ratio2));
    ratioBoxes_[2]->setText(setup::ratioText(m.ratio3));
    rulesBox_->setPlainText(m.rules);

    // The team boxes are editable only for a team item, but they always show the stored sizes.
    const bool team = m.teamEvent == db::YesNoFlag::Yes;
    teamEventBox_->setChecked(team);
    for (QLineEdit* b : {mixedTeamBox_, boysTeamBox_, girlsTeamBox_})
        b->setEnabled(team);
    mixedTeamBox_->setText(QString::number(m.mixedTeam));
    boysTeamBox_->setText(QString::number(m.boysTeam));
    girlsTeamBox_->setText(QString::number(m.girlsTeam));

    countsTowardLimitBox_->setChecked(m.countsTowardLimit == db::YesNoFlag::Yes);
    maskEntryNumberBox_->setChecked(m.maskEntryNumber == db::YesNoFlag::Yes);
}

// ---------------------------------------------------------------- saving

bool ItemEditor::teamSizeMissing() const
{
    // This matters only for team items: any empty size box makes it true, while "0" counts as
    // filled.
    return state_.teamEvent == db::YesNoFlag::Yes &&
           (mixedTeamBox_->text().isEmpty() || boysTeamBox_->text().isEmpty() || girlsTeamBox_->text().isEmpty());
}

bool ItemEditor::requiredFieldsFilled() const
{
    // rankingOrder, the two rank combos, rules, prompts and team sizes are not required here. The
    // code counts as present only when itemCodeFromBox leaves something.
    return !setup::itemCodeFromBox(itemCodeBox_->text()).isEmpty() && !itemNameBox_->text().isEmpty() && state_.groupSet != 0 &&
           !scoreCountBox_->text().isEmpty() && !roundsBox_->text().isEmpty() && entryModeCombo_->currentIndex() >= 0 &&
           !titlesBox_->text().isEmpty() && !formulaBox_->text().isEmpty() && !ratioBoxes_[0]->text().isEmpty() &&
           !ratioBoxes_[1]->text().isEmpty() && !ratioBoxes_[2]->text().isEmpty();
}

std::optional<setup::ModelItemRecord> ItemEditor::itemFromEditor(const QString& categoryCode,
                                                                const QString& categoryName)
{
    // The text fields go through checkItemRules first. On any verdict other than Valid the user
    // sees itemRuleRefusal's message and no record is built.
    setup::ItemRuleTexts texts;
    texts.scoreCount = scoreCountBox_->text();
    texts.rounds = roundsBox_->text();
    texts.titles = titlesBox_->text();
    texts.formula = formulaBox_->text();
    texts.rankingOrder = rankingOrderBox_->text();
    texts.ratio1 = ratioBoxes_[0]->text();
    texts.ratio2 = ratioBoxes_[1]->text();
    texts.ratio3 = ratioBoxes_[2]->text();
    texts.teamEvent = state_.teamEvent == db::YesNoFlag::Yes;
    texts.mixedTeam = mixedTeamBox_->text();
    texts.boysTeam = boysTeamBox_->text();
    texts.girlsTeam = girlsTeamBox_->text();
    const setup::ItemRuleCheck check = setup::checkItemRules(texts);
    if (check.verdict != setup::ItemRuleVerdict::Valid) {
        ui::showMessage(this, setup::itemRuleRefusal(check));
        return std::nullopt;
    }

    // Numeric fields come from check.values, the parsed results, not from the boxes. Flags and
    // groups come from state_, and combo numbers come from chosenValue, which gives 0 when nothing
    // is chosen.
    setup::ModelItemRecord m;
    m.categoryCode = categoryCode;
    m.categoryName = categoryName;
    m.code = setup::itemCodeFromBox(itemCodeBox_->text());
    m.name = itemNameBox_->text();
    m.hasFrequency = state_.hasFrequency;
    m.frequencyRequired = state_.frequencyRequired;
    // Prompt text is taken as shown, which is empty when a handler cleared the box.
    m.frequencyPrompt = frequencyPromptBox_->text();
    m.hasTeammates = state_.hasTeammates;
    m.teammatesRequired = state_.teammatesRequired;
    m.teammatesPrompt = teammatesPromptBox_->text();
    m.groupSet = state_.groupSet;
    m.rules = rulesBox_->toPlainText();
    m.scoreCount = check.values.scoreCount;
    m.rounds = check.values.rounds;
    m.entryMode = chosenValue(entryModeCombo_);
    m.titles = titlesBox_->text();
    m.formula = formulaBox_->text();
    m.rankingOrder = rankingOrderBox_->text();
    m.rankScope = chosenValue(rankScopeCombo_);
    m.rankPartition = chosenValue(rankPartitionCombo_);
    m.ratio1 = check.values.ratio1;
    m.ratio2 = check.values.ratio2;
    m.ratio3 = check.values.ratio3;
    m.teamEvent = state_.teamEvent;
    m.mixedTeam = check.values.mixedTeam;
    m.boysTeam = check.values.boysTeam;
    m.girlsTeam = check.values.girlsTeam;
    m.countsTowardLimit = state_.countsTowardLimit;
    m.maskEntryNumber = state_.maskEntryNumber;
    return m;
}

// Builds one display row from what the form shows now; the position and codes are passed in.
// Unlike itemFromEditor it runs no checks, so unchecked box text goes straight into the row.
QStringList ItemEditor::itemListRow(int position, const QString& categoryCode, const QString& itemCode) const
{
    return {QString::number(position),
            categoryCode,
            itemCode,
            itemNameBox_->text(),
            state_.hasFrequency,
            state_.hasTeammates,
            QString::number(state_.groupSet),
            scoreCountBox_->text(),
            titlesBox_->text(),
            formulaBox_->text(),
            rankingOrderBox_->text(),
            ratioBoxes_[0]->text(),
            ratioBoxes_[1]->text(),
            ratioBoxes_[2]->text()};
}

// ---------------------------------------------------------------- check boxes

void ItemEditor::toggleGroup(int index)
{
    // Sets or clears only this box's bit, following its checked state, so other groups stay as
    // they are; e.g. with set 6, unticking 初中 (bit 2) gives 4.
    const int bit = kGroupBoxes[index].bit;
    if (groupBoxes_[index]->isChecked())
        state_.groupSet |= bit;
    else
        state_.groupSet &= ~bit;
}

void ItemEditor::onItemGroupPrimaryClicked() { toggleGroup(0); }
void ItemEditor::onItemGroupJuniorClicked() { toggleGroup(1); }
void ItemEditor::onItemGroupSeniorClicked() { toggleGroup(2); }
void ItemEditor::onItemGroupMiddleClicked() { toggleGroup(3); }
void ItemEditor::onItemGroupPreschoolClicked() { toggleGroup(4); }
void ItemEditor::onItemGroupYouthClicked() { toggleGroup(5); }
void ItemEditor::onItemGroupOpenClicked() { toggleGroup(6); }
void ItemEditor::onItemGroupTeenClicked() { toggleGroup(7); }
void ItemEditor::onItemGroupYoungAdultClicked() { toggleGroup(8); }

// Turning the option off also unchecks its required box and clears its flag and prompt. Turning it
// on only enables the required box; the prompt stays disabled until required is ticked.
void ItemEditor::onItemHasFrequencyClicked()
{
    const bool on = frequencyBox_->isChecked();
    state_.hasFrequency = on ? db::YesNoFlag::Yes : db::YesNoFlag::No;
    frequencyRequiredBox_->setEnabled(on);
    if (!on) {
        frequencyRequiredBox_->setChecked(false);
        state_.frequencyRequired = db::YesNoFlag::No;
        frequencyPromptBox_->clear();
        frequencyPromptBox_->setEnabled(false);
    }
}

void ItemEditor::onItemFrequencyRequiredClicked()
{
    const bool on = frequencyRequiredBox_->isChecked();
    state_.frequencyRequired = on ? db::YesNoFlag::Yes : db::YesNoFlag::No;
    frequencyPromptBox_->setEnabled(on);
    if (!on)
        frequencyPromptBox_->clear();
}

// Unlike frequency, turning teammates on enables the prompt at once, as well as the required box.
void ItemEditor::onItemHasTeammatesClicked()
{
    const bool on = teammatesBox_->isChecked();
    state_.hasTeammates = on ? db::YesNoFlag::Yes : db::YesNoFlag::No;
    teammatesRequiredBox_->setEnabled(on);
    teammatesPromptBox_->setEnabled(on);
    if (!on) {
        teammatesRequiredBox_->setChecked(false);
        state_.teammatesRequired = db::YesNoFlag::No;
        teammatesPromptBox_->clear();
    }
}

// Unticking required disables the prompt and empties it.
void ItemEditor::onItemTeammatesRequiredClicked()
{
    const bool on = teammatesRequiredBox_->isChecked();
    state_.teammatesRequired = on ? db::YesNoFlag::Yes : db::YesNoFlag::No;
    teammatesPromptBox_->setEnabled(on);
    if (!on)
        teammatesPromptBox_->clear();
}

// Either way the three sizes go back to "0", so switching never keeps old sizes; they are editable
// only while the box is on.
void ItemEditor::onItemTeamEventClicked()
{
    const bool on = teamEventBox_->isChecked();
    state_.teamEvent = on ? db::YesNoFlag::Yes : db::YesNoFlag::No;
    for (QLineEdit* b : {mixedTeamBox_, boysTeamBox_, girlsTeamBox_}) {
        b->setEnabled(on);
        b->setText(QStringLiteral("0"));
    }
}

void ItemEditor::onItemCountsTowardLimitClicked()
{
    state_.countsTowardLimit = countsTowardLimitBox_->isChecked() ? db::YesNoFlag::Yes : db::YesNoFlag::No;
}

void ItemEditor::onItemMaskEntryNumberClicked()
{
    state_.maskEntryNumber = maskEntryNumberBox_->isChecked() ? db::YesNoFlag::Yes : db::YesNoFlag::No;
}

// ---------------------------------------------------------------- balloon tips

void ItemEditor::showBalloonTip(QWidget* box, const QString& tip)
{
    // Shows the tip at the mouse position, not at the box, with box as the widget it belongs to.
    QToolTip::showText(QCursor::pos(), tip, box);
}

void ItemEditor::onScoreCountBoxFocused() { showBalloonTip(scoreCountBox_, kScoreCountTip); }
void ItemEditor::onScoreTitlesBoxFocused() { showBalloonTip(titlesBox_, kTitlesTip); }
void ItemEditor::onScoreFormulaBoxFocused() { showBalloonTip(formulaBox_, kFormulaTip); }
void ItemEditor::onRankingOrderBoxFocused() { showBalloonTip(rankingOrderBox_, kRankingTip); }

// Only FocusIn on the four watched boxes raises a tip. Passing every event on to
// QWidget::eventFilter keeps normal handling for all of them.
bool ItemEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        if (watched == scoreCountBox_)
            onScoreCountBoxFocused();
        else if (watched == titlesBox_)
            onScoreTitlesBoxFocused();
        else if (watched == formulaBox_)
            onScoreFormulaBoxFocused();
        else if (watched == rankingOrderBox_)
            onRankingOrderBoxFocused();
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace setup
