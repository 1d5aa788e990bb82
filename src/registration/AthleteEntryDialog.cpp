/*
 * Shows the form on which a unit enters a new athlete of a category or changes one, with the
 * category's items in a grid to tick and annotate. Opening lays out the controls and hides the
 * member row when the category uses no membership. In the modify modes it reads the athlete and
 * his entries, keeping in state_ what was read (stored) and what the user has changed (edited);
 * list entry i belongs to grid row i + 1. Saving hands everything to saveAthlete, then updates the
 * opener's grid and count box, enrols the entrants as members, and closes.
 */
#include "registration/AthleteEntryDialog.h"

#include "app/Session.h"
#include "db/Codes.h"
#include "registration/AthleteGrid.h"
#include "members/MemberEnrolment.h"
#include "registration/MemberPickerDialog.h"
#include "registration/RegistrationRules.h"
#include "ui/CellGrid.h"
#include "ui/Dialogs.h"
#include "ui/ListReread.h"
#include "ui/GbkLineEdit.h"
#include "ui/Named.h"
#include "ui/ReadDialog.h"
#include "ui/ReadFailure.h"

#include <QButtonGroup>
#include <QCursor>
#include <QDate>
#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QToolTip>

namespace registration {

namespace {
// Used three ways: as the spacing between the lower rows, as the distance those rows move up when
// the member row is hidden, and as the amount the dialog height shrinks then.
constexpr int kRowShift = 28;  // height of the member row
}  // namespace

AthleteEntryDialog::AthleteEntryDialog(EntryFormContext& context, const AthleteDialogParams& params,
                                       ui::CellGrid* pageGrid, QLineEdit* countBox, QWidget* parent)
    : QDialog(parent), ctx_(context), params_(params), pageGrid_(pageGrid), countBox_(countBox)
{
    // Set before the fills below run, because fillAthlete and fillItemGrid query by this account.
    // In check-in mode it is the account chosen on the check-in page; otherwise it is the
    // logged-in user's.
    unitAccount_ = params_.isCheckInMode() ? ctx_.chosenCheckInAccount() : app::loginState().currentUserName;
    // The controls must exist before the opening handler fills them.
    buildControls();
    onAthleteEntryDialogCreated();
}

void AthleteEntryDialog::buildControls()
{
    // This is the height with the member row shown; applyMembershipLayout takes kRowShift off it.
    setFixedSize(538, 585);
    auto label = [this](const char* name, const QString& text, const QRect& g) {
        return ui::placed(new QLabel(text, this), name, g);
    };
    entryNumberLabel_ = label("透明标签2", QStringLiteral("参赛证号"), {16, 14, 70, 22});
    entryNumberBox_ = ui::placed(new ui::GbkLineEdit(18, this), "参赛者号_编辑框1", {90, 12, 383, 24});
    sameNumberButton_ = ui::placed(new QPushButton(QStringLiteral("同会员号"), this), "超级按钮1", {478, 10, 56, 26});
    memberLabel_ = label("透明标签9", QStringLiteral("会员编号 "), {16, 38, 70, 14});
    memberNoteLabel_ = label("透明标签8", QStringLiteral("（身份证号）"), {8, 52, 80, 14});
    // The note under the member label is set at 80% of the normal point size.
    QFont small = memberNoteLabel_->font();
    small.setPointSizeF(small.pointSizeF() * 0.8);
    memberNoteLabel_->setFont(small);
    memberNumberBox_ = ui::placed(new ui::GbkLineEdit(30, this), "会员编号_编辑框1", {90, 40, 383, 24});
    pickMemberButton_ = ui::placed(new QPushButton(QStringLiteral("选择会员"), this), "超级按钮2", {478, 38, 56, 26});

    // Every control from here down is added to lowerControls_, so all of them can move up
    // together. The rows fall at y = 68, 96, 124, 152 and 180. The item grid starts at 210 (after
    // the extra 2) and the buttons at 540, which ends 15 pixels above the 585 height.
    int y = 68;
    lowerControls_ << label("透明标签1", QStringLiteral("姓    名"), {16, y + 2, 70, 22});
    nameBox_ = ui::placed(new ui::GbkLineEdit(30, this), "姓名_编辑框2", {90, y, 440, 24});
    y += kRowShift;
    lowerControls_ << nameBox_ << label("透明标签3", QStringLiteral("性    别"), {16, y + 2, 70, 22});
    maleRadio_ = ui::placed(new QRadioButton(QStringLiteral("男"), this), "单选框1", {90, y, 60, 24});
    femaleRadio_ = ui::placed(new QRadioButton(QStringLiteral("女"), this), "单选框2", {160, y, 60, 24});
    auto* sexes = new QButtonGroup(this);
    sexes->addButton(maleRadio_);
    sexes->addButton(femaleRadio_);
    // Male is checked by default, matching the athleteSexText that a new entry starts with.
    maleRadio_->setChecked(true);
    y += kRowShift;
    lowerControls_ << maleRadio_ << femaleRadio_ << label("透明标签5", QStringLiteral("参赛单位"), {16, y + 2, 70, 22});
    unitBox_ = ui::placed(new QLineEdit(this), "学校_编辑框4", {90, y, 440, 24});
    // Unit and group come from the entry form's context and are not typed here.
    unitBox_->setReadOnly(true);
    y += kRowShift;
    lowerControls_ << unitBox_ << label("透明标签4", QStringLiteral("组    别"), {16, y + 2, 70, 22});
    groupBox_ = ui::placed(new QLineEdit(this), "组别_编辑框5", {90, y, 440, 24});
    groupBox_->setReadOnly(true);
    y += kRowShift;
    lowerControls_ << groupBox_ << label("透明标签7", QStringLiteral("辅 导 员"), {16, y + 2, 70, 22});
    instructorBox_ = ui::placed(new ui::GbkLineEdit(30, this), "辅导员_编辑框3", {90, y, 440, 24});
    y += kRowShift + 2;
    lowerControls_ << instructorBox_ << label("透明标签6", QStringLiteral("报名项目"), {16, y + 2, 70, 22});
    itemGrid_ = ui::placed(new ui::CellGrid(this), "高级表格1", {90, y, 440, 320});
    y += 330;
    saveButton_ = ui::placed(new QPushButton(QStringLiteral("报名"), this), "按钮1", {350, y, 80, 30});
    cancelButton_ = ui::placed(new QPushButton(QStringLiteral("取消"), this), "按钮2", {450, y, 80, 30});
    lowerControls_ << itemGrid_ << saveButton_ << cancelButton_;

    connect(saveButton_, &QPushButton::clicked, this, &AthleteEntryDialog::onAthleteEntrySaveClicked);
    connect(cancelButton_, &QPushButton::clicked, this, &AthleteEntryDialog::onAthleteEntryCancelClicked);
    connect(maleRadio_, &QRadioButton::clicked, this, &AthleteEntryDialog::onAthleteSexMaleClicked);
    connect(femaleRadio_, &QRadioButton::clicked, this, &AthleteEntryDialog::onAthleteSexFemaleClicked);
    connect(sameNumberButton_, &QPushButton::clicked, this, &AthleteEntryDialog::onAthleteSameNumberClicked);
    connect(pickMemberButton_, &QPushButton::clicked, this, &AthleteEntryDialog::onAthletePickMemberClicked);
    connect(itemGrid_, &ui::CellGrid::gridCellEdited, this, &AthleteEntryDialog::onAthleteItemGridCellChanged);
    // The lambda adds one to the widget's row so the handler gets the grid's numbering, in which
    // the first item is row 1.
    connect(itemGrid_, &QTableWidget::currentCellChanged, this,
            [this](int row, int column) { onAthleteItemGridCellEntered(row + 1, column); });
    // The kept values of the modify modes follow the boxes, blanks removed.
    connect(entryNumberBox_, &QLineEdit::textChanged, this, [this](const QString& t) {
        // Only the modify modes track these values. A new entry's save reads the boxes directly.
        if (isModify())
            state_.editedEntryNumber = withoutBlanks(t);
    });
    connect(nameBox_, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (isModify())
            state_.editedAthleteName = withoutBlanks(t);
    });
    connect(memberNumberBox_, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (isModify())
            state_.editedMemberNumber = withoutBlanks(t);
    });
    connect(instructorBox_, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (isModify())
            state_.editedInstructor = withoutBlanks(t);
    });
}

