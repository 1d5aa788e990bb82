/*
 * Hashes passwords in libsodium's Argon2 string format and checks a typed password against a
 * stored value that is either such a hash or an older plain-text password.
 */
#include "app/PasswordHash.h"

#include <sodium.h>

#include <mutex>

namespace passwords {

namespace {
// sodium_init must succeed before any other libsodium call; call_once makes the first caller on
// any thread do it, and a failure ends the program.
void initSodium()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (sodium_init() < 0)
            qFatal("libsodium cannot start");
    });
}

// Interactive limits: one verification takes well under half a second.
constexpr unsigned long long kOpsLimit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
constexpr size_t kMemLimit = crypto_pwhash_MEMLIMIT_INTERACTIVE;
}  // namespace

bool isPasswordHash(const QString& stored)
{
    return stored.startsWith(QLatin1String("$argon2id$")) || stored.startsWith(QLatin1String("$argon2i$"));
}

QString hashPassword(const QString& password)
{
    initSodium();
    const QByteArray bytes = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, bytes.constData(), static_cast<unsigned long long>(bytes.size()), kOpsLimit,
                          kMemLimit) != 0)
        return {};
    // The hash string is ASCII text ending in a NUL byte, so Latin-1 keeps it exactly. The result
    // is empty when hashing fails.
    return QString::fromLatin1(out);
}

Check verifyPassword(const QString& stored, const QString& password)
{
    initSodium();
    if (isPasswordHash(stored)) {
        const QByteArray hash = stored.toLatin1();
        const QByteArray bytes = password.toUtf8();
        return crypto_pwhash_str_verify(hash.constData(), bytes.constData(),
                                        static_cast<unsigned long long>(bytes.size())) == 0
                   ? Check::Match
                   : Check::Mismatch;
    }
    // A stored value that is not a hash is compared as plain text. An empty value on either side
    // never matches, and LegacyMatch tells the caller the stored text is not a hash yet.
    if (stored.isEmpty() || password.isEmpty())
        return Check::Mismatch;
    const QByteArray a = stored.toUtf8();
    const QByteArray b = password.toUtf8();
    if (a.size() == b.size() && sodium_memcmp(a.constData(), b.constData(), static_cast<size_t>(a.size())) == 0)
        return Check::LegacyMatch;
    return Check::Mismatch;
}

}  // namespace passwords
