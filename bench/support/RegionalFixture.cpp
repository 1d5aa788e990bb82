/*
 * Builds the regional benchmark workload in memory from one seeded generator, then writes it into
 * the database. generateRegionalData takes units, categories with their items and venues, forms,
 * athletes and entries from a single Draw in a fixed order. Every value therefore depends on all
 * draws before it, and adding or removing a draw anywhere changes every later row.
 * writeRegionalData inserts the rows table by table inside one transaction through insertRows,
 * which packs many tuples into each statement. fillRegionalFixture chains the two and ends the
 * process when writing fails.
 */
#include "support/RegionalFixture.h"

#include "db/Codes.h"
#include "db/PasswordHash.h"

#include <QSet>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>

namespace bench {

namespace {

// The generator's own draws: std::mt19937 gives the same sequence everywhere,
// the standard distributions do not, so values are taken by modulo.
class Draw {
public:
    // The seed alone fixes every later value: two Draws built with the same seed return identical
    // sequences on any platform.
    explicit Draw(quint32 seed) : engine_(seed) {}
    // Returns 0 for n <= 0 instead of dividing by zero; otherwise it takes the raw engine value
    // modulo n, so a raw value of 10 with n = 3 gives 1.
    int below(int n) { return n <= 0 ? 0 : static_cast<int>(engine_() % static_cast<quint32>(n)); }
    // below(100) yields 0 to 99, so chance(70) is true for 70 of the 100 outcomes, chance(0) is
    // never true and chance(100) is always true.
    bool chance(int percent) { return below(100) < percent; }
    // Each pick uses exactly one draw, whatever the size of the list.
    template <typename T>
    const T& pick(const std::vector<T>& values) { return values[static_cast<size_t>(below(static_cast<int>(values.size())))]; }
    // Same as the vector overload, for the string pools used by the name helpers.
    QString pick(const QStringList& values) { return values.at(below(static_cast<int>(values.size()))); }
    template <typename T>
    void shuffle(std::vector<T>& values)
    {
        // Fisher–Yates from the back: position i-1 swaps with one of the first i positions, so i
        // elements use i-1 draws (a vector of 3 takes two).
        for (size_t i = values.size(); i > 1; --i)
            std::swap(values[i - 1], values[static_cast<size_t>(below(static_cast<int>(i)))]);
    }

private:
    std::mt19937 engine_;
};

// The word pools are kept as space-separated literals; splitting on single spaces makes each token
// one entry, including two-character surnames such as 欧阳.
QStringList split(const char16_t* text) { return QString::fromUtf16(text).split(QLatin1Char(' ')); }

// A function-local static, built on the first call and reused by every later pick.
const QStringList& surnames()
{
    static const QStringList s = split(
        u"王 李 张 刘 陈 杨 黄 赵 吴 周 徐 孙 马 朱 胡 郭 何 高 林 罗 郑 梁 谢 宋 唐 许 韩 冯 邓 曹 彭 曾 肖 田 董 袁 潘 于 蒋 蔡 余 杜 叶 程 苏 魏 吕 丁 任 沈 姚 卢 姜 崔 钟 谭 陆 汪 范 金 石 廖 贾 夏 韦 付 方 白 邹 孟 熊 秦 邱 江 尹 薛 闫 段 雷 侯 龙 史 陶 黎 贺 顾 毛 郝 龚 邵 万 钱 严 覃 武 戴 莫 孔 欧阳 司马 诸葛");
    return s;
}

const QStringList& givenBoys()
{
    static const QStringList s = split(
        u"浩 宇 轩 然 子 墨 博 文 俊 杰 泽 睿 晨 阳 宏 涛 明 辉 鹏 飞 志 强 磊 翔 一 航 梓 豪 嘉 毅 思 远 昊 天 宸 铭 瑞 诚 锦 程 凯 峰 逸 凡 煜 家 乐");
    return s;
}

const QStringList& givenGirls()
{
    static const QStringList s = split(
        u"欣 怡 梓 涵 诗 雨 婷 佳 琪 静 雅 萱 可 馨 悦 彤 思 颖 晓 月 若 曦 梦 瑶 紫 嫣 心 蕊 语 桐 安 琳 依 诺 嘉 露 慧 妍 雪 晴 芳 洁 楠 菲");
    return s;
}

// Uses three or four draws: surname, first given character, the 70% chance and, when it hits, a
// second given character. With one- or two-character surnames, names run from two to four
// characters.
QString personName(Draw& draw, bool boy)
{
    const QStringList& given = boy ? givenBoys() : givenGirls();
    QString name = draw.pick(surnames()) + draw.pick(given);
    if (draw.chance(70))
        name += draw.pick(given);
    return name;
}

const QStringList& districts()
{
    static const QStringList s = split(
        u"鼓楼区 玄武区 秦淮区 建邺区 栖霞区 雨花台区 江宁区 浦口区 六合区 溧水区 高淳区 江北新区 仙林 东山 汤山 淳化 江心洲 板桥");
    return s;
}

const QStringList& chineseNumbers()
{
    static const QStringList s = split(u"一 二 三 四 五 六 七 八 九 十 十一 十二 十三 十四 十五 十六 十七 十八 十九 二十");
    return s;
}

// Unit names: district + a kind of school, numbered so that every name is distinct.
QStringList unitNames(Draw& draw, int count)
{
    // 18 districts × 20 numbers × 8 kinds give 2,880 distinct names. They are shuffled and the
    // first count are taken. The shuffle spends 2,879 draws whatever count is.
    const QStringList kinds = split(u"中学 实验小学 小学 初级中学 高级中学 外国语学校 实验学校 中心小学");
    QStringList all;
    for (const QString& district : districts())
        for (const QString& number : chineseNumbers())
            for (const QString& kind : kinds)
                all << district + QStringLiteral("第") + number + kind;
    std::vector<QString> shuffled(all.begin(), all.end());
    draw.shuffle(shuffled);
    QStringList out;
    for (int i = 0; i < count && i < static_cast<int>(shuffled.size()); ++i)
        out << shuffled[static_cast<size_t>(i)];
    // Reached only when count exceeds the 2,880-name pool. The large workload's 3,000 units add
    // 120 numbered names, 参赛单位2881 to 参赛单位3000.
    if (out.size() < count)
        for (int i = out.size(); i < count; ++i)
            out << QStringLiteral("参赛单位%1").arg(i + 1);
    return out;
}

// Twenty names. The first literal ends with a space, so the two joined halves still split into
// separate words.
const QStringList& categoryNames()
{
    static const QStringList s = split(
        u"航空模型 航海模型 车辆模型 建筑模型 无线电测向 电子制作 机器人竞赛 模拟飞行 航天模型 火箭模型 "
        u"四驱车模型 遥控车模型 橡筋动力飞机 纸飞机 风筝 无人机 智能车 创意设计 三维打印 科技发明");
    return s;
}

const QStringList& itemSuffixes()
{
    static const QStringList s = split(
        u"直线竞速 绕标竞速 定点着陆 手掷留空 遥控绕标 仿真外观 团体接力 创意设计 障碍赛 耐久赛 "
        u"计时赛 越野赛 竞时赛 拼装赛 规定动作 自选动作");
    return s;
}

// ID-card number: region, birth date, sequence and the check character.
QString idCardNumber(Draw& draw)
{
    static const QStringList regions = split(u"320102 320104 320105 320106 320111 320113 320114 320115 320116 320117 320118");
    // Birth years run from 2008 to 2016. Days stop at 28, so every month gives a valid date
    // without calendar checks.
    const int year = 2008 + draw.below(9);
    const int month = 1 + draw.below(12);
    const int day = 1 + draw.below(28);
    // The 17-character body is a 6-digit region, an 8-digit date and a 3-digit sequence. Each part
    // is zero-padded so every position holds the digit the weighted sum expects.
    QString body = draw.pick(regions) + QStringLiteral("%1%2%3%4")
                                            .arg(year, 4, 10, QLatin1Char('0'))
                                            .arg(month, 2, 10, QLatin1Char('0'))
                                            .arg(day, 2, 10, QLatin1Char('0'))
                                            .arg(draw.below(1000), 3, 10, QLatin1Char('0'));
    static const int weights[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
    int sum = 0;
    // Each of the 17 digits is multiplied by its weight and summed. sum % 11 then indexes checks,
    // so a remainder of 2 appends 'X'.
    for (int i = 0; i < 17; ++i)
        sum += (body.at(i).unicode() - u'0') * weights[i];
    static const char checks[] = "10X98765432";
    return body + QLatin1Char(checks[sum % 11]);
}

// Item sets of the school-level categories and of the upper-group ones.
const std::vector<int> kSchoolSets = {31, 7, 3, 6, 5, 31, 15, 1, 2, 4};
// Upper-category items take their groupSet from this list and school-level items from the one
// above. Repeated values, such as 31 and 64, are drawn more often.
const std::vector<int> kUpperSets = {64, 96, 448, 192, 320, 64};

// Scans every item on each call and returns, in item order, the indexes into data.items of the
// category's items whose groupSet offers group according to db::groupSetOffers. Empty when none
// qualify.
std::vector<int> offeredItems(const RegionalData& data, const QString& category, int group)
{
    std::vector<int> out;
    for (size_t i = 0; i < data.items.size(); ++i)
        if (data.items[i].category == category && db::groupSetOffers(data.items[i].groupSet, group))
            out.push_back(static_cast<int>(i));
    return out;
}

// A group that at least two of the category's items are open to (one when
// no group has two).
int chooseGroup(Draw& draw, const RegionalData& data, const QString& category, bool upper)
{
    // Tries up to eight random candidates for one with at least two offered items; values repeated
    // in the school list are likelier. If all eight fail, it takes the first candidate in list
    // order with any offered item. Failing that, it takes the first candidate, and that form's
    // athletes get no items.
    const std::vector<int> candidates = upper ? std::vector<int>{64, 32, 128, 256} : std::vector<int>{1, 2, 4, 1, 2};
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int g = draw.pick(candidates);
        if (offeredItems(data, category, g).size() >= 2)
            return g;
    }
    for (int g : candidates)
        if (!offeredItems(data, category, g).empty())
            return g;
    return candidates.front();
}

// Working record for one athlete before its entry rows are built. form indexes data.forms, and
// sequence is the athlete's position within that form.
struct Athlete {
    size_t form;
    QString entryNumber, name, sex, memberNumber, instructor;
    int sequence;
    std::vector<int> items;  // indexes into data.items
};

}  // namespace

RegionalData generateRegionalData(const RegionalSize& size, quint32 seed)
{
    Draw draw(seed);
    RegionalData data;
    data.seed = seed;

    const QStringList names = unitNames(draw, size.units);
    for (int i = 0; i < size.units; ++i)
        data.units.push_back({QStringLiteral("u%1").arg(i + 1, 4, 10, QLatin1Char('0')), names.at(i)});
    for (int i = 0; i < size.hostUnits && i < size.units; ++i)
        data.hostUnits << data.units[static_cast<size_t>(i * (size.units / std::max(1, size.hostUnits)))].name;

    // With 20 categories this is 20 - max(1, 4) = 16, so categories 16 to 19 use upper groups. A
    // single category would itself be upper.
    const int upperFrom = size.categories - std::max(1, size.categories / 5);  // the last fifth: upper groups
    for (int c = 0; c < size.categories; ++c) {
        RegionalCategory cat;
        cat.code = QStringLiteral("B%1").arg(c + 1, 2, 10, QLatin1Char('0'));
        cat.name = c < categoryNames().size() ? categoryNames().at(c) : QStringLiteral("模型类别%1").arg(c + 1);
        // Even-indexed categories use membership and allow 3 items per athlete; odd ones do not
        // use membership and allow 4.
        cat.usesMembership = c % 2 == 0;
        cat.maxItemsPerAthlete = 3 + c % 2;
        // Fixed dates, not the current time, so the rows written do not depend on when the program
        // runs.
        cat.opensAt = QDateTime(QDate(2020, 1, 1), QTime(0, 0));
        cat.closesAt = QDateTime(QDate(2035, 12, 31), QTime(0, 0));
        // Up to three distinct venues are drawn without replacement from a copy of hostUnits. They
        // are then sorted, so the first venue is the same one whatever order the draws came in.
        QStringList hosts = data.hostUnits;
        for (int v = 0; v < 3 && !hosts.isEmpty(); ++v)
            cat.venues << hosts.takeAt(draw.below(static_cast<int>(hosts.size())));
        cat.venues.sort();
        const bool upper = c >= upperFrom;
        for (int i = 0; i < size.itemsPerCategory; ++i) {
            RegionalItem item;
            item.category = cat.code;
            item.code = cat.code + QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0'));
            // The suffix index starts at the category index and steps by 3 per item. Category 2,
            // item 1 uses suffix 5. With 16 suffixes and 6 items, names within a category never
            // repeat.
            item.name = cat.name + itemSuffixes().at((c + i * 3) % itemSuffixes().size());
            item.groupSet = upper ? draw.pick(kUpperSets) : draw.pick(kSchoolSets);
            // Flags depend on position, not on draws: items 1, 6, 11, … take a remark and items 4,
            // 10, … take teammates.
            item.remark = i % 5 == 1;
            item.teammates = i % 6 == 4;
            data.items.push_back(item);
        }
        data.categories.push_back(cat);
    }

    // Forms: every unit enters one to four categories; the first unit's form
    // in the first category is the large one.
    for (int u = 0; u < size.units; ++u) {
        // Each unit reshuffles all category indexes and takes the first k (1 to 4), so a unit
        // never enters one category twice.
        std::vector<int> cats;
        for (int c = 0; c < size.categories; ++c)
            cats.push_back(c);
        draw.shuffle(cats);
        int k = 1 + draw.below(4);
        // Unit 0 always gets category 0 first, so forms.front() is the form that receives
        // largeFormAthletes below. Its k is still drawn, so unit 0 may enter only that one
        // category.
        if (u == 0) {
            cats.erase(std::find(cats.begin(), cats.end(), 0));
            cats.insert(cats.begin(), 0);
        }
        for (int j = 0; j < k && j < static_cast<int>(cats.size()); ++j) {
            const RegionalCategory& cat = data.categories[static_cast<size_t>(cats[static_cast<size_t>(j)])];
            RegionalForm form;
            form.account = data.units[static_cast<size_t>(u)].account;
            form.category = cat.code;
            // The upper flag comes from the category index, the same rule that chose the items'
            // groupSet lists.
            form.group = chooseGroup(draw, data, cat.code, cats[static_cast<size_t>(j)] >= upperFrom);
            // One venue is drawn per form. The host unit is empty when the category has no venues.
            form.hostUnit = cat.venues.isEmpty() ? QString() : draw.pick(cat.venues);
            data.forms.push_back(form);
        }
    }
    data.largeFormAccount = data.forms.front().account;
    data.largeFormCategory = data.forms.front().category;

    // Athletes per form: the large form first, then at least one for every
    // other form, the rest spread at random (no form past 60).
    std::vector<int> perForm(data.forms.size(), 0);
    // The first form takes largeFormAthletes (200 by default), or every athlete if there are
    // fewer. Each other form then gets one athlete while any remain. The rest go one at a time to
    // random forms other than the first, skipping forms already at 60.
    perForm[0] = std::min(size.largeFormAthletes, size.athletes);
    int left = size.athletes - perForm[0];
    for (size_t f = 1; f < perForm.size() && left > 0; ++f, --left)
        perForm[f] = 1;
    while (left > 0 && perForm.size() > 1) {
        // Indexes run from 1 to size-1, so the large form never grows past its preset count.
        const size_t f = 1 + static_cast<size_t>(draw.below(static_cast<int>(perForm.size()) - 1));
        if (perForm[f] >= 60)
            continue;
        ++perForm[f];
        --left;
    }

    std::vector<Athlete> athletes;
    QSet<QString> memberNumbers;
    // Entry numbers increase across all athletes, so each is distinct in the whole workload, not
    // only within its category.
    long long nextEntryNumber = 3101000001LL;
    for (size_t f = 0; f < data.forms.size(); ++f) {
        const RegionalForm& form = data.forms[f];
        const auto cat = std::find_if(data.categories.begin(), data.categories.end(),
                                      [&](const RegionalCategory& c) { return c.code == form.category; });
        const std::vector<int> offered = offeredItems(data, form.category, form.group);
        // One instructor per form, shared by all its athletes; the name's sex is a coin flip.
        const QString instructor = personName(draw, draw.chance(50));
        for (int a = 0; a < perForm[f]; ++a) {
            Athlete athlete;
            athlete.form = f;
            athlete.entryNumber = QString::number(nextEntryNumber++);
            const bool boy = draw.chance(55);
            athlete.sex = boy ? QStringLiteral("男") : QStringLiteral("女");
            athlete.name = personName(draw, boy);
            // Numbers are redrawn until unseen, so member numbers are unique across all athletes.
            // Categories without membership leave the number empty.
            if (cat->usesMembership) {
                do {
                    athlete.memberNumber = idCardNumber(draw);
                } while (memberNumbers.contains(athlete.memberNumber));
                memberNumbers.insert(athlete.memberNumber);
            }
            athlete.instructor = instructor;
            athlete.sequence = a;
            if (!offered.empty())
                athlete.items.push_back(draw.pick(offered));
            athletes.push_back(athlete);
        }
    }
    data.athletes = static_cast<int>(athletes.size());

    // Entries: one item per athlete, the rest spread over athletes who may
    // still enter another item of their form's group (up to the category's limit).
    int entries = static_cast<int>(athletes.size());
    // Adds items to random athletes until size.entries is reached or 50 tries per target entry are
    // spent. An unreachable target ends the loop instead of spinning forever. Defaults need 9,000
    // items beyond the first 6,000.
    for (int guard = 0; entries < size.entries && guard < size.entries * 50; ++guard) {
        Athlete& athlete = athletes[static_cast<size_t>(draw.below(static_cast<int>(athletes.size())))];
        const RegionalForm& form = data.forms[athlete.form];
        const auto cat = std::find_if(data.categories.begin(), data.categories.end(),
                                      [&](const RegionalCategory& c) { return c.code == form.category; });
        // An athlete already at the category's limit (3 or 4) is skipped, and the try still counts
        // against guard.
        if (static_cast<int>(athlete.items.size()) >= cat->maxItemsPerAthlete)
            continue;
        // free holds the offered items this athlete has not entered yet, so no athlete enters an
        // item twice.
        std::vector<int> free;
        for (int i : offeredItems(data, form.category, form.group))
            if (std::find(athlete.items.begin(), athlete.items.end(), i) == athlete.items.end())
                free.push_back(i);
        if (free.empty())
            continue;
        athlete.items.push_back(draw.pick(free));
        ++entries;
    }

    for (Athlete& athlete : athletes) {
        // Sorting writes each athlete's rows in item order. Each athlete's rows are pushed
        // together, one after another.
        std::sort(athlete.items.begin(), athlete.items.end());
        RegionalForm& form = data.forms[athlete.form];
        // Form totals are counted from the final athletes and items, so the athlete and entry
        // counts written with the forms match the entry rows.
        ++form.athletes;
        for (int i : athlete.items) {
            const RegionalItem& item = data.items[static_cast<size_t>(i)];
            RegionalEntry e;
            e.account = form.account;
            e.category = form.category;
            e.entryNumber = athlete.entryNumber;
            e.name = athlete.name;
            e.sex = athlete.sex;
            e.memberNumber = athlete.memberNumber;
            e.instructor = athlete.instructor;
            e.group = form.group;
            e.item = item.code;
            // Remark and teammate draws happen only for flagged items. A remark reads 1次 to 3次,
            // for example 2次 when below(3) gives 1.
            if (item.remark)
                e.remark = QStringLiteral("%1次").arg(1 + draw.below(3));
            if (item.teammates)
                e.teammates = personName(draw, draw.chance(50));
            e.sequence = athlete.sequence;
            data.entries.push_back(e);
            ++form.entries;
        }
    }
    return data;
}

// One multi-row insert per chunk of rows, every value bound.
bool insertRows(db::Connection* c, const QString& table, const QStringList& columns,
                const std::vector<QVariantList>& rows, QString* error)
{
    // Keeps the bound values per statement near 4,000. With 12 columns, 333 rows go in each
    // statement, so 15,000 entry rows take 46 statements.
    const int perStatement = std::max(1, 4000 / static_cast<int>(columns.size()));
    // A single placeholder tuple such as (?,?,?), repeated once per row.
    const QString tuple = QLatin1Char('(') + QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(',')) +
                          QLatin1Char(')');
    for (size_t start = 0; start < rows.size(); start += static_cast<size_t>(perStatement)) {
        const size_t end = std::min(rows.size(), start + static_cast<size_t>(perStatement));
        QStringList tuples;
        QVariantList values;
        for (size_t i = start; i < end; ++i) {
            tuples << tuple;
            // Appending a QVariantList to a QVariantList adds its elements, so values stays flat
            // in row order. Each row must hold one value per column.
            values << rows[i];
        }
        const QString sql = QStringLiteral("insert into %1 (%2) values %3")
                                .arg(table, columns.join(QLatin1Char(',')), tuples.join(QLatin1Char(',')));
        db::SqlStatus st = c->exec(sql, values);
        // Stops at the first failing chunk and does not undo earlier chunks; writeRegionalData
        // wraps all its inserts in one transaction.
        if (!st.ok) {
            if (error)
                *error = table + QStringLiteral(": ") + st.error.message;
            return false;
        }
    }
    return true;
}

