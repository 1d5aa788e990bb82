#pragma once
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

#include "db/Database.h"

// The import of athlete entries from a filled-in import form: every sheet
// row becomes one entry of the unit in the category, all rows or none.
namespace registration {

// One sheet row, every field as text.
struct ImportRow {
    int sheetRow = 0;  // as Excel counts: 2 is the first row below the titles
    QString entryNumber;  // 参赛编号
    QString name;         // 姓名
    QString sex;          // 性别
    QString idNumber;     // 身份证号 (the member number)
    QString instructor;   // 辅导教师
    QString item;         // 项目
    QString remark;       // 频率
    QString teammates;    // 同组备注
};

// The columns an import sheet must have.
QStringList importTitles();

struct ImportSheet {
    bool ok = false;
    // When not ok: the fixed text ("数据库连接失败！" or "查询失败!") with the reason below.
    QString failure;
    std::vector<ImportRow> rows;
};
ImportSheet readImportSheet(const QString& path);

enum class ImportStatus {
    Imported,
    Refused,  // nothing imported: message names the reason, and the first bad row
    Failed,   // a statement failed: nothing imported
};

struct ImportOutcome {
    ImportStatus status = ImportStatus::Failed;
    QString message;
    int rows = 0;                 // entries imported
    int athletes = 0, entries = 0;  // the form's totals afterwards
};

// In one transaction: locks the category, takes the group from the unit's
// stored form, checks every row (entry number, name and item given; the item
// one of the category's, open to the form's group; the entry number not
// used by another unit in the category; no athlete and item twice; texts the
// columns can hold), inserts all rows, giving every row of one entry number
// the same athlete sequence, and recounts the form's totals. A row whose
// entry number is one of the unit's athletes adds an item to him: under his
// sequence and with his stored entry number, name, sex, member number and
// instructor; it is refused when its name or sex differs from his, when it
// gives a member number or instructor other than his, or when he has the
// item already. The rows of an entry number new to the unit are one athlete
// as well: the first of them gives his entry number, name and sex, and the
// first member number and instructor given are his; a later row is refused
// on the same terms, and all his rows are written with his values. Entry
// numbers and item codes match as the server matches them (n001 is N001),
// and an item is written as the category spells it.
// The rows go in as few inserts as the size of a statement allows.
ImportOutcome importEntries(db::Connection* connection, const QString& account, const QString& category,
                            const std::vector<ImportRow>& rows);

}  // namespace registration
