/*
 * Checks and stores one athlete's item entries on a unit's form in a category. saveAthlete first
 * rejects a bad mode and runs the checks that need no database, then passes one attempt of
 * SaveWork::run to db::runForOutcome and reports that run's outcome. run locks the category and
 * form rows, makes the staleness, item, limit, duplicate and score checks in a fixed order, then
 * writes the entry rows, copies the name and sex onto score rows and recounts the form's totals.
 * Each step records its status, message or error in the shared result and returns false to stop
 * run. Modes 2 and 4 change a stored athlete from stored/edited pairs; modes 1 and 3 add one from
 * the typed boxes.
 */
#include "registration/AthleteSave.h"

#include "db/Codes.h"
#include "db/OutcomeTransaction.h"
#include "db/RowInserts.h"
#include "registration/AthleteGrid.h"
#include "registration/RegistrationRules.h"

#include <QHash>

namespace registration {

namespace {

// Modify modes decide from the edited code, so a row counts as ticked while editedCode is
// non-empty. Add modes use the tick flag.
bool isTicked(const AthleteSaveInput& in, const AthleteItemRow& row)
{
    return in.mode == 2 || in.mode == 4 ? !row.editedCode.isEmpty() : row.ticked;
}

QString tickedCode(const AthleteSaveInput& in, const AthleteItemRow& row)
{
    return in.mode == 2 || in.mode == 4 ? row.editedCode : row.code;
}

// Gives n comma-separated "?" marks, e.g. 3 gives "?,?,?". For 0 it gives an empty string, so
// callers with an "in (...)" list must have at least one value.
QString placeholders(qsizetype n) { return QStringList(n, QStringLiteral("?")).join(QLatin1Char(',')); }

// Reads "n" of a count; nothing when the statement failed.
std::optional<qint64> countOf(db::Connection* c, const QString& sql, const QVariantList& values, db::DbError* error)
{
    // The count statement yields a single row, so "n" is read without moving through rows.
    db::ResultSet r = c->query(sql, values);
    if (!r.isValid()) {
        *error = r.error();
        return std::nullopt;
    }
    return r.readInt(QStringLiteral("n"));
}

// Pairs each row's code with its stored entry values; athleteStillAsRead compares these with the
// database.
QList<AthleteItemAsRead> itemsAsRead(const AthleteSaveInput& in)
{
    QList<AthleteItemAsRead> items;
    for (const AthleteItemRow& row : in.rows)
        items << AthleteItemAsRead{row.code, row.storedCode, row.storedRemark, row.storedTeammates};
    return items;
}

// The work of one attempt of the transaction: result tells how it ended,
// and only Saved commits; false when it did not end Saved.
class SaveWork {
public:
    SaveWork(db::Connection* c, const AthleteSaveInput& in, AthleteSaveResult& result) : c_(c), in_(in), r_(result) {}

