/*
 * Writes page 0: the signature, the Jet 4 version, the code page, the sort order, the creation
 * date and the password masked with the creation day, and then obscures a 128-byte region with RC4
 * under the fixed key.
 */
#include "exchange/JetHeader.h"

#include "exchange/ByteIo.h"
#include "exchange/JetFormat.h"

#include <cstring>
#include <utility>

namespace exchange::jet {

using namespace exchange::bytes;

QByteArray definitionPageKey() { return QByteArray("\xC7\xDA\x39\x6B", 4); }

// The standard RC4 key schedule, then XOR with the keystream; running it again on the output
// restores the input.
void rc4(const QByteArray& key, char* data, int length)
{
    unsigned char s[256];
    for (int i = 0; i < 256; ++i)
        s[i] = static_cast<unsigned char>(i);
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + s[i] + static_cast<unsigned char>(key[i % key.size()])) & 0xFF;
        std::swap(s[i], s[j]);
    }
    for (int n = 0, i = 0, j = 0; n < length; ++n) {
        i = (i + 1) & 0xFF;
        j = (j + s[i]) & 0xFF;
        std::swap(s[i], s[j]);
        data[n] = static_cast<char>(static_cast<unsigned char>(data[n]) ^ s[(s[i] + s[j]) & 0xFF]);
    }
}

QByteArray definitionPage(const QString& password, double created)
{
    QByteArray p(kPageSize, '\0');
    p[1] = 0x01;
    std::memcpy(p.data() + 4, "Standard Jet DB", 15);
    p[0x14] = 0x01;  // Jet 4

    set16(p, 0x3C, 1252);               // code page of the creating system
    set32(p, kDatabaseKeyOffset, 0);    // pages are not encoded
    set16(p, kSortOrderOffset, kGeneralSortOrder);
    set16(p, kSortOrderOffset + 2, 0);  // version 0
    QByteArray date;
    putDouble(date, created);
    std::memcpy(p.data() + kCreationDateOffset, date.constData(), 8);

    // The password as UCS-2, padded with zeros, masked with the whole days
    // of the creation date.
    QByteArray secret = ucs2(password.left(kMaxPasswordLength));
    secret.append(QByteArray(kPasswordBytes - secret.size(), '\0'));
    QByteArray mask;
    // The mask is the whole part of created as a 32-bit little-endian number, repeated every 4
    // bytes.
    put32(mask, static_cast<std::uint32_t>(static_cast<qint32>(created)));
    for (int i = 0; i < kPasswordBytes; ++i)
        p[kPasswordOffset + i] = static_cast<char>(secret[i] ^ mask[i % 4]);

    // Must run last: the obscured region from 0x18 covers the database key, the password, the sort
    // order and the creation date written above.
    rc4(definitionPageKey(), p.data() + kObscuredStart, kObscuredLength);
    return p;
}

}  // namespace exchange::jet
