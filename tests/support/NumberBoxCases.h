#pragma once
#include <vector>

namespace testui {

// A text put into a whole-number box: typed through the keyboard, or set as
// code would (past the box's own check, which a save must not trust); what
// the box then shows, and what a save stores (empty: refused).
struct NumberBoxCase {
    const char* name;
    bool typed;
    const char* text;
    const char* shown;
    const char* stored;
};

// The cases every whole-number box holds: a group separator, a decimal
// comma, blanks, full-width digits, a letter and a value past an INT column.
inline std::vector<NumberBoxCase> wholeNumberBoxCases()
{
    return {
        {"plain", true, "12", "12", "12"},
        {"group separator", true, "1,000", "1000", "1000"},
        {"decimal comma", true, "1,5", "15", "15"},
        {"blanks", true, " 12 ", "12", "12"},
        {"full-width digits", true, "１２", "", ""},
        {"letter", true, "12a", "12", "12"},
        {"plain", false, "12", "12", "12"},
        {"group separator", false, "1,000", "1,000", ""},
        {"decimal comma", false, "1,5", "1,5", ""},
        {"blanks", false, " 12 ", " 12 ", "12"},
        {"full-width digits", false, "１２", "１２", ""},
        {"letter", false, "12a", "12a", ""},
        {"past the column", false, "99999999999", "99999999999", ""},
    };
}

}  // namespace testui