    bool run()
    {
        // A repeated attempt reuses this result, and changes is only appended to, so it is cleared
        // here along with the status and message.
        r_ = AthleteSaveResult{};
        // The locks come first, so every later read and write of the category happens while this
        // save holds the category row.
        if (!lockCategoryAndCheckForm())
            return false;
        const bool modify = in_.mode == 2 || in_.mode == 4;
        if (modify && !stillAsRead())
            return false;
        if (!newItemsStillOpen())
            return false;
        // Changing an athlete adds none; only an add can pass the limit.
        if (!modify && !refuseAthleteLimit())
            return false;
        // countedItems always has at least one code: checkAthleteInput, run before the
        // transaction, refuses input with no ticked row, using the same isTicked.
        std::optional<qint64> counted = countedItems();
        if (!counted)
            return fail();
        if (!modify) {
            // The duplicate check uses the blank-stripped number, which is the form writeAdded
            // stores.
            if (!refuseDuplicate(withoutBlanks(in_.entryNumber)) || !refuseItemLimit(*counted))
                return false;
            return writeAdded() && carryOntoScores() && recountTotals();
        }
        if (!refuseItemLimit(*counted))
            return false;
        // A modify looks for duplicates only when the number changes; otherwise the athlete's own
        // rows would match.
        if (in_.editedEntryNumber != in_.storedEntryNumber && !refuseDuplicate(in_.editedEntryNumber))
            return false;
        if (!refuseScoredChanges())
            return false;
        return writeModified() && carryOntoScores() && recountTotals();
    }

private:
    // An earlier message is kept when no reason is given. r_.error is left as the failing step set
    // it.
    bool fail(const QString& reason = {})
    {
        r_.status = SaveStatus::Failed;
        if (!reason.isEmpty())
            r_.message = reason;
        return false;
    }
    bool refuse(const QString& message)
    {
        r_.status = SaveStatus::Refused;
        r_.message = message;
        return false;
    }
    // Only copies the error; the caller still calls fail so that the status is set.
    bool ok(const db::SqlStatus& st)
    {
        if (!st.ok)
            r_.error = st.error;
        return st.ok;
    }

    // A change is made only to the athlete as the dialog read him.
    bool stillAsRead()
    {
        const std::optional<bool> same = athleteStillAsRead(c_, in_.account, in_.category, in_.storedEntryNumber,
                                                            in_.storedAthlete, itemsAsRead(in_), &r_.error);
        // A failed read is a failure, whereas an athlete who differs from what was read is
        // reported as ChangedElsewhere.
        if (!same)
            return fail();
        if (!*same) {
            r_.status = SaveStatus::ChangedElsewhere;
            return false;
        }
        return true;
    }

    // The items the save enters the athlete in: every ticked one when he is
    // added, the ones ticked since the dialog opened when he is changed
    // (an entry he has already holds its item against a delete).
    QList<const AthleteItemRow*> newItems() const
    {
        QList<const AthleteItemRow*> rows;
        const bool modify = in_.mode == 2 || in_.mode == 4;
        for (const AthleteItemRow& row : in_.rows)
            if (modify ? row.storedCode.isEmpty() && !row.editedCode.isEmpty() : row.ticked)
                rows << &row;
        return rows;
    }

    // An item deleted, or closed to the group, since the dialog read its
    // items gets no entry. The share locks keep each item as checked until
    // the commit: its delete, which locks the row for update before it looks
    // for entries, waits and then finds this one.
    bool newItemsStillOpen()
    {
        const QList<const AthleteItemRow*> rows = newItems();
        if (rows.isEmpty())
            return true;
        QVariantList values{in_.category};
        for (const AthleteItemRow* row : rows)
            values << tickedCode(in_, *row);
        db::ResultSet items = c_->query(QStringLiteral("select mxxm, xmdyzb from zvk_mxxm where lbdm=? and mxxm in (%1)"
                                                       " order by mxxm lock in share mode")
                                            .arg(placeholders(rows.size())),
                                        values);
        if (!items.isValid()) {
            r_.error = items.error();
            return fail();
        }
        QHash<QString, int> open;  // item code -> its group set
        // Maps each item code that still exists to its xmdyzb value, which itemOfferedToGroup
        // tests against the form's group.
        for (items.seekRow(0); !items.atEnd(); items.nextRow())
            open.insert(items.readText(QStringLiteral("mxxm")),
                        static_cast<int>(items.readInt(QStringLiteral("xmdyzb"))));
        for (const AthleteItemRow* row : rows) {
            const auto set = open.constFind(tickedCode(in_, *row));
            // An item missing from the map was deleted. One present but not offered to in_.group
            // was closed to it. Both stop the save with the row's code and name.
            if (set == open.constEnd() || !itemOfferedToGroup(*set, in_.group)) {
                r_.status = SaveStatus::ItemGone;
                r_.message = itemGoneMessage(row->code, row->name);
                return false;
            }
        }
        return true;
    }

