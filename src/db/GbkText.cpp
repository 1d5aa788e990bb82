#include "db/GbkText.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace db {

namespace {
constexpr char16_t kEuroSign = 0x20AC;

// Opening a GBK converter is costly and every value of every row passes
// here; ASCII, the same bytes in GBK, needs none.
bool isAscii(const QString& text)
{
    for (QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

bool isAscii(const QByteArray& bytes)
{
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}
}  // namespace

std::optional<QByteArray> toGbk(const QString& text)
{
    if (isAscii(text))
        return text.toLatin1();
    if (text.contains(QChar(kEuroSign)))
        return std::nullopt;
    QStringEncoder encoder("GBK", QStringConverter::Flag::Stateless);
    QByteArray bytes = encoder.encode(text);
    if (encoder.hasError())
        return std::nullopt;
    return bytes;
}

QString fromGbk(const QByteArray& bytes)
{
    if (isAscii(bytes))
        return QString::fromLatin1(bytes);
    QStringDecoder decoder("GBK", QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}

QString firstNonGbkCharacter(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        qsizetype len = (text.at(i).isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        QString piece = text.mid(i, len);
        if (!toGbk(piece))
            return piece;
        i += len - 1;
    }
    return {};
}

int gbkByteLength(const QString& text)
{
    int bytes = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char16_t c = text.at(i).unicode();
        if (c < 0x80) {
            bytes += 1;
        } else {
            bytes += 2;
            if (text.at(i).isHighSurrogate() && i + 1 < text.size())
                ++i;
        }
    }
    return bytes;
}

QString truncateToGbkBytes(const QString& text, int maxBytes)
{
    int bytes = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        bool pair = text.at(i).isHighSurrogate() && i + 1 < text.size();
        int width = text.at(i).unicode() < 0x80 ? 1 : 2;
        if (bytes + width > maxBytes)
            return text.left(i);
        bytes += width;
        if (pair)
            ++i;
    }
    return text;
}

}  // namespace db
