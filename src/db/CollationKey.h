#pragma once
#include <QString>

namespace db {

// The form in which two texts are equal exactly when the server's
// gbk_chinese_ci columns take them as equal: trailing blanks dropped, ASCII
// letters in upper case, and '~', which that collation weighs as 'Y', as
// 'Y'. Every other character stays as it is: the collation tells full-width,
// Greek and Cyrillic letters of either case apart, and accented letters from
// plain ones. Code that matches texts read from such a column in hashes or
// sets uses it, so that it finds what the server finds.
QString collationKey(const QString& text);

}  // namespace db
