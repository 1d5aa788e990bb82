/*
 * Builds the key under which texts compare as the server's gbk_chinese_ci collation compares them,
 * in one pass after the trailing blanks are cut.
 */
#include "db/CollationKey.h"

namespace db {

QString collationKey(const QString& text)
{
    qsizetype end = text.size();
    // Only the blank ' ' is dropped, and only at the end; a tab or a leading blank stays.
    while (end > 0 && text.at(end - 1) == QLatin1Char(' '))
        --end;
    QString key = text.left(end);
    for (QChar& ch : key) {
        const char16_t c = ch.unicode();
        if (c >= u'a' && c <= u'z')
            ch = QChar(c - u'a' + u'A');
        else if (c == u'~')
            ch = QLatin1Char('Y');
    }
    return key;
}

}  // namespace db
