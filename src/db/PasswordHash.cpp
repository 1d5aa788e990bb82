#include "db/PasswordHash.h"

#include <sodium.h>

#include <atomic>
#include <mutex>

namespace db::passwords {

namespace {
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

std::atomic<quint64> hashRuns{0};

bool verifyHash(const QByteArray& hash, const QByteArray& password)
{
    ++hashRuns;
    return crypto_pwhash_str_verify(hash.constData(), password.constData(),
                                    static_cast<unsigned long long>(password.size())) == 0;
}

// A hash nobody's password matches, for checks that must cost as much as
// a real one.
const QByteArray& decoyHash()
{
    static const QByteArray hash = hashPassword(QStringLiteral("decoy")).toLatin1();
    return hash;
}
}  // namespace

quint64 hashingWorkDone() { return hashRuns.load(); }

bool isPasswordHash(const QString& stored)
{
    return stored.startsWith(QLatin1String("$argon2id$")) || stored.startsWith(QLatin1String("$argon2i$"));
}

QString hashPassword(const QString& password)
{
    initSodium();
    const QByteArray bytes = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    ++hashRuns;
    if (crypto_pwhash_str(out, bytes.constData(), static_cast<unsigned long long>(bytes.size()), kOpsLimit,
                          kMemLimit) != 0)
        return {};
    return QString::fromLatin1(out);
}

Check verifyPassword(const QString& stored, const QString& password)
{
    initSodium();
    if (isPasswordHash(stored))
        return verifyHash(stored.toLatin1(), password.toUtf8()) ? Check::Match : Check::Mismatch;
    // A clear password from an older database costs a hash check too, so the
    // time taken does not tell such accounts from the others.
    verifyHash(decoyHash(), password.toUtf8());
    if (stored.isEmpty() || password.isEmpty())
        return Check::Mismatch;
    const QByteArray a = stored.toUtf8();
    const QByteArray b = password.toUtf8();
    if (a.size() == b.size() && sodium_memcmp(a.constData(), b.constData(), static_cast<size_t>(a.size())) == 0)
        return Check::LegacyMatch;
    return Check::Mismatch;
}

}  // namespace db::passwords
