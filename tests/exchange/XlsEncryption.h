#pragma once
// Encrypts a workbook stream the way Excel 97-2003 and LibreOffice save a
// workbook with a password to open, or with its structure protected and no
// password (then under the format's default password "VelvetSweatshop"):
// RC4 with MD5 keys (encryption version 1.1) or RC4 CryptoAPI with SHA-1
// keys. Written from the published algorithm for the reader tests, apart
// from the reader's own code.
#include <QByteArray>
#include <QCryptographicHash>
#include <QString>
#include <array>
#include <utility>

#include "BiffRecords.h"
#include "HandRecords.h"

namespace encryption {

enum class Scheme { Rc4, CryptoApi };

struct Options {
    Scheme scheme = Scheme::Rc4;
    QString password = QStringLiteral("VelvetSweatshop");
    int keyBits = 128;  // of a CryptoAPI key: 40 to 128
    char saltByte = 0x5A;  // the salt and the verifier are made from it
};

// The key stream of RC4 for a key, `length` bytes of it.
inline QByteArray keyStream(const QByteArray& key, int length)
{
    std::array<unsigned char, 256> s{};
    for (int n = 0; n < 256; ++n)
        s[n] = static_cast<unsigned char>(n);
    for (int n = 0, j = 0; n < 256; ++n) {
        j = (j + s[n] + static_cast<unsigned char>(key[n % key.size()])) % 256;
        std::swap(s[n], s[j]);
    }
    QByteArray out(length, '\0');
    for (int n = 0, i = 0, j = 0; n < length; ++n) {
        i = (i + 1) % 256;
        j = (j + s[i]) % 256;
        std::swap(s[i], s[j]);
        out[n] = static_cast<char>(s[(s[i] + s[j]) % 256]);
    }
    return out;
}

inline QByteArray xorWith(QByteArray bytes, const QByteArray& stream)
{
    for (qsizetype n = 0; n < bytes.size(); ++n)
        bytes[n] = static_cast<char>(bytes[n] ^ stream[n]);
    return bytes;
}

inline QByteArray md5(const QByteArray& b) { return QCryptographicHash::hash(b, QCryptographicHash::Md5); }
inline QByteArray sha1(const QByteArray& b) { return QCryptographicHash::hash(b, QCryptographicHash::Sha1); }

inline QByteArray le32(quint32 v)
{
    QByteArray b;
    hand::put32(b, v);
    return b;
}

inline QByteArray utf16le(const QString& s)
{
    QByteArray b;
    for (QChar c : s)
        hand::put16(b, c.unicode());
    return b;
}

inline QByteArray salt(const Options& o) { return QByteArray(16, o.saltByte); }

// The RC4 key of one 1024-byte block.
inline QByteArray blockKey(const Options& o, quint32 block)
{
    if (o.scheme == Scheme::Rc4) {
        const QByteArray h0 = md5(utf16le(o.password)).left(5);
        QByteArray buffer;
        for (int n = 0; n < 16; ++n)
            buffer += h0 + salt(o);
        return md5(md5(buffer).left(5) + le32(block));
    }
    const QByteArray h0 = sha1(salt(o) + utf16le(o.password));
    QByteArray key = sha1(h0 + le32(block)).left(o.keyBits / 8);
    if (o.keyBits == 40)
        key.append(11, '\0');  // a 40-bit key is used as 128 bits, the rest zeros
    return key;
}

// The FILEPASS record: the scheme, its salt and the encrypted verifier.
inline biff::Record filePass(const Options& o)
{
    QByteArray verifier;
    for (int n = 0; n < 16; ++n)
        verifier.append(static_cast<char>(o.saltByte * 7 + n * 13));
    QByteArray b;
    hand::put16(b, 1);  // RC4
    if (o.scheme == Scheme::Rc4) {
        hand::put16(b, 1);
        hand::put16(b, 1);
        const QByteArray encrypted = xorWith(verifier + md5(verifier), keyStream(blockKey(o, 0), 32));
        return {0x002F, 0, b + salt(o) + encrypted};
    }
    hand::put16(b, 4);
    hand::put16(b, 2);
    QByteArray header;
    hand::put32(header, 0x04);  // CryptoAPI
    hand::put32(header, 0);
    hand::put32(header, 0x6801);  // RC4
    hand::put32(header, 0x8004);  // SHA-1
    hand::put32(header, o.keyBits == 40 ? 0 : quint32(o.keyBits));
    hand::put32(header, 1);  // PROV_RSA_FULL
    hand::put32(header, 0);
    hand::put32(header, 0);
    header += utf16le(QStringLiteral("Microsoft Enhanced Cryptographic Provider v1.0")) + QByteArray(2, '\0');
    hand::put32(b, 0x04);
    hand::put32(b, quint32(header.size()));
    b += header;
    const QByteArray encrypted = xorWith(verifier + sha1(verifier), keyStream(blockKey(o, 0), 36));
    hand::put32(b, 16);
    b += salt(o) + encrypted.left(16);
    hand::put32(b, 20);
    b += encrypted.mid(16);
    return {0x002F, 0, b};
}

// The records whose bodies stay in the clear.
inline bool staysClear(unsigned type)
{
    return type == 0x0809 || type == 0x002F || type == 0x0194 || type == 0x0195 || type == 0x00E1 ||
           type == 0x0196 || type == 0x0138;
}

// plain with a FILEPASS record after its first BOF and every record body
// after that encrypted, but those that stay in the clear and the sheet
// positions at the start of BOUNDSHEET records. The key stream runs over the
// whole stream, headers too, and is keyed anew every 1024 bytes.
inline QByteArray encrypt(const QByteArray& plain, const Options& o)
{
    biff::Book book = biff::Book::parse(plain);
    book.globals.insert(book.globals.begin() + 1, filePass(o));
    QByteArray s = book.stream();
    QByteArray stream;  // the key stream over the whole workbook stream
    for (quint32 block = 0; stream.size() < s.size(); ++block)
        stream += keyStream(blockKey(o, block), 1024);
    bool after = false;
    for (const biff::Record& r : biff::records(s)) {
        if (after && !staysClear(r.type))
            for (qsizetype at = r.offset + 4 + (r.type == 0x0085 ? 4 : 0); at < r.offset + 4 + r.body.size(); ++at)
                s[at] = static_cast<char>(s[at] ^ stream[at]);
        after = after || r.type == 0x002F;
    }
    return s;
}

}  // namespace encryption