    bool lockCategoryAndCheckForm()
    {
        // Every save of the category waits here for the one before it, so
        // the duplicate check and the writes below see each other's rows.
        db::ResultSet cat = c_->query(QStringLiteral("select lbdm from zvk_mxlb where lbdm=? for update"), {in_.category});
        if (!cat.isValid()) {
            r_.error = cat.error();
            return fail();
        }
        // A vanished category or form is a failure with a reason, not a refusal.
        if (cat.rowCount() == 0)
            return fail(QStringLiteral("该模型类别已不存在"));
        // The form must stay while its entries are written, and its totals
        // are written last: locked for that write from the start, so no
        // other writer of the row slips in between.
        db::ResultSet form = c_->query(
            QStringLiteral("select dddw from zvk_bmxxb where yhm=? and mxlb=? for update"), {in_.account, in_.category});
        if (!form.isValid()) {
            r_.error = form.error();
            return fail();
        }
        if (form.rowCount() == 0)
            return fail(QStringLiteral("当前项目还未进行报名"));
        // The right is checked against the host unit held on the locked form row, so a change to
        // that row cannot slip in before the writes.
        if (!mayWriteForUnit(in_.actor, in_.account, form.readText(QStringLiteral("dddw"))))
            return fail(QStringLiteral("无权修改该单位的报名信息"));
        return true;
    }

    QStringList tickedCodes() const
    {
        QStringList codes;
        for (const AthleteItemRow& row : in_.rows)
            if (isTicked(in_, row))
                codes << tickedCode(in_, row);
        return codes;
    }

    std::optional<qint64> countedItems()
    {
        const QStringList codes = tickedCodes();
        QVariantList values{in_.category};
        for (const QString& code : codes)
            values << code;
        return countOf(c_,
                       QStringLiteral("select count(*) as n from zvk_mxxm where lbdm=? and ljxzxm='Y' and mxxm in (%1)")
                           .arg(placeholders(codes.size())),
                       values, &r_.error);
    }

    // The opener checked the limit when the dialog opened; other clients may
    // have added athletes since. Counted after the category lock, so the
    // saves of the category come one after another and each sees the last.
    bool refuseAthleteLimit()
    {
        // Counted over distinct entry numbers because an athlete has one row per item. For
        // example, two athletes with three items each give 2.
        std::optional<qint64> athletes =
            countOf(c_, QStringLiteral("select count(distinct sfzh) as n from zvk_xsbm where yhm=? and lbdm=?"),
                    {in_.account, in_.category}, &r_.error);
        if (!athletes)
            return fail();
        return athleteLimitReached(static_cast<int>(*athletes), in_.maxAthletesPerForm)
                   ? refuse(athleteLimitMessage(in_.maxAthletesPerForm))
                   : true;
    }

    bool refuseDuplicate(const QString& entryNumber)
    {
        // The count covers the whole category, not just this account, so no two units can share an
        // entry number in it.
        std::optional<qint64> n = countOf(c_, QStringLiteral("select count(*) as n from zvk_xsbm where lbdm=? and sfzh=?"),
                                          {in_.category, entryNumber}, &r_.error);
        if (!n)
            return fail();
        return *n > 0 ? refuse(duplicateEntryNumberMessage()) : true;
    }

    bool refuseItemLimit(qint64 counted)
    {
        // Only more than the maximum is refused: with a maximum of 3, three counted items pass and
        // four are refused.
        return counted > in_.maxItemsPerAthlete ? refuse(itemLimitMessage(in_.maxItemsPerAthlete)) : true;
    }

