#pragma once
#include <QString>

#include <limits>
#include <optional>

class QLineEdit;

// Boxes whose text is stored as a whole number. A box takes ASCII digits
// only, so that what it shows is what a save stores; the save still reads
// the text by the rule below and refuses anything else, since text set from
// code never passed the box's check.
namespace ui {

// The box takes at most maxDigits ASCII digits and nothing else: a group
// separator, a sign, a blank or a full-width digit is not taken.
void acceptDigits(QLineEdit* box, int maxDigits);
// The same with one decimal point among them, at most maxChars in all.
void acceptDigitsWithFraction(QLineEdit* box, int maxChars);

// The text as a whole number: ASCII digits, blanks around them allowed
// (" 12 " is 12, "007" is 7). Nothing for anything else ("", "1,000", "1,5",
// "-1", "12a", full-width digits) or for a value above max.
std::optional<int> wholeNumber(const QString& text, int max = std::numeric_limits<int>::max());
// The same with a decimal part that is dropped: "12.7" gives 12, ".5" 0.
std::optional<int> wholeNumberCut(const QString& text, int max = std::numeric_limits<int>::max());

// The refusal of a box that holds no whole number, naming the box by its
// caption: "预计参赛人数须填写整数！".
QString notWholeNumberMessage(const QString& caption);

}  // namespace ui
