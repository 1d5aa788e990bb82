#include "registration/EntryImport.h"

#include "db/Codes.h"
#include "db/CollationKey.h"
#include "db/GbkText.h"
#include "db/RowInserts.h"
#include "exchange/ExternalDb.h"
#include "exchange/SheetExport.h"
#include "registration/AthleteGrid.h"
#include "registration/EntryFormStore.h"
#include "registration/RegistrationRules.h"

#include <QHash>
#include <QSet>

namespace registration {

namespace {
const QString kImportFailed = QStringLiteral("导入失败");

QString rowMessage(int sheetRow, const QString& reason)
{
    return kImportFailed + QLatin1Char('\n') + QStringLiteral("第%1行：").arg(sheetRow) + reason;
}

// The first reason a text cannot go into a column of that many characters.
std::optional<QString> textProblem(const QString& title, const QString& text, int maxChars)
{
    const QString bad = db::firstNonGbkCharacter(text);
    if (!bad.isEmpty())
        return QStringLiteral("“%1”含有无法保存的字符“%2”").arg(title, bad);
    if (text.size() > maxChars)
        return QStringLiteral("“%1”超过%2个字").arg(title).arg(maxChars);
    return std::nullopt;
}

// Entry numbers, item codes and member numbers are matched as the server
// matches them: n001, N001 and "N001 " are one entry number.
QString athleteItemKey(const QString& entryNumber, const QString& item)
{
    return db::collationKey(entryNumber) + QLatin1Char('\n') + db::collationKey(item);
}

// An item of the category, under its code as the category spells it.
struct CategoryItem {
    QString code;
    int groups = 0;
};

// An athlete of the unit in the category: one already entered, or one that
// an earlier row of the sheet enters. All his new rows are written with
// these values.
struct KnownAthlete {
    QString number;  // as stored, or as the sheet first spells it
    QString name, sex, memberNumber, instructor;
    int sequence = 0;
    QSet<QString> itemKeys;  // his stored items
    bool stored = true;
};

QString differentValue(const ImportRow& row, const QString& title, const QString& stored, const QString& given)
{
    return QStringLiteral("参赛编号“%1”已报名的运动员%2为“%3”，与本行的“%4”不同").arg(row.entryNumber, title, stored, given);
}

// Why a sheet row cannot add the item to the unit's athlete of its entry
// number: another name or sex, another member number or instructor where
// the row gives one, or an item he already has. Blanks count as the reading
// of the sheet and the athlete dialog treat them; member numbers are
// compared as the server compares them.
std::optional<QString> differenceFromKnown(const ImportRow& row, const QString& item, const KnownAthlete& known)
{
    if (withoutBlanks(row.name) != withoutBlanks(known.name))
        return differentValue(row, QStringLiteral("姓名"), known.name, row.name);
    if (row.sex != known.sex)
        return differentValue(row, QStringLiteral("性别"), known.sex, row.sex);
    const QString memberNumber = withoutBlanks(row.idNumber);
    if (!memberNumber.isEmpty() &&
        db::collationKey(memberNumber) != db::collationKey(withoutBlanks(known.memberNumber)))
        return differentValue(row, QStringLiteral("身份证号"), known.memberNumber, row.idNumber);
    const QString instructor = withoutBlanks(row.instructor);
    if (!instructor.isEmpty() && instructor != withoutBlanks(known.instructor))
        return differentValue(row, QStringLiteral("辅导教师"), known.instructor, row.instructor);
    if (known.itemKeys.contains(db::collationKey(item)))
        return QStringLiteral("参赛编号“%1”的运动员已报名项目“%2”").arg(row.entryNumber, row.item);
    return std::nullopt;
}

struct ImportWork {
    db::Connection* c;
    const QString& account;
    const QString& category;
    const std::vector<ImportRow>& rows;
    ImportOutcome& out;

    bool refuse(const QString& message)
    {
        out.status = ImportStatus::Refused;
        out.message = message;
        return false;
    }
    bool fail(const db::DbError& error)
    {
        out.status = ImportStatus::Failed;
        out.message = kImportFailed + QLatin1Char('\n') + error.userMessage();
        return false;
    }