    // A changed entry number or an unticked item would leave score records
    // without their entry. The reads lock the score rows they look at.
    bool refuseScoredChanges()
    {
        // Score rows are keyed by the stored number, so that is the number looked for.
        if (in_.editedEntryNumber != in_.storedEntryNumber) {
            std::optional<qint64> n = countOf(
                c_, QStringLiteral("select count(*) as n from zvk_cjb where yhm=? and lbdm=? and sfzh=? lock in share mode"),
                {in_.account, in_.category, in_.storedEntryNumber}, &r_.error);
            if (!n)
                return fail();
            if (*n > 0)
                return refuse(scoresExistMessage());
        }
        // An unticked item is one stored before and now cleared in the dialog.
        QVariantList unticked;
        for (const AthleteItemRow& row : in_.rows)
            if (!row.storedCode.isEmpty() && row.editedCode.isEmpty())
                unticked << row.storedCode;
        if (unticked.isEmpty())
            return true;
        QVariantList values{in_.account, in_.category, in_.storedEntryNumber};
        values << unticked;
        std::optional<qint64> n = countOf(c_,
                                          QStringLiteral("select count(*) as n from zvk_cjb where yhm=? and lbdm=? and "
                                                         "sfzh=? and mxxm in (%1) lock in share mode")
                                              .arg(placeholders(unticked.size())),
                                          values, &r_.error);
        if (!n)
            return fail();
        return *n > 0 ? refuse(scoresExistMessage()) : true;
    }

    QString entryColumns() const
    {
        return QStringLiteral("yhm, xsxm, xb, sfzh, hyh, zb, lbdm, mxxm, xmpl, tzbz, fdy, user3");
    }

    bool writeAdded()
    {
        // The sequence is one past the account's highest user3 in the category, or 0 when it has
        // no rows. For example, existing values 0, 1 and 4 give 5.
        db::ResultSet seq = c_->query(
            QStringLiteral("select coalesce(max(user3)+1, 0) as seq from zvk_xsbm where yhm=? and lbdm=?"),
            {in_.account, in_.category});
        if (!seq.isValid()) {
            r_.error = seq.error();
            return fail();
        }
        r_.sequence = static_cast<int>(seq.readInt(QStringLiteral("seq")));
        r_.entryNumber = withoutBlanks(in_.entryNumber);
        std::vector<QVariantList> values;
        for (const AthleteItemRow& row : in_.rows) {
            // One change is recorded per dialog row, in row order, so the caller can match changes
            // to rows by index.
            r_.changes << (row.ticked ? ItemChange::Inserted : ItemChange::None);
            if (!row.ticked)
                continue;
            values.push_back({in_.account, withoutBlanks(in_.name), in_.sex, r_.entryNumber,
                              withoutBlanks(in_.memberNumber), in_.group, in_.category, row.code, row.remark,
                              row.teammates, withoutBlanks(in_.instructor), r_.sequence});
        }
        // Each value list has 12 entries in entryColumns' order, matching the 12 placeholders of
        // each row's tuple.
        if (!ok(db::insertRows(c_, QStringLiteral("insert into zvk_xsbm (%1) values ").arg(entryColumns()),
                               QLatin1Char('(') + placeholders(12) + QLatin1Char(')'), values)))
            return fail();
        r_.status = SaveStatus::Saved;
        return true;
    }

