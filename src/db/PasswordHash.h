#pragma once
#include <QString>

// Account passwords are kept as salted Argon2id hashes.
namespace db::passwords {

// A new hash of the password; empty only when hashing failed (out of memory).
QString hashPassword(const QString& password);

enum class Check {
    Mismatch,
    Match,        // stored is a hash of password
    LegacyMatch,  // stored is the password itself, from an older database: rehash it
};
Check verifyPassword(const QString& stored, const QString& password);

bool isPasswordHash(const QString& stored);

// How many hash computations and checks this process has run: every check
// of a password costs one, whatever the account holds.
quint64 hashingWorkDone();

}  // namespace db::passwords