// ------------------------------------------------------------------ opening

void AthleteEntryDialog::onAthleteEntryDialogCreated()
{
    // Starts from a blank state, so the stored and edited values come only from the reads below.
    state_ = AthleteDialogState{};
    // Runs before anything is filled, so the hidden member row never gets a value shown to the
    // user.
    applyMembershipLayout();
    if (isModify()) {
        saveButton_->setText(QStringLiteral("修改"));
        setWindowTitle(params_.athleteDialogCategoryName + QStringLiteral("运动员修改"));
        // The entry number comes from column 1 of the opener's grid at the athlete's row. Without
        // a page grid it stays empty, and the reads below find no entry.
        state_.storedEntryNumber = pageGrid_ ? pageGrid_->cellText(pageRow(), 1) : QString();
        entryNumberBox_->setText(state_.storedEntryNumber);
    } else {
        saveButton_->setText(QStringLiteral("报名"));
        setWindowTitle(params_.athleteDialogCategoryName + QStringLiteral("运动员报名"));
        // Matches the male radio checked in buildControls. Only a click or takeMember changes it
        // after this.
        state_.athleteSexText = QStringLiteral("男");
    }
    unitBox_->setText(ctx_.entryFormUnitName);
    groupBox_->setText(db::groupName(ctx_.entryFormGroupCode));
    // fillAthlete needs storedEntryNumber, and in the modify modes fillItemGrid joins on it, so
    // both must come after the assignment above.
    if (isModify())
        fillAthlete();
    fillItemGrid();
}

