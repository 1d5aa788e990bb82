#pragma once
#include <QString>
#include <optional>

#include "rules/ScoreRuleTexts.h"

// The pieces of the composite-formula language that its parser, its checks
// and its writer share; the rest of the program uses ScoreRuleTexts.h.
namespace rules {

// "cj<n>" in any letter case with n in [low, high] written without leading
// zeros; the number, or nothing.
std::optional<int> scoreColumnNumber(const QString& word, int low, int high);

struct FormulaFunctionSpec {
    FormulaFunction function;
    const char* name;  // in capitals
    int minArgs;
    int maxArgs;
};

// The function a name (any letter case) calls; nothing for any other word.
// MOD is no function here: it is written as the operator "%".
const FormulaFunctionSpec* findFormulaFunction(const QString& name);
// The name a function is written with: CEILING for CEIL, POWER for POW.
QString formulaFunctionName(FormulaFunction function);
// "IF、IFNULL、…、LEAST": every name a formula may call, MOD included.
QString formulaFunctionList();

// One expression of the formula text; offset is where it starts in the whole
// text and part its 1-based number, both for the error.
std::optional<FormulaNode> parseFormulaExpression(const QString& text, int offset, int part, RuleTextError* error);

// What the server would refuse in a parsed expression whatever the scores:
// a number or a part without score columns beyond 10^18 in size, or a
// function out of its range there (EXP(1000), POW(0, -1)). text, offset and
// part as for the parse, to name the token as typed. Unset when none.
RuleTextError checkFormulaConstants(const FormulaNode& expression, const QString& text, int offset, int part);

// The largest size of a number or a part without score columns: far below
// both the range of a whole number on the server (2^63) and of a score
// column (3.4E38), so that no such part can overflow either.
inline constexpr double kFormulaConstantLimit = 1e18;

}  // namespace rules
