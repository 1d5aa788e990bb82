#pragma once
#include <QString>
#include <optional>

#include "rules/ScoreRuleTexts.h"

// The rules of one item as typed in the item editor, checked before a save.
namespace setup {

struct ItemRuleTexts {
    QString scoreCount;    // cjs
    QString rounds;        // lc
    QString titles;        // cjbt
    QString formula;       // cjgs
    QString rankingOrder;  // pmfs; empty: no ranking order yet
    QString ratio1, ratio2, ratio3;  // jjbl1..jjbl3, per cent
    bool teamEvent = false;          // sftt "Y"
    QString mixedTeam, boysTeam, girlsTeam;  // hhtt, boytt, girltt
};

// The numbers a save writes.
struct ItemRuleValues {
    int scoreCount = 0;
    int rounds = 0;
    double ratio1 = 0, ratio2 = 0, ratio3 = 0;
    int mixedTeam = 0, boysTeam = 0, girlsTeam = 0;
};

enum class ItemRuleVerdict {
    Valid,
    WrongRules,              // "项目规则不正确！"
    WrongFormulaOrRanking,   // "成绩公式或排名方式不正确！"
};

// The editor box whose text a refusal is about.
enum class ItemRuleBox {
    None,
    ScoreCount,    // 成绩数
    Rounds,        // 轮次
    Ratio1,        // 奖级比例1..3
    Ratio2,
    Ratio3,
    MixedTeam,     // 团体人数: 混和, 男, 女
    BoysTeam,
    GirlsTeam,
    Titles,        // 成绩标题
    Formula,       // 成绩公式
    RankingOrder,  // 排序方式
};

struct ItemRuleCheck {
    ItemRuleVerdict verdict = ItemRuleVerdict::Valid;
    ItemRuleBox box = ItemRuleBox::None;  // the box to fix, when not Valid
    rules::RuleTextError detail;  // what is wrong, when not Valid
    ItemRuleValues values; // meaningful when Valid
};

// cjs 1..10; lc at least 1 and dividing cjs; award ratios numbers from 0 to
// 100; team sizes whole numbers >= 0 (an empty size of an item that is no
// team event counts as 0, since its boxes cannot be edited then); cjgs and
// pmfs within their grammar; the titles naming cjs raw scores and one
// composite score per formula.
ItemRuleCheck checkItemRules(const ItemRuleTexts& texts);

// The message the editor shows for a verdict; empty for Valid.
QString itemRuleMessage(ItemRuleVerdict verdict);
// The box as its label names it ("成绩标题", "奖级比例2", "团体人数（男）").
QString itemRuleBoxName(ItemRuleBox box);
// What is wrong and where: "请检查“成绩公式”第4个字符：第1个公式中不能使用字符“$”".
QString itemRuleReason(const ItemRuleCheck& check);
// The refusal the editor shows: the verdict's message, the reason below it.
QString itemRuleRefusal(const ItemRuleCheck& check);

// A whole number written with ASCII digits only ("007" is 7); nothing for
// anything else, including the empty text and values past 9999.
std::optional<int> parseWholeNumber(const QString& text);

}  // namespace setup
