#pragma once
#include <QString>
#include <optional>

// Raw scores as the grid, the timing screen and the spreadsheets read and
// show them. The score columns are 4-byte reals: a typed score is read as a
// number that such a column can hold; a stored score is shown as the server
// shows it (db::floatText).
namespace scoring {

// The number a typed score stands for: the text, trimmed, must read wholly
// as a finite number in the C locale ("12.5", "-3", "1e3"; not "7,5", "3分",
// "inf") within the range of a 4-byte real. Nothing otherwise, also for an
// empty text.
std::optional<double> parseScore(const QString& text);

// A score read from a sheet, not yet stored, as the grid holds it until the
// upload: the shortest text of the 4-byte value it will be stored as, so that
// it reads and uploads as typed ("12.5", "12345.67"; "0" for zero).
QString typedScoreText(double value);

// A stored score as the server sends it ("75.23", "75.2300033569336",
// "1e-05"), shown by db::floatText; empty stays empty.
QString storedScoreText(const QString& stored);

}  // namespace scoring