void AthleteEntryDialog::applyMembershipLayout()
{
    // The member row is hidden only when the flag is exactly No; any other value keeps it.
    if (ctx_.entryCategoryUsesMembership != db::YesNoFlag::No)
        return;
    for (QWidget* w : {static_cast<QWidget*>(memberLabel_), static_cast<QWidget*>(memberNoteLabel_),
                       static_cast<QWidget*>(memberNumberBox_), static_cast<QWidget*>(sameNumberButton_),
                       static_cast<QWidget*>(pickMemberButton_)})
        w->hide();
    // With the member row's buttons hidden, the entry number box is widened to 440 so it ends at x
    // = 530, like the boxes below.
    entryNumberBox_->resize(440, entryNumberBox_->height());
    for (QWidget* w : lowerControls_)
        w->move(w->x(), w->y() - kRowShift);
    // For example, 585 - 28 gives 557. The buttons, moved from 540 to 512, still fit inside.
    setFixedSize(width(), height() - kRowShift);
}

int AthleteEntryDialog::pageRow() const
{
    // Mode 4 edits a row of the check-in page; every other mode edits a row of the registration
    // page.
    return params_.athleteDialogMode == 4 ? ctx_.checkInGridRow : ctx_.registrationGridRow;
}

void AthleteEntryDialog::fillAthlete()
{
    // The athlete has one row for each item entered. distinct merges the rows that repeat the same
    // athlete columns.
    db::ResultSet r = db::runQuery(
        app::loginConnection(),
        QStringLiteral("select distinct hyh, xsxm, xb, fdy from zvk_xsbm where yhm=? and lbdm=? and sfzh=?"),
        {unitAccount_, params_.athleteDialogCategoryCode, state_.storedEntryNumber});
    // A failed or empty read leaves the boxes empty and the radios as they are.
    memberNumberBox_->setText(r.readText(QStringLiteral("hyh")));
    nameBox_->setText(r.readText(QStringLiteral("xsxm")));
    instructorBox_->setText(r.readText(QStringLiteral("fdy")));
    const QString sex = r.readText(QStringLiteral("xb"));
    // A sex that is neither value leaves the radios as buildControls set them.
    if (sex == QStringLiteral("男"))
        maleRadio_->setChecked(true);
    else if (sex == QStringLiteral("女"))
        femaleRadio_->setChecked(true);
    // As read, not as the change handlers trimmed them.
    state_.editedEntryNumber = state_.storedEntryNumber;
    // These values are read again rather than taken from the boxes. Setting the boxes above ran
    // the change handlers, which stored trimmed copies.
    state_.editedMemberNumber = r.readText(QStringLiteral("hyh"));
    state_.editedAthleteName = r.readText(QStringLiteral("xsxm"));
    state_.editedAthleteSex = sex;
    state_.editedInstructor = r.readText(QStringLiteral("fdy"));
    // Kept unchanged as what the dialog read, and passed to the save in storedAthlete.
    state_.storedAthlete = {state_.editedMemberNumber, state_.editedAthleteName, sex, state_.editedInstructor};
}

