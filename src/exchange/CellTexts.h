#pragma once
#include <QString>
#include <QStringView>
#include <optional>

// How the number in a cell reads as text: plain decimals, and dates and times
// by the cell's number format, the way the user sees them in the sheet.
namespace exchange {

// The decimal text of a cell number, rounded to the 15 significant digits
// Excel keeps; nothing when the number cannot be exact (15 digits or more
// before the point, or not finite).
std::optional<QString> numberText(double value);

// What a number format shows a number as.
enum class NumberShape {
    Plain,
    Date,      // "YYYY-MM-DD"
    DateTime,  // "YYYY-MM-DD HH:MM:SS"
    Time,      // "HH:MM:SS"
    Duration,  // "HH:MM:SS" with the hours running on past a day, as [h]:mm:ss shows them
};

// The shape of a built-in format (a cell format's index without a FORMAT
// record of its own), including those of Chinese Excel.
NumberShape builtInShape(unsigned formatIndex);
// The shape of a format code such as "yyyy-mm-dd", "yyyy\"年\"m\"月\"d\"日\"" or
// "[h]:mm:ss": by its y, m, d, h and s outside quotes and brackets, and the
// elapsed-time brackets [h], [mm] and [ss].
NumberShape formatShape(QStringView code);

// The text of a date serial number (days since the workbook's epoch) in that
// shape; nothing for a shape that is Plain, or a date before the epoch or
// after 9999-12-31.
std::optional<QString> dateText(double serial, NumberShape shape, bool epoch1904);

}  // namespace exchange
