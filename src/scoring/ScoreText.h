#pragma once
#include <QString>
#include <optional>

// Raw scores as the grid, the timing screen and the spreadsheets show them.
// The score columns are 4-byte reals: a score is read as a number that such
// a column can hold, and shown as the shortest text that reads back as the
// stored value (75.23, not 75.2300033569336).
namespace scoring {

// The number a typed score stands for: the text, trimmed, must read wholly
// as a finite number in the C locale ("12.5", "-3", "1e3"; not "7,5", "3分",
// "inf") within the range of a 4-byte real. Nothing otherwise, also for an
// empty text.
std::optional<double> parseScore(const QString& text);

// The shortest text of the 4-byte value nearest to value ("0" for zero).
QString scoreText(double value);

// A stored score as the server sends it ("75.23", "75.2300033569336",
// "1e-05"), shown by scoreText; empty stays empty.
QString storedScoreText(const QString& stored);

}  // namespace scoring