void AthleteEntryDialog::fillItemGrid()
{
    // The per-row lists follow the grid's rows, also when the items are read again.
    for (QStringList* list : {&state_.itemRemarkRequired, &state_.itemRemarkHints, &state_.itemTeammatesRequired,
                              &state_.itemTeammatesHints, &state_.storedItemCodes, &state_.storedItemRemarks,
                              &state_.storedItemTeammates, &state_.editedItemCodes, &state_.editedItemRemarks,
                              &state_.editedItemTeammates})
        list->clear();
    // The grid is cut back to its header row and left with no columns. A failed read therefore
    // leaves an empty grid with all lists empty.
    itemGrid_->setGridRows(1);
    itemGrid_->setGridColumns(0);
    QString sql = QStringLiteral("select m.mxxm, m.xmmc, m.xmpl, m.plqz, m.plqzts, m.tzbz, m.tzqz, m.tzqzts, m.xmdyzb");
    QVariantList values;
    // The left join keeps every item of the category. Items the athlete has no entry for come back
    // with an empty emxxm, which is why an empty code means "not entered".
    if (isModify()) {
        sql += QStringLiteral(", x.mxxm as emxxm, x.xmpl as expl, x.tzbz as etzbz from zvk_mxxm m "
                              "left join zvk_xsbm x on x.lbdm=m.lbdm and x.mxxm=m.mxxm and x.yhm=? and x.sfzh=? ");
        values << unitAccount_ << state_.storedEntryNumber;
    } else {
        sql += QStringLiteral(" from zvk_mxxm m ");
    }
    sql += QStringLiteral("where m.lbdm=? order by m.mxxm");
    values << params_.athleteDialogCategoryCode;
    db::ResultSet r = db::runQuery(app::loginConnection(), sql, values);
    if (!r.isValid())
        return;

    // The first two columns (code and name) are fixed.
    itemGrid_->setFixedColumns(2);
    itemGrid_->setColumn(0, QStringLiteral("项目码"), 45);
    itemGrid_->setColumn(1, QStringLiteral("项目名称"), 230);
    itemGrid_->setColumn(2, QStringLiteral("备注"), 45);
    itemGrid_->setColumn(3, QStringLiteral("同组"), 45);
    itemGrid_->setColumn(4, QStringLiteral("选择"), 45, ui::CellGrid::CellKind::CheckBox);
    for (int c = 0; c < 5; ++c)
        itemGrid_->horizontalHeaderItem(c)->setTextAlignment(Qt::AlignCenter);

    for (r.seekRow(0); !r.atEnd(); r.nextRow()) {
        // An item not offered to the form's group adds neither a grid row nor list entries, so
        // list index i stays paired with grid row i + 1.
        if (!itemOfferedToGroup(static_cast<int>(r.readInt(QStringLiteral("xmdyzb"))), ctx_.entryFormGroupCode))
            continue;
        const int row = itemGrid_->appendRow();
        state_.itemRemarkRequired << r.readText(QStringLiteral("plqz"));
        state_.itemRemarkHints << r.readText(QStringLiteral("plqzts"));
        state_.itemTeammatesRequired << r.readText(QStringLiteral("tzqz"));
        state_.itemTeammatesHints << r.readText(QStringLiteral("tzqzts"));
        itemGrid_->setCellText(row, 0, r.readText(QStringLiteral("mxxm")));
        itemGrid_->setCellText(row, 1, r.readText(QStringLiteral("xmmc")));
        // The remark and teammates cells accept text only when the item's flag is Yes; otherwise
        // the cell is locked and greyed.
        const bool remarkOpen = r.readText(QStringLiteral("xmpl")) == db::YesNoFlag::Yes;
        const bool teammatesOpen = r.readText(QStringLiteral("tzbz")) == db::YesNoFlag::Yes;
        for (auto [column, open] : {std::pair{2, remarkOpen}, std::pair{3, teammatesOpen}}) {
            itemGrid_->setCellLocked(row, column, !open);
            if (!open)
                itemGrid_->setCellBackground(row, column, ui::kLockedCellGrey);
        }
        // For a new entry the stored and edited lists stay empty. saveInput reads them only in the
        // modify modes.
        if (isModify()) {
            const QString code = r.readText(QStringLiteral("emxxm"));
            const QString remark = r.readText(QStringLiteral("expl"));
            const QString teammates = r.readText(QStringLiteral("etzbz"));
            state_.storedItemCodes << code;
            state_.storedItemRemarks << remark;
            state_.storedItemTeammates << teammates;
            state_.editedItemCodes << code;
            state_.editedItemRemarks << remark;
            state_.editedItemTeammates << teammates;
            itemGrid_->setCellText(row, 2, remark);
            itemGrid_->setCellText(row, 3, teammates);
            // The select box starts ticked exactly when the athlete has an entry for the item.
            itemGrid_->setChecked(row, 4, !code.isEmpty());
        }
    }
}