    bool writeModified()
    {
        // The athlete keeps his lowest existing user3, and items added in this modify get the same
        // sequence.
        db::ResultSet seq = c_->query(
            QStringLiteral("select count(*) as n, min(user3) as seq from zvk_xsbm where yhm=? and lbdm=? and sfzh=?"),
            {in_.account, in_.category, in_.storedEntryNumber});
        if (!seq.isValid()) {
            r_.error = seq.error();
            return fail();
        }
        // A count of 0 means his rows were deleted after the staleness check read them.
        if (seq.readInt(QStringLiteral("n")) == 0)
            return fail(QStringLiteral("该运动员的报名信息已不存在"));
        r_.sequence = static_cast<int>(seq.readInt(QStringLiteral("seq")));

        // Every row of the athlete takes the new number and personal fields before the per-item
        // loop, which is why the loop below matches rows by the edited number.
        db::SqlStatus st = c_->exec(
            QStringLiteral("update zvk_xsbm set sfzh=?, hyh=?, xsxm=?, xb=?, fdy=? where yhm=? and lbdm=? and sfzh=?"),
            {in_.editedEntryNumber, in_.editedMemberNumber, in_.editedName, in_.editedSex, in_.editedInstructor,
             in_.account, in_.category, in_.storedEntryNumber});
        if (!ok(st))
            return fail();
        const QString number = in_.editedEntryNumber;
        r_.entryNumber = number;

        for (const AthleteItemRow& row : in_.rows) {
            const QString& o = row.storedCode;
            const QString& e = row.editedCode;
            ItemChange change = ItemChange::None;
            if (o.isEmpty() && !e.isEmpty()) {
                st = c_->exec(QStringLiteral("insert into zvk_xsbm (%1) values (%2)").arg(entryColumns(), placeholders(12)),
                              {in_.account, in_.editedName, in_.editedSex, number, in_.editedMemberNumber, in_.group,
                               in_.category, e, row.editedRemark, row.editedTeammates, in_.editedInstructor,
                               r_.sequence});
                change = ItemChange::Inserted;
            } else if (!o.isEmpty() && e.isEmpty()) {
                st = c_->exec(QStringLiteral("delete from zvk_xsbm where yhm=? and lbdm=? and sfzh=? and mxxm=?"),
                              {in_.account, in_.category, number, o});
                change = ItemChange::Deleted;
            } else if (!o.isEmpty() && o == e &&
                       (row.editedRemark != row.storedRemark || row.editedTeammates != row.storedTeammates)) {
                st = c_->exec(
                    QStringLiteral("update zvk_xsbm set xmpl=?, tzbz=? where yhm=? and lbdm=? and mxxm=? and sfzh=?"),
                    {row.editedRemark, row.editedTeammates, in_.account, in_.category, e, number});
                change = ItemChange::Updated;
            }
            // A write that touched no row means the row was changed by someone else, so the whole
            // save fails and is rolled back. A failed statement keeps its error and gets no reason
            // text.
            if (change != ItemChange::None && (!ok(st) || st.rows == 0))
                return fail(st.ok ? QStringLiteral("该运动员的报名信息已被他人修改") : QString());
            r_.changes << change;
        }
        r_.status = SaveStatus::Saved;
        return true;
    }

    // The athlete's score records keep their own copy of his name and sex,
    // which ranking, team results and the team lists read: every save of the
    // athlete brings them to what his entry rows now hold.
    bool carryOntoScores()
    {
        const bool modify = in_.mode == 2 || in_.mode == 4;
        // An add stores the blank-stripped name, so the score rows get the same text as writeAdded
        // wrote.
        const QString name = modify ? in_.editedName : withoutBlanks(in_.name);
        const QString sex = modify ? in_.editedSex : in_.sex;
        if (!ok(c_->exec(QStringLiteral("update zvk_cjb set xsxm=?, xb=? where yhm=? and lbdm=? and sfzh=?"),
                         {name, sex, in_.account, in_.category, r_.entryNumber})))
            return fail();
        return true;
    }

    // The totals go with the rows: a save whose recount fails stores nothing.
    bool recountTotals()
    {
        // The totals come from the rows just written in this transaction, so they are committed or
        // rolled back with them.
        const std::optional<FormTotals> totals = recountEntryFormTotals(c_, in_.account, in_.category);
        if (!totals) {
            r_.error = c_->lastError();
            return fail();
        }
        r_.totals = *totals;
        return true;
    }

