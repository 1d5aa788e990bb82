#include "app/IniText.h"

#include <QMap>
#include <QStringEncoder>

namespace app {

namespace {

bool isHexDigitCharacter(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// One value: a leading "@" doubled (QSettings reads "@…" as a typed value),
// quotes and backslashes escaped, control characters as \n or \xNN (a hex
// digit right after \xNN escaped too, or it would join the number), other
// characters as UTF-8; in quotes when it holds , ; = or starts or ends with
// a space.
QByteArray iniValue(QString value)
{
    if (value.startsWith(QLatin1Char('@')))
        value.prepend(QLatin1Char('@'));
    QByteArray out;
    bool needsQuotes = false;
    bool escapeHexDigit = false;
    QStringEncoder toUtf8(QStringEncoder::Utf8);
    for (const QChar ch : std::as_const(value)) {
        const char16_t c = ch.unicode();
        if (c == u';' || c == u',' || c == u'=')
            needsQuotes = true;
        if (escapeHexDigit && isHexDigitCharacter(c)) {
            out += "\\x" + QByteArray::number(c, 16);
            continue;
        }
        escapeHexDigit = false;
        switch (c) {
        case u'\0': out += "\\0"; escapeHexDigit = true; break;
        case u'\a': out += "\\a"; break;
        case u'\b': out += "\\b"; break;
        case u'\f': out += "\\f"; break;
        case u'\n': out += "\\n"; break;
        case u'\r': out += "\\r"; break;
        case u'\t': out += "\\t"; break;
        case u'\v': out += "\\v"; break;
        case u'"':
        case u'\\':
            out += '\\';
            out += char(c);
            break;
        default:
            if (c <= 0x1F) {
                out += "\\x" + QByteArray::number(c, 16);
                escapeHexDigit = true;
            } else {
                out += toUtf8(QStringView(&ch, 1));
            }
        }
    }
    if (needsQuotes || out.startsWith(' ') || out.endsWith(' '))
        out = '"' + out + '"';
    return out;
}

}  // namespace

QByteArray iniText(const QList<std::pair<QString, QVariant>>& entries)
{
    QMap<QString, QMap<QString, QByteArray>> groups;
    for (const auto& [name, value] : entries) {
        const qsizetype slash = name.indexOf(QLatin1Char('/'));
        groups[name.left(slash)][name.mid(slash + 1)] = iniValue(value.toString());
    }
    QByteArray text;
    for (auto group = groups.cbegin(); group != groups.cend(); ++group) {
        if (!text.isEmpty())
            text += '\n';
        text += '[' + group.key().toUtf8() + "]\n";
        for (auto entry = group->cbegin(); entry != group->cend(); ++entry)
            text += entry.key().toUtf8() + '=' + entry.value() + '\n';
    }
    return text;
}

}  // namespace app