// ------------------------------------------------------------ field handlers

void AthleteEntryDialog::onAthleteSexMaleClicked()
{
    // takeMember calls this directly after setChecked, because checking a radio from code emits no
    // clicked signal. The isChecked test keeps a stray call from changing the sex.
    if (!maleRadio_->isChecked())
        return;
    state_.athleteSexText = QStringLiteral("男");
    if (isModify())
        state_.editedAthleteSex = QStringLiteral("男");
}

void AthleteEntryDialog::onAthleteSexFemaleClicked()
{
    if (!femaleRadio_->isChecked())
        return;
    state_.athleteSexText = QStringLiteral("女");
    if (isModify())
        state_.editedAthleteSex = QStringLiteral("女");
}

// Each box that is empty takes the other's text. When both are empty or both are filled, nothing
// changes. For example, entry "A" and member "" make the member "A"; the entry box is then not
// empty, so the second test does nothing.
void AthleteEntryDialog::onAthleteSameNumberClicked()
{
    if (memberNumberBox_->text().isEmpty())
        memberNumberBox_->setText(entryNumberBox_->text());
    if (entryNumberBox_->text().isEmpty())
        entryNumberBox_->setText(memberNumberBox_->text());
}

std::optional<FormTotals> openAthleteEntryDialog(EntryFormContext& context, const AthleteDialogParams& params,
                                                 ui::CellGrid* pageGrid, QLineEdit* countBox, QWidget* parent,
                                                 const std::function<void()>& rereadPage)
{
    // When its reads fail, no dialog is shown and the caller gets nothing.
    const auto dialog =
        ui::dialogAfterReads<AthleteEntryDialog>(parent, app::loginConnection(), context, params, pageGrid, countBox, parent);
    if (!dialog)
        return std::nullopt;
    if (dialog->exec() != QDialog::Accepted) {
        // The save found the athlete changed by another user. Rereading the caller's page shows
        // what is actually stored.
        if (dialog->changedElsewhere() && rereadPage)
            ui::runReads(parent, app::loginConnection(), rereadPage);
        return std::nullopt;
    }
    // The totals that the save committed, for the caller to show.
    return dialog->savedTotals();
}