    db::Connection* c_;
    const AthleteSaveInput& in_;
    AthleteSaveResult& r_;
};

}  // namespace

QString duplicateEntryNumberMessage() { return QStringLiteral("该参赛者编号已存在！"); }

QString itemLimitMessage(int maximum)
{
    return QStringLiteral("该模型类别最多可参加") + QString::number(maximum) + QStringLiteral("个项目！");
}

QString scoresExistMessage() { return QStringLiteral("该运动员已有成绩，不能修改参赛编号或取消项目！"); }

QString itemGoneMessage(const QString& code, const QString& name)
{
    return QStringLiteral("项目“%1.%2”已被删除或不再向本组别开放，本次操作未执行！请重新选择项目。").arg(code, name);
}

// The checks are made in order: an empty account may never write; a super user always may; any
// role other than a unit account may not. A unit account may write its own rows, or the rows of a
// form whose host unit equals the non-empty host unit it runs.
bool mayWriteForUnit(const AthleteActor& actor, const QString& account, const QString& formHostUnit)
{
    if (actor.account.isEmpty())
        return false;
    if (actor.role == db::UserRole::Super)
        return true;
    if (actor.role != db::UserRole::Unit)
        return false;
    if (actor.account == account)
        return true;
    return !actor.hostUnit.isEmpty() && actor.hostUnit == formHostUnit;
}

std::optional<QString> checkAthleteInput(const AthleteSaveInput& in)
{
    const bool modify = in.mode == 2 || in.mode == 4;
    // Adds check the blank-stripped number and name and require unit and group text. Modifies
    // check the edited number and name as they are.
    if (!modify) {
        if (withoutBlanks(in.entryNumber).isEmpty() || withoutBlanks(in.name).isEmpty() || in.unitText.isEmpty() ||
            in.groupText.isEmpty())
            return QStringLiteral("请输入完整信息！");
    } else if (in.editedEntryNumber.isEmpty() || in.editedName.isEmpty()) {
        return QStringLiteral("参赛证号及姓名必须填写！");
    }
    if (in.usesMembership == db::YesNoFlag::Yes && !memberNumberValid(in.memberNumber, in.currentYear))
        return QStringLiteral("会员编号（身份证号）输入有误，请查看！");
    bool any = false;
    // Only ticked rows are checked, and the first row with a missing mandatory remark or teammates
    // stops the check with that row's text and hint.
    for (const AthleteItemRow& row : in.rows) {
        if (!isTicked(in, row))
            continue;
        if (row.remarkRequired == db::YesNoFlag::Yes && row.remark.trimmed().isEmpty())
            return row.code + QLatin1Char('.') + row.name + QStringLiteral(" 的备注信息必须填写") + row.remarkHint;
        if (row.teammatesRequired == db::YesNoFlag::Yes && row.teammates.trimmed().isEmpty())
            return row.code + QLatin1Char('.') + row.name + QStringLiteral(" 的同组信息必须填写") + row.teammatesHint;
        any = true;
    }
    if (!any)
        return QStringLiteral("请至少选择一个项目！");
    return std::nullopt;
}

AthleteSaveResult saveAthlete(db::Connection* connection, const AthleteSaveInput& input)
{
    AthleteSaveResult result;
    // A mode outside 1 to 4 fails with no message and does not touch the database.
    if (input.mode < 1 || input.mode > 4) {
        result.status = SaveStatus::Failed;
        return result;
    }
    if (std::optional<QString> refused = checkAthleteInput(input)) {
        result.status = SaveStatus::Refused;
        result.message = *refused;
        return result;
    }
    SaveWork work(connection, input, result);
    // runForOutcome is told that Saved is the outcome to commit. Each attempt returns the status
    // and error that SaveWork left in result.
    const auto run = db::runForOutcome(connection, SaveStatus::Saved, SaveStatus::Failed, [&](db::DbError* error) {
        work.run();
        *error = result.error;
        return result.status;
    });
    // The status and error reported by the run replace those left by the attempt, so the caller
    // sees the run's final outcome.
    result.status = run.outcome;
    result.error = run.error;
    return result;
}

}  // namespace registration
