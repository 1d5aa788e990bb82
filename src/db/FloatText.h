#pragma once
#include <QString>
#include <optional>

// The score columns are 4-byte reals (FLOAT). Every other client of the
// database reads them through the server's text, which gives six significant
// digits: a composite stored as 79.42999267578125 reads 79.43. The program
// shows and writes them the same way, so that a score reads alike on the
// screen, on paper, in a spreadsheet and in any other client.
namespace db {

// Six significant digits, trailing zeros dropped ("79.43", "192.76", "100",
// "0", "0.00001", "1234570"); the exponent form only far beyond any score
// ("1e15", "1.23457e-16"), as the server writes it. Empty for NaN or infinity.
QString floatText(float value);
// Empty for NULL.
QString floatText(std::optional<float> value);

}  // namespace db