namespace {

// Turns a bool into the YesNoFlag constants stored in flag columns.
QString yes(bool flag) { return flag ? db::YesNoFlag::Yes : db::YesNoFlag::No; }

}  // namespace

bool writeRegionalData(db::Connection* c, const RegionalData& data, QString* error)
{
    // Hashed once and reused for every unit account, so all unit rows store the same hash string.
    const QString hash = db::passwords::hashPassword(kRegionalPassword);
    db::TransactionResult done = db::runInTransaction(c, [&] {
        // Widens the registration window and sets mxbmrs to 500 on every row of zvk_qxsz before
        // any registration rows are inserted.
        db::SqlStatus st = c->exec(
            QStringLiteral("update zvk_qxsz set bmkqsj='2000-01-01 00:00:00', bmgbsj='2099-12-31 00:00:00', mxbmrs=500"));
        // Fills error here, so the generic transaction message below does not replace this more
        // specific one.
        if (!st.ok) {
            if (error)
                *error = st.error.message;
            return false;
        }

        std::vector<QVariantList> rows;
        for (const RegionalUnit& u : data.units)
            rows.push_back({u.account, hash, db::UserRole::Unit, u.name, u.name, u.name + QStringLiteral("校园路1号"),
                            QStringLiteral("025-8%1").arg(u.account.mid(1)), QStringLiteral("Y"),
                            QStringLiteral("2020-01-01 00:00:00"), QStringLiteral("0100-01-01 00:00:00")});
        if (!insertRows(c, QStringLiteral("zvk_yhb"),
                        {QStringLiteral("yhm"), QStringLiteral("mm"), QStringLiteral("yhlx"), QStringLiteral("xm"),
                         QStringLiteral("gzdw"), QStringLiteral("dwdz"), QStringLiteral("dwdh"), QStringLiteral("sfsh"),
                         QStringLiteral("sqrq"), QStringLiteral("dlrq")},
                        rows, error))
            return false;

        rows.clear();
        // Each host row names its matching unit as name|account in user2. Host names were copied
        // from data.units, so the lookup matches a unit.
        for (const QString& host : data.hostUnits) {
            const auto unit = std::find_if(data.units.begin(), data.units.end(),
                                           [&](const RegionalUnit& u) { return u.name == host; });
            rows.push_back({host, host + QStringLiteral("校园路1号"), QStringLiteral("市区"),
                            unit->name + QLatin1Char('|') + unit->account});
        }
        if (!insertRows(c, QStringLiteral("zvk_dddw"),
                        {QStringLiteral("dwmc"), QStringLiteral("dwdz"), QStringLiteral("szqy"), QStringLiteral("user2")},
                        rows, error))
            return false;

        rows.clear();
        std::vector<QVariantList> venues;
        // Category rows and venue rows are gathered in one pass; categories are inserted first,
        // then venues.
        for (const RegionalCategory& cat : data.categories) {
            rows.push_back({cat.code, cat.name, QStringLiteral("Y"), cat.opensAt, cat.closesAt, cat.maxItemsPerAthlete,
                            yes(cat.usesMembership), cat.opensAt});
            // The first venue in sorted order is written with Y in qzcs and the others with N.
            // Every venue gets Y in sfcy and the same notice text.
            for (int v = 0; v < cat.venues.size(); ++v)
                venues.push_back({cat.code, cat.venues.at(v), v == 0 ? QStringLiteral("Y") : QStringLiteral("N"),
                                  QStringLiteral("Y"), cat.name + QStringLiteral("比赛在本校体育馆举行。")});
        }
        // || short-circuits, so venues are not inserted when the category insert fails.
        if (!insertRows(c, QStringLiteral("zvk_mxlb"),
                        {QStringLiteral("lbdm"), QStringLiteral("lbmc"), QStringLiteral("sfqy"), QStringLiteral("qsrq"),
                         QStringLiteral("jsrq"), QStringLiteral("zdxzxm"), QStringLiteral("hyz"), QStringLiteral("scrq")},
                        rows, error) ||
            !insertRows(c, QStringLiteral("zvk_mxjsdw"),
                        {QStringLiteral("mxlb"), QStringLiteral("dddw"), QStringLiteral("qzcs"), QStringLiteral("sfcy"),
                         QStringLiteral("jsgg")},
                        venues, error))
            return false;

        rows.clear();
        for (const RegionalItem& item : data.items) {
            const auto cat = std::find_if(data.categories.begin(), data.categories.end(),
                                          [&](const RegionalCategory& x) { return x.code == item.category; });
            // Every item shares the fixed values from plqz through ljxzxm. Only the category,
            // code, name, remark and teammate flags, and groupSet vary between items.
            rows.push_back({item.category, cat->name, item.code, item.name, yes(item.remark), QStringLiteral("N"),
                            QString(), yes(item.teammates), QStringLiteral("N"), QString(), item.groupSet, 2, 1, 1,
                            QStringLiteral("成绩1,成绩2|总分"), QStringLiteral("cj1+cj2"), QStringLiteral("cj11 desc"),
                            QStringLiteral("Y")});
        }
        if (!insertRows(c, QStringLiteral("zvk_mxxm"),
                        {QStringLiteral("lbdm"), QStringLiteral("lbmc"), QStringLiteral("mxxm"), QStringLiteral("xmmc"),
                         QStringLiteral("xmpl"), QStringLiteral("plqz"), QStringLiteral("plqzts"), QStringLiteral("tzbz"),
                         QStringLiteral("tzqz"), QStringLiteral("tzqzts"), QStringLiteral("xmdyzb"), QStringLiteral("cjs"),
                         QStringLiteral("lc"), QStringLiteral("lrfs"), QStringLiteral("cjbt"), QStringLiteral("cjgs"),
                         QStringLiteral("pmfs"), QStringLiteral("ljxzxm")},
                        rows, error))
            return false;

        rows.clear();
        for (const RegionalForm& f : data.forms) {
            const auto unit = std::find_if(data.units.begin(), data.units.end(),
                                           [&](const RegionalUnit& u) { return u.account == f.account; });
            // yjcsrs is two more than the athlete count. The athletes are split into halves across
            // xsbzsrs and xsgzsrs, so 7 athletes give 3 and 4.
            rows.push_back({f.account, f.category, unit->name, unit->name + QStringLiteral("校园路1号"),
                            QStringLiteral("210000"), QStringLiteral("025-86660000"), f.group, f.athletes + 2, f.athletes,
                            f.entries, QStringLiteral("王老师"), QStringLiteral("13900000001"), QStringLiteral("李老师、赵老师"),
                            QStringLiteral("13900000002"), 1, 2, 1, 2, f.athletes / 2, 2, f.athletes - f.athletes / 2, 2,
                            f.hostUnit});
        }
        if (!insertRows(c, QStringLiteral("zvk_bmxxb"),
                        {QStringLiteral("yhm"), QStringLiteral("mxlb"), QStringLiteral("xx"), QStringLiteral("xxdz"),
                         QStringLiteral("yb"), QStringLiteral("lxdh"), QStringLiteral("zb"), QStringLiteral("yjcsrs"),
                         QStringLiteral("csrs"), QStringLiteral("user6"), QStringLiteral("ldxm"), QStringLiteral("lddh"),
                         QStringLiteral("jlxm"), QStringLiteral("jldh"), QStringLiteral("ldbzsrs"), QStringLiteral("ldbzsts"),
                         QStringLiteral("ldgzsrs"), QStringLiteral("ldgzsts"), QStringLiteral("xsbzsrs"),
                         QStringLiteral("xsbzsts"), QStringLiteral("xsgzsrs"), QStringLiteral("xsgzsts"),
                         QStringLiteral("dddw")},
                        rows, error))
            return false;

        rows.clear();
        // One row per athlete-item pair: entryNumber goes into sfzh and memberNumber into hyh.
        for (const RegionalEntry& e : data.entries)
            rows.push_back({e.account, e.category, e.entryNumber, e.name, e.sex, e.memberNumber, e.group, e.item,
                            e.remark, e.teammates, e.instructor, e.sequence});
        // The entry insert's result is the lambda's result, so a failure here is reported like the
        // earlier ones.
        return insertRows(c, QStringLiteral("zvk_xsbm"),
                          {QStringLiteral("yhm"), QStringLiteral("lbdm"), QStringLiteral("sfzh"), QStringLiteral("xsxm"),
                           QStringLiteral("xb"), QStringLiteral("hyh"), QStringLiteral("zb"), QStringLiteral("mxxm"),
                           QStringLiteral("xmpl"), QStringLiteral("tzbz"), QStringLiteral("fdy"), QStringLiteral("user3")},
                          rows, error);
    });
    // The transaction's own message is used only when no step filled error, so the first specific
    // failure is kept.
    if (!done && error && error->isEmpty())
        *error = done.error.message;
    // Reports whether the transaction committed, not just whether the lambda returned true.
    return done.committed;
}

RegionalData fillRegionalFixture(db::Connection* connection, const RegionalSize& size, quint32 seed)
{
    RegionalData data = generateRegionalData(size, seed);
    QString error;
    // Prints the error and exits with status 1 instead of returning data the database does not
    // hold.
    if (!writeRegionalData(connection, data, &error)) {
        std::fprintf(stderr, "regional fixture: %s\n", qPrintable(error));
        std::exit(1);
    }
    return data;
}

}  // namespace bench
