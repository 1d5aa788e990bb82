// The stream is encrypted in 1024-byte blocks, each with a key of its own
// made from the password hash and the block number. The key stream runs over
// every byte of the stream, but record headers, a few records and the sheet
// positions in BOUNDSHEET records stay in the clear.
#include "exchange/BiffDecryption.h"

#include "exchange/BiffStream.h"
#include "exchange/ByteIo.h"
#include "exchange/Rc4.h"

#include <QCryptographicHash>
#include <array>
#include <optional>
#include <vector>

namespace exchange::biff8 {

using exchange::bytes::get16;
using exchange::bytes::get32;

namespace {

constexpr unsigned kBofRecord = 0x0809;
constexpr unsigned kEofRecord = 0x000A;
constexpr unsigned kFilePassRecord = 0x002F;
constexpr unsigned kBoundSheetRecord = 0x0085;
constexpr qsizetype kBlockBytes = 1024;

// The records whose bodies are never encrypted.
bool staysClear(unsigned type)
{
    switch (type) {
    case kBofRecord:
    case kFilePassRecord:
    case 0x0194:  // USREXCL
    case 0x0195:  // FILELOCK
    case 0x00E1:  // INTERFACEHDR
    case 0x0196:  // RRDINFO
    case 0x0138:  // RRDHEAD
        return true;
    default:
        return false;
    }
}

// The password a workbook without one is encrypted under, as UTF-16LE.
QByteArray defaultPassword()
{
    QByteArray out;
    for (const char c : QByteArrayView("VelvetSweatshop")) {
        out.append(c);
        out.append('\0');
    }
    return out;
}

QByteArray hashOf(QCryptographicHash::Algorithm algorithm, const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, algorithm);
}

QByteArray littleEndian32(quint32 v)
{
    QByteArray out;
    exchange::bytes::put32(out, v);
    return out;
}

QByteArray bytesAt(const unsigned char* p, qsizetype n) { return QByteArray(reinterpret_cast<const char*>(p), n); }

// How each block's key is made from the password.
struct Scheme {
    QCryptographicHash::Algorithm hash = QCryptographicHash::Md5;
    QByteArray passwordHash;  // hashed with the block number for each block's key
    int keyBytes = 16;
    // The key of a 40-bit CryptoAPI scheme is padded with zeros to 128 bits.
    bool padded = false;

    QByteArray key(quint32 block) const
    {
        QByteArray k = hashOf(hash, passwordHash + littleEndian32(block)).left(keyBytes);
        if (padded)
            k.append(16 - k.size(), '\0');
        return k;
    }