void AthleteEntryDialog::onAthletePickMemberClicked()
{
    // Which unit's members the picker lists depends on the mode, the user's role, the user's name
    // and the chosen check-in account.
    const QString account = MemberPickerDialog::unitAccountFor(
        params_.athleteDialogMode, app::loginState().currentUserRole, app::loginState().currentUserName,
        ctx_.chosenCheckInAccount());
    // A picker whose members cannot be read does not open.
    const auto picker = ui::dialogAfterReads<MemberPickerDialog>(this, app::loginConnection(), account, this);
    if (!picker)
        return;
    // A cancelled picker, or one closed without a choice, leaves the boxes as they are.
    if (picker->exec() != QDialog::Accepted || !picker->picked())
        return;
    takeMember(picker->picked()->memberNumber, picker->picked()->name, picker->picked()->sex);
}

void AthleteEntryDialog::takeMember(const QString& memberNumber, const QString& name, const QString& sex)
{
    memberNumberBox_->setText(memberNumber);
    nameBox_->setText(name);
    // Any sex other than 男 is taken as 女.
    if (sex == QStringLiteral("男")) {
        maleRadio_->setChecked(true);
        onAthleteSexMaleClicked();
    } else {
        femaleRadio_->setChecked(true);
        onAthleteSexFemaleClicked();
    }
}

void AthleteEntryDialog::onAthleteItemGridCellChanged(int row, int column)
{
    // Only the modify modes track edits. Rows outside the item lists, such as the header row, are
    // ignored.
    if (!isModify() || row < 1 || row > state_.editedItemCodes.size())
        return;
    const int i = row - 1;
    if (column == 2)
        state_.editedItemRemarks[i] = itemGrid_->cellText(row, 2);
    else if (column == 3)
        state_.editedItemTeammates[i] = itemGrid_->cellText(row, 3);
    else if (column == 4)
        state_.editedItemCodes[i] = itemGrid_->isChecked(row, 4) ? itemGrid_->cellText(row, 0) : QString();
}

void AthleteEntryDialog::onAthleteItemGridCellEntered(int row, int column)
{
    const int i = row - 1;
    // The guard also covers an empty grid after a failed read, where the lists hold nothing.
    if (i < 0 || i >= state_.itemRemarkRequired.size())
        return;
    QString tip;
    // A tip appears only in the remark or teammates column, and only when the item's matching
    // required flag is Yes. It then adds the item's hint text.
    if (column == 2 && state_.itemRemarkRequired.at(i) == db::YesNoFlag::Yes)
        tip = QStringLiteral("请在备注上填写") + state_.itemRemarkHints.at(i);
    else if (column == 3 && state_.itemTeammatesRequired.at(i) == db::YesNoFlag::Yes)
        tip = QStringLiteral("请在同组上填写") + state_.itemTeammatesHints.at(i);
    if (tip.isEmpty())
        return;
    lastBalloon_ = tip;
    QToolTip::showText(QCursor::pos(), tip, itemGrid_);
}

// --------------------------------------------------------------------- save

