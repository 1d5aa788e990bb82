#pragma once
// Helpers shared by the account, settings and clean-up tests.
#include "app/Session.h"
#include "db/Database.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QDateTime>
#include <QTimer>
#include "support/Typing.h"

#include <QtTest>
#include <functional>

namespace admintest {

// The named control below root; the test program stops when it is missing.
template <typename T>
T* child(QObject* root, const char* name)
{
    return testui::findNamed<T>(root, QString::fromUtf8(name));
}

// Fresh tables with the super user "admin" (password "adminpw") logged in.
inline void startAsAdmin(const app::ClientConfiguration& config)
{
    testdb::resetTables(config);
    testdb::addAccount(app::loginConnection(), QStringLiteral("admin"), QStringLiteral("adminpw"), QStringLiteral("3"),
                       true);
    testdb::setLoggedIn(QStringLiteral("admin"), QStringLiteral("3"));
}

// Runs body on the next modal dialog of type T that opens while the watcher
// lives (the test then triggers what opens it).
template <typename T>
class ModalWatcher {
public:
    explicit ModalWatcher(std::function<void(T*)> body) : body_(std::move(body))
    {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
            if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
                timer_.stop();
                opened_ = true;
                body_(dialog);
            }
        });
        timer_.start();
    }
    bool opened() const { return opened_; }

private:
    std::function<void(T*)> body_;
    QTimer timer_;
    bool opened_ = false;
};

struct UnitAccount {
    QString userName;
    QString name;
    QString unit;
    QString audit = QStringLiteral("N");
    QDateTime appliedAt = QDateTime(QDate(2026, 1, 5), QTime(9, 0));
    QVariant lastLoginAt = QStringLiteral("0100-01-01 00:00:00");  // never logged in
    QString role = QStringLiteral("1");
};

// An account row with every listed column filled; the password is a clear
// text nobody checks (hashing is slow and not what these tests look at).
inline void insertAccount(db::Connection* conn, const UnitAccount& a)
{
    const db::SqlStatus st = conn->exec(
        QStringLiteral("insert into zvk_yhb (yhm, mm, yhlx, xm, gzdw, dwdz, dwdh, lxdh, dzyj, qq, bz, sfsh, sqrq, "
                       "dlrq) values (?, 'x', ?, ?, ?, ?, '0571-1', '13900000000', 'a@b.cn', '10001', '备注', ?, ?, ?)"),
        {a.userName, a.role, a.name, a.unit, a.unit + QStringLiteral("路1号"), a.audit, a.appliedAt, a.lastLoginAt});
    QVERIFY2(st.ok, qPrintable(st.error.message));
}

inline qint64 countRows(db::Connection* conn, const QString& table, const QString& condition = {})
{
    return conn->query(QStringLiteral("select count(*) from ") + table + condition).readInt("count(*)");
}

inline QString accountColumn(db::Connection* conn, const QString& userName, const QString& column)
{
    return conn->query(QStringLiteral("select ") + column + QStringLiteral(" from zvk_yhb where yhm=?"), {userName})
        .readText(column);
}

}  // namespace admintest