    bool run()
    {
        out = ImportOutcome{};
        db::ResultSet cat = c->query(QStringLiteral("select lbdm from zvk_mxlb where lbdm=? for update"), {category});
        if (!cat.isValid())
            return fail(cat.error());
        if (cat.rowCount() == 0)
            return refuse(kImportFailed + QStringLiteral("\n该模型类别已不存在"));
        // Locked for the write of its totals at the end, as a save locks it.
        db::ResultSet form = c->query(QStringLiteral("select zb from zvk_bmxxb where yhm=? and mxlb=? for update"),
                                      {account, category});
        if (!form.isValid())
            return fail(form.error());
        if (form.rowCount() == 0)
            return refuse(QStringLiteral("当前项目还未进行报名，不能导入！"));
        const int group = static_cast<int>(form.readInt(QStringLiteral("zb")));

        QHash<QString, CategoryItem> categoryItems;  // by collation key
        db::ResultSet items = c->query(QStringLiteral("select mxxm, xmdyzb from zvk_mxxm where lbdm=?"), {category});
        if (!items.isValid())
            return fail(items.error());
        for (items.seekRow(0); !items.atEnd(); items.nextRow()) {
            const QString code = items.readText(QStringLiteral("mxxm"));
            categoryItems.insert(db::collationKey(code),
                                 {code, static_cast<int>(items.readInt(QStringLiteral("xmdyzb")))});
        }
        // Entry numbers are unique in the category over all units: those of
        // other units are refused, the unit's own athletes take new items.
        // Both are kept by collation key. The other units' numbers grow with
        // the association: they come in pieces.
        QSet<QString> othersNumbers;
        db::ResultSet others = c->queryInPieces(
            QStringLiteral("select distinct sfzh from zvk_xsbm where lbdm=? and yhm<>?"), {category, account});
        if (!others.isValid())
            return fail(others.error());
        for (others.seekRow(0); !others.atEnd(); others.nextRow())
            othersNumbers.insert(db::collationKey(others.readText(QStringLiteral("sfzh"))));
        QHash<QString, KnownAthlete> athletes;
        db::ResultSet own = c->query(QStringLiteral("select sfzh, xsxm, xb, hyh, fdy, user3, mxxm from zvk_xsbm "
                                                    "where yhm=? and lbdm=? order by sfzh, mxxm"),
                                     {account, category});
        if (!own.isValid())
            return fail(own.error());
        for (own.seekRow(0); !own.atEnd(); own.nextRow()) {
            const QString number = own.readText(QStringLiteral("sfzh"));
            const int sequence = static_cast<int>(own.readInt(QStringLiteral("user3")));
            auto found = athletes.find(db::collationKey(number));
            if (found == athletes.end())
                // His row of the smallest item code speaks for him.
                found = athletes.insert(db::collationKey(number),
                                        {number, own.readText(QStringLiteral("xsxm")), own.readText(QStringLiteral("xb")),
                                         own.readText(QStringLiteral("hyh")), own.readText(QStringLiteral("fdy")),
                                         sequence, {}, true});
            found->sequence = std::min(found->sequence, sequence);
            found->itemKeys.insert(db::collationKey(own.readText(QStringLiteral("mxxm"))));
        }
        db::ResultSet last = c->query(
            QStringLiteral("select coalesce(max(user3), -1) as m from zvk_xsbm where yhm=? and lbdm=?"), {account, category});
        if (!last.isValid())
            return fail(last.error());
        int nextSequence = static_cast<int>(last.readInt(QStringLiteral("m"))) + 1;

        QSet<QString> athleteItems;  // entry number + item seen in this sheet
        std::vector<QString> itemCodes;  // each row's item as the category spells it
        itemCodes.reserve(rows.size());
        for (const ImportRow& row : rows) {
            if (row.entryNumber.isEmpty())
                return refuse(rowMessage(row.sheetRow, QStringLiteral("参赛编号未填写")));
            if (row.name.isEmpty())
                return refuse(rowMessage(row.sheetRow, QStringLiteral("姓名未填写")));
            if (row.item.isEmpty())
                return refuse(rowMessage(row.sheetRow, QStringLiteral("项目未填写")));
            const auto item = categoryItems.constFind(db::collationKey(row.item));
            if (item == categoryItems.cend())
                return refuse(rowMessage(row.sheetRow, QStringLiteral("项目“%1”不是本模型类别的项目").arg(row.item)));
            if (!itemOfferedToGroup(item->groups, group))
                return refuse(rowMessage(row.sheetRow, QStringLiteral("项目“%1”不对本单位的参赛组别（%2）开放")
                                                           .arg(row.item, db::groupNameOrNumber(group))));
            const QString numberKey = db::collationKey(row.entryNumber);
            if (othersNumbers.contains(numberKey))
                return refuse(rowMessage(
                    row.sheetRow, QStringLiteral("参赛编号“%1”在本模型类别中已被其他单位使用").arg(row.entryNumber)));
            auto athlete = athletes.find(numberKey);
            if (athlete == athletes.end()) {
                // The first row of an athlete new to the unit sets his values
                // and takes the next sequence.
                athlete = athletes.insert(numberKey, {row.entryNumber, row.name, row.sex, row.idNumber, row.instructor,
                                                      nextSequence++, {}, false});
            } else {
                // A new athlete's member number and instructor are the first
                // ones his rows give: a row that leaves them empty takes them,
                // as a row of a stored athlete takes his, and so do his
                // earlier rows, which are written only after the whole sheet.
                if (!athlete->stored) {
                    if (withoutBlanks(athlete->memberNumber).isEmpty())
                        athlete->memberNumber = row.idNumber;
                    if (withoutBlanks(athlete->instructor).isEmpty())
                        athlete->instructor = row.instructor;
                }
                if (std::optional<QString> problem = differenceFromKnown(row, item->code, *athlete))
                    return refuse(rowMessage(row.sheetRow, *problem));
            }
            const QString key = athleteItemKey(row.entryNumber, item->code);
            if (athleteItems.contains(key))
                return refuse(rowMessage(row.sheetRow, QStringLiteral("参赛编号“%1”的项目“%2”重复")
                                                           .arg(row.entryNumber, row.item)));
            athleteItems.insert(key);
            for (const auto& [title, text, width] :
                 {std::tuple{QStringLiteral("参赛编号"), row.entryNumber, 30}, std::tuple{QStringLiteral("姓名"), row.name, 50},
                  std::tuple{QStringLiteral("性别"), row.sex, 4}, std::tuple{QStringLiteral("身份证号"), row.idNumber, 30},
                  std::tuple{QStringLiteral("辅导教师"), row.instructor, 50},
                  std::tuple{QStringLiteral("频率"), row.remark, 255},
                  std::tuple{QStringLiteral("同组备注"), row.teammates, 255}})
                if (const std::optional<QString> problem = textProblem(title, text, width))
                    return refuse(rowMessage(row.sheetRow, *problem));
            itemCodes.push_back(item->code);
        }

        // Every row of an athlete carries his values, so all his rows stay
        // alike.
        std::vector<QVariantList> values;
        values.reserve(rows.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            const ImportRow& row = rows[i];
            const KnownAthlete& athlete = *athletes.constFind(db::collationKey(row.entryNumber));
            values.push_back({account, athlete.name, athlete.sex, athlete.number, athlete.memberNumber, group,
                              category, itemCodes[i], row.remark, row.teammates, athlete.instructor,
                              athlete.sequence});
        }
        const db::SqlStatus inserted = db::insertRows(
            c,
            QStringLiteral("insert into zvk_xsbm (yhm, xsxm, xb, sfzh, hyh, zb, lbdm, mxxm, xmpl, tzbz, fdy, user3) "
                           "values "),
            QStringLiteral("(?,?,?,?,?,?,?,?,?,?,?,?)"), values);
        if (!inserted.ok)
            return fail(inserted.error);
        const std::optional<FormTotals> totals = recountEntryFormTotals(c, account, category);
        if (!totals)
            return fail(c->lastError());
        out.status = ImportStatus::Imported;
        out.rows = static_cast<int>(rows.size());
        out.athletes = totals->athletes;
        out.entries = totals->entries;
        return true;
    }
};
}  // namespace

QStringList importTitles()
{
    return {QStringLiteral("参赛编号"), QStringLiteral("姓名"), QStringLiteral("性别"), QStringLiteral("身份证号"),
            QStringLiteral("辅导教师"), QStringLiteral("项目"), QStringLiteral("频率"), QStringLiteral("同组备注")};
}

ImportSheet readImportSheet(const QString& path)
{
    using namespace exchange;
    ImportSheet sheet;
    ExchangeError error = ExchangeError::None;
    ExternalDbPtr file = openExternalDb(path, &error);
    if (!file) {
        sheet.failure = texts::withDetail(texts::kOpenFailed, errorDetail(error));
        return sheet;
    }
    ExternalRecordsPtr records = queryExternal(file.get(), selectStatement(), importTitles());
    if (!records) {
        sheet.failure = texts::withDetail(texts::kQueryFailed, file->lastErrorText());
        closeExternalDb(file);
        return sheet;
    }
    for (firstRecord(records.get()); !isEndOfRecords(records.get()); nextRecord(records.get())) {
        auto field = [&](const char16_t* title) { return readExternalField(records.get(), QString::fromUtf16(title)); };
        ImportRow row;
        row.sheetRow = records->sheetRow();
        row.entryNumber = withoutBlanks(field(u"参赛编号"));
        row.name = field(u"姓名").trimmed();
        row.sex = field(u"性别").trimmed();
        row.idNumber = withoutBlanks(field(u"身份证号"));
        row.instructor = field(u"辅导教师").trimmed();
        row.item = withoutBlanks(field(u"项目"));
        row.remark = field(u"频率");
        row.teammates = field(u"同组备注");
        sheet.rows.push_back(row);
    }
    closeExternalDb(file);
    sheet.ok = true;
    return sheet;
}

ImportOutcome importEntries(db::Connection* connection, const QString& account, const QString& category,
                            const std::vector<ImportRow>& rows)
{
    ImportOutcome out;
    ImportWork work{connection, account, category, rows, out};
    const db::TransactionResult tx = db::runInTransaction(connection, [&] { return work.run(); });
    if (!tx.committed && out.status == ImportStatus::Imported) {
        out.status = ImportStatus::Failed;
        out.message = kImportFailed + QLatin1Char('\n') + tx.error.userMessage();
    }
    return out;
}

}  // namespace registration