AthleteSaveInput AthleteEntryDialog::saveInput() const
{
    AthleteSaveInput in;
    in.mode = params_.athleteDialogMode;
    in.account = unitAccount_;
    in.category = params_.athleteDialogCategoryCode;
    in.group = ctx_.entryFormGroupCode;
    in.usesMembership = ctx_.entryCategoryUsesMembership;
    in.maxItemsPerAthlete = ctx_.entryCategoryMaxItemsPerAthlete;
    // The limit on athletes per form comes from the system settings. The limit on items per
    // athlete comes from the category.
    in.maxAthletesPerForm = app::systemSettings().maxEntrantsPerCategory;
    in.currentYear = QDate::currentDate().year();
    in.actor = {app::loginState().currentUserName, app::loginState().currentUserRole, app::loginState().hostUnitName};
    in.entryNumber = entryNumberBox_->text();
    in.name = nameBox_->text();
    // A hidden member number box gives a new athlete none and leaves the
    // stored number of a changed one as it is (the import may have set it).
    in.memberNumber = memberNumberBox_->isHidden() ? QString() : memberNumberBox_->text();
    in.instructor = instructorBox_->text();
    in.unitText = unitBox_->text();
    in.groupText = groupBox_->text();
    in.sex = state_.athleteSexText;
    in.storedEntryNumber = state_.storedEntryNumber;
    in.editedEntryNumber = state_.editedEntryNumber;
    in.editedMemberNumber = state_.editedMemberNumber;
    in.editedName = state_.editedAthleteName;
    in.editedSex = state_.editedAthleteSex;
    in.editedInstructor = state_.editedInstructor;
    in.storedAthlete = state_.storedAthlete;
    // Grid row 0 is the header, so item rows run from 1. value(i) yields an empty string for any
    // index past the end of a list.
    for (int row = 1; row < itemGrid_->gridRows(); ++row) {
        const int i = row - 1;
        AthleteItemRow item;
        item.code = itemGrid_->cellText(row, 0);
        item.name = itemGrid_->cellText(row, 1);
        item.ticked = itemGrid_->isChecked(row, 4);
        item.remark = itemGrid_->cellText(row, 2);
        item.teammates = itemGrid_->cellText(row, 3);
        item.remarkRequired = state_.itemRemarkRequired.value(i);
        item.remarkHint = state_.itemRemarkHints.value(i);
        item.teammatesRequired = state_.itemTeammatesRequired.value(i);
        item.teammatesHint = state_.itemTeammatesHints.value(i);
        if (isModify()) {
            item.storedCode = state_.storedItemCodes.value(i);
            item.storedRemark = state_.storedItemRemarks.value(i);
            item.storedTeammates = state_.storedItemTeammates.value(i);
            item.editedCode = state_.editedItemCodes.value(i);
            item.editedRemark = state_.editedItemRemarks.value(i);
            item.editedTeammates = state_.editedItemTeammates.value(i);
        }
        in.rows << item;
    }
    return in;
}