    // The verifier and its hash, decrypted with block 0's key in one run,
    // agree when the password is right.
    bool verifies(const QByteArray& verifier, const QByteArray& verifierHash) const
    {
        Rc4 cipher(key(0));
        const QByteArray plain = cipher.apply(verifier);
        return hashOf(hash, plain) == cipher.apply(verifierHash);
    }
};

// RC4 with MD5 keys (version 1.1): salt, verifier and its hash, 16 bytes each.
std::optional<Scheme> rc4Scheme(const unsigned char* info, qsizetype length)
{
    if (length < 48)
        return std::nullopt;
    const QByteArray salt = bytesAt(info, 16);
    const QByteArray truncated = hashOf(QCryptographicHash::Md5, defaultPassword()).left(5);
    QByteArray repeated;
    for (int n = 0; n < 16; ++n)
        repeated += truncated + salt;
    Scheme s;
    s.hash = QCryptographicHash::Md5;
    s.passwordHash = hashOf(QCryptographicHash::Md5, repeated).left(5);
    s.keyBytes = 16;
    if (!s.verifies(bytesAt(info + 16, 16), bytesAt(info + 32, 16)))
        return std::nullopt;
    return s;
}

// RC4 CryptoAPI with SHA-1 keys: flags, the size of the header, the header
// (algorithm, hash and key size, provider), then the verifier.
std::optional<Scheme> cryptoApiScheme(const unsigned char* info, qsizetype length)
{
    constexpr quint32 kRc4 = 0x6801, kSha1 = 0x8004, kAesFlag = 0x20;
    if (length < 8)
        return std::nullopt;
    const quint32 headerSize = get32(info + 4);
    const unsigned char* header = info + 8;
    if (headerSize < 32 || headerSize > length - 8)
        return std::nullopt;
    const quint32 flags = get32(header), algorithm = get32(header + 8), hash = get32(header + 12);
    const quint32 keyBits = get32(header + 16) == 0 ? 40 : get32(header + 16);
    if (!(algorithm == kRc4 || (algorithm == 0 && !(flags & kAesFlag))) || !(hash == kSha1 || hash == 0))
        return std::nullopt;
    if (keyBits < 40 || keyBits > 128 || keyBits % 8 != 0)
        return std::nullopt;
    const unsigned char* verifier = header + headerSize;
    if (length - 8 - headerSize < 60 || get32(verifier) != 16 || get32(verifier + 36) != 20)
        return std::nullopt;
    Scheme s;
    s.hash = QCryptographicHash::Sha1;
    s.passwordHash = hashOf(QCryptographicHash::Sha1, bytesAt(verifier + 4, 16) + defaultPassword());
    s.keyBytes = static_cast<int>(keyBits / 8);
    s.padded = keyBits == 40;
    if (!s.verifies(bytesAt(verifier + 20, 16), bytesAt(verifier + 40, 20)))
        return std::nullopt;
    return s;
}

// The scheme a FILEPASS record names, when the default password opens it.
std::optional<Scheme> schemeOf(const Record& filePass)
{
    const unsigned char* b = filePass.body;
    // Type 1 (RC4), then the version: 1.1 is RC4, 2.2, 3.2 and 4.2 are RC4
    // CryptoAPI. Type 0 is the XOR obfuscation of older versions.
    if (filePass.length < 6 || get16(b) != 1)
        return std::nullopt;
    const unsigned major = get16(b + 2), minor = get16(b + 4);
    if (major == 1 && minor == 1)
        return rc4Scheme(b + 6, filePass.length - 6);
    if (major >= 2 && major <= 4 && minor == 2)
        return cryptoApiScheme(b + 6, filePass.length - 6);
    return std::nullopt;
}

}  // namespace

Encryption decryptWorkbook(QByteArray* stream)
{
    RecordWalk walk(*stream);
    Record r;
    if (!walk.next(&r) || r.type != kBofRecord || r.length < 4 || get16(r.body) != 0x0600 || get16(r.body + 2) != 0x0005)
        return Encryption::None;
    // The FILEPASS record comes early in the globals, before anything encrypted.
    std::optional<Scheme> scheme;
    bool found = false;
    while (!found && walk.next(&r) && r.type != kEofRecord && r.type != kBofRecord)
        found = r.type == kFilePassRecord;
    if (!found)
        return Encryption::None;
    scheme = schemeOf(r);
    if (!scheme)
        return Encryption::Refused;

    // The encrypted bytes, in stream order: every record body after FILEPASS
    // but those that stay in the clear.
    std::vector<std::pair<qsizetype, qsizetype>> spans;
    while (walk.next(&r)) {
        if (staysClear(r.type))
            continue;
        const qsizetype from = r.offset + 4 + (r.type == kBoundSheetRecord ? std::min(4u, r.length) : 0);
        if (r.offset + 4 + r.length > from)
            spans.emplace_back(from, r.offset + 4 + r.length);
    }
    auto* data = reinterpret_cast<unsigned char*>(stream->data());
    std::array<unsigned char, kBlockBytes> keyStream{};
    qsizetype keyedBlock = -1;
    for (auto [at, end] : spans) {
        while (at < end) {
            const qsizetype block = at / kBlockBytes;
            if (block != keyedBlock) {
                keyStream.fill(0);
                Rc4(scheme->key(static_cast<quint32>(block))).apply(keyStream.data(), kBlockBytes);
                keyedBlock = block;
            }
            const qsizetype stop = std::min(end, (block + 1) * kBlockBytes);
            for (; at < stop; ++at)
                data[at] ^= keyStream[at % kBlockBytes];
        }
    }
    return Encryption::Decrypted;
}

}  // namespace exchange::biff8
