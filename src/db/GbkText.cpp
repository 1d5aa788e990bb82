#include "db/GbkText.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace db {

namespace {
// Most values (codes, numbers, dates) are ASCII, which GBK keeps byte for
// byte; the decoder, costly to open, is kept per thread for the rest.
bool isAscii(const QString& text)
{
    for (QChar ch : text)
        if (ch.unicode() >= 0x80)
            return false;
    return true;
}

// Whether the server's gbk takes bytes: single bytes 0x00-0x7F, and pairs of
// a lead byte 0x81-0xFE and a trail byte 0x40-0x7E or 0x80-0xFE. The codec
// maps a few characters outside these ranges ("€" to 0x80, U+F8F5 to 0xFF),
// which the server refuses with the whole statement.
bool serverTakes(const QByteArray& bytes)
{
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto lead = static_cast<unsigned char>(bytes.at(i));
        if (lead < 0x80)
            continue;
        if (lead == 0x80 || lead == 0xFF || ++i == bytes.size())
            return false;
        const auto trail = static_cast<unsigned char>(bytes.at(i));
        if (trail < 0x40 || trail == 0x7F || trail == 0xFF)
            return false;
    }
    return true;
}

bool isAscii(const QByteArray& bytes)
{
    for (char b : bytes)
        if (static_cast<unsigned char>(b) >= 0x80)
            return false;
    return true;
}
}  // namespace

std::optional<QByteArray> toGbk(const QString& text)
{
    if (isAscii(text))
        return text.toLatin1();
    // A fresh encoder each time: one that has met an error keeps reporting it.
    QStringEncoder encoder("GBK", QStringConverter::Flag::Stateless);
    QByteArray bytes = encoder.encode(text);
    if (encoder.hasError() || !serverTakes(bytes))
        return std::nullopt;
    return bytes;
}

QString fromGbk(const QByteArray& bytes)
{
    if (isAscii(bytes))
        return QString::fromLatin1(bytes);
    thread_local QStringDecoder decoder("GBK", QStringConverter::Flag::Stateless);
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