void AthleteEntryDialog::onAthleteEntrySaveClicked()
{
    // A mode outside 1 to 4 does not save.
    if (params_.athleteDialogMode < 1 || params_.athleteDialogMode > 4)
        return;
    const AthleteSaveInput input = saveInput();
    const AthleteSaveResult result = saveAthlete(app::loginConnection(), input);
    // A refusal only shows its message; the dialog stays open with everything as typed.
    if (result.status == SaveStatus::Refused) {
        ui::showMessage(this, result.message);
        return;
    }
    if (result.status == SaveStatus::ItemGone) {
        // The items as they are now, to be chosen again; the boxes keep what was typed.
        ui::showMessage(this, result.message, ui::MessageKind::Warning);
        // fillItemGrid clears the ticks and the edited lists, so the user must choose the items
        // again.
        ui::runReads(this, app::loginConnection(), [this] { fillItemGrid(); });
        return;
    }
    if (result.status == SaveStatus::ChangedElsewhere) {
        ui::showMessage(this, ui::kChangedByAnotherUser, ui::MessageKind::Warning);
        // Read by openAthleteEntryDialog after reject, to reread the caller's page.
        changedElsewhere_ = true;
        reject();
        return;
    }
    const QString failure = isModify() ? QStringLiteral("修改失败！") : QStringLiteral("报名失败！");
    if (result.status == SaveStatus::Failed) {
        // With no message of its own, the failure is explained by the database error.
        if (result.message.isEmpty())
            ui::showWriteFailure(this, result.error, failure, ui::MessageKind::Error);
        else
            ui::showMessage(this, failure + QLatin1Char('\n') + result.message, ui::MessageKind::Error);
        return;
    }

    // The rows are committed with their totals; the opener's grid and the
    // members follow. The athlete is saved whatever fails from here on; the
    // user is told what was left undone.
    savedTotals_ = result.totals;
    if (countBox_)
        countBox_->setText(formatEntryFormTotals(result.totals.athletes, result.totals.entries));
    if (isModify())
        state_.storedEntryNumber = result.entryNumber;
    showSavedAthlete(input, result);
    // Enrolment runs only after the athlete is committed, so its failure cannot undo the save; it
    // is reported as a warning instead.
    const members::EnrolmentResult enrolled =
        members::enrolEntrantsAsMembers(app::loginConnection(), unitAccount_, params_.athleteDialogCategoryCode);
    const QString saved = isModify() ? QStringLiteral("修改成功") : QStringLiteral("报名成功");
    if (enrolled.membersOk && enrolled.accountsOk) {
        ui::showMessage(this, saved);
    } else {
        const QString membersLeft = QStringLiteral("运动员信息已保存，但会员登记未能完成，下次保存时将再次登记。");
        // The first entry carries an empty error with the success text, so the athlete's save
        // shows as done and only the enrolment shows as failed.
        ui::showMessage(this, ui::writeFailureText({{db::DbError{}, saved}, {enrolled.error, membersLeft}}),
                        ui::MessageKind::Warning);
        // What the page shows may not be what was stored.
        if (enrolled.error.kind == db::ErrorKind::OutcomeUnknown)
            ui::rereadOnNextAction(this);
    }
    // The dialog is accepted in both cases, because the athlete was saved.
    accept();
}

void AthleteEntryDialog::showSavedAthlete(const AthleteSaveInput& input, const AthleteSaveResult& result)
{
    if (!pageGrid_)
        return;
    if (!isModify()) {
        // A new athlete is appended. Its running number in column 0 is the committed athlete
        // count, and its marks are written only for ticked items.
        const int row = pageGrid_->appendRow();
        pageGrid_->setCellText(row, 0, QString::number(result.totals.athletes));
        pageGrid_->setCellText(row, 1, input.entryNumber);
        pageGrid_->setCellText(row, 2, input.name);
        pageGrid_->setCellText(row, 3, input.sex);
        pageGrid_->setCellText(row, 4, input.unitText);
        pageGrid_->setCellText(row, 5, input.groupText);
        for (const AthleteItemRow& item : input.rows)
            if (item.ticked)
                writeItemMarks(pageGrid_, row, ctx_, item.code, item.remark, item.teammates);
        return;
    }
    const int row = pageRow();
    // When the page row lies outside the grid, nothing on the page is changed.
    if (row < 1 || row >= pageGrid_->gridRows())
        return;
    pageGrid_->setCellText(row, 1, input.editedEntryNumber);
    pageGrid_->setCellText(row, 2, input.editedName);
    pageGrid_->setCellText(row, 3, input.editedSex);
    // The changes pair with the item rows by index; the loop stops at whichever list is shorter.
    // Inserted and updated items show their edited values. Deleted items are cleared using the
    // remark and teammates they had when read.
    for (int i = 0; i < input.rows.size() && i < result.changes.size(); ++i) {
        const AthleteItemRow& item = input.rows.at(i);
        switch (result.changes.at(i)) {
        case ItemChange::Inserted:
        case ItemChange::Updated:
            writeItemMarks(pageGrid_, row, ctx_, item.editedCode, item.editedRemark, item.editedTeammates);
            break;
        case ItemChange::Deleted:
            clearItemMarks(pageGrid_, row, ctx_, item.storedCode, !item.storedRemark.isEmpty(),
                           !item.storedTeammates.isEmpty());
            break;
        case ItemChange::None:
            break;
        }
    }
}

}  // namespace registration
