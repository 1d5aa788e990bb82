// Time of hashing and checking one account password (login, account save).
#include "support/Timing.h"

#include "db/PasswordHash.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QString hash;
    bench::report(QStringLiteral("hash one password"),
                  bench::timeRuns(9, [&] { hash = db::passwords::hashPassword(QStringLiteral("秘密pw")); }), 500);
    bench::report(QStringLiteral("verify one password"),
                  bench::timeRuns(9, [&] { db::passwords::verifyPassword(hash, QStringLiteral("秘密pw")); }), 500);
    return 0;
}
