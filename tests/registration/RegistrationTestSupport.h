#pragma once
// A small competition for the registration tests: a category with items of
// known sets and flags, host units with venues, unit accounts, and helpers
// to read rows back and to answer the modal dialogs the page opens.
#include "app/Session.h"
#include "db/Codes.h"
#include "db/Database.h"
#include "support/StatementBreakingProxy.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <optional>

namespace regtest {

inline db::Connection* conn() { return app::loginConnection(); }

inline void exec(const QString& sql, const QVariantList& values = {})
{
    db::SqlStatus st = conn()->exec(sql, values);
    if (!st.ok)
        qFatal("%s in %s", qPrintable(st.error.message), qPrintable(sql));
}

inline QString scalar(const QString& sql, const QVariantList& values = {})
{
    return conn()->query(sql, values).readText(0);
}

inline qint64 intOf(const QString& sql, const QVariantList& values = {}) { return scalar(sql, values).toLongLong(); }

// Every row of a query as "a|b|c".
inline QStringList rows(const QString& sql, const QVariantList& values = {})
{
    QStringList out;
    db::ResultSet r = conn()->query(sql, values);
    for (r.seekRow(0); !r.atEnd(); r.nextRow()) {
        QStringList fields;
        for (int i = 0; i < r.columnCount(); ++i)
            fields << r.readText(i);
        out << fields.join(QLatin1Char('|'));
    }
    return out;
}

struct Item {
    QString code;
    QString name;
    int groupSet = 31;
    QString remark = QStringLiteral("N");     // xmpl
    QString remarkRequired = QStringLiteral("N");  // plqz
    QString remarkHint;
    QString teammates = QStringLiteral("N");  // tzbz
    QString teammatesRequired = QStringLiteral("N");
    QString teammatesHint;
    QString counted = QStringLiteral("Y");    // ljxzxm
};

inline void addCategory(const QString& code, const QString& name, const QString& membership = QStringLiteral("Y"),
                        int maxItems = 2, const QString& opens = QStringLiteral("2000-01-01 00:00:00"),
                        const QString& closes = QStringLiteral("2099-12-31 00:00:00"))
{
    exec(QStringLiteral("insert into zvk_mxlb (lbdm, lbmc, sfqy, qsrq, jsrq, zdxzxm, hyz, scrq) "
                        "values (?, ?, 'Y', ?, ?, ?, ?, now())"),
         {code, name, opens, closes, maxItems, membership});
}

inline void addItem(const QString& category, const Item& i)
{
    exec(QStringLiteral("insert into zvk_mxxm (lbdm, mxxm, xmmc, xmdyzb, xmpl, plqz, plqzts, tzbz, tzqz, tzqzts, "
                        "ljxzxm, cjs) values (?,?,?,?,?,?,?,?,?,?,?,2)"),
         {category, i.code, i.name, i.groupSet, i.remark, i.remarkRequired, i.remarkHint, i.teammates,
          i.teammatesRequired, i.teammatesHint, i.counted});
}

inline void addHostUnit(const QString& name, const QVariant& link)
{
    exec(QStringLiteral("insert into zvk_dddw (dwmc, user2) values (?, ?)"), {name, link});
}

inline void addVenue(const QString& category, const QString& hostUnit, const QVariant& forced, const QVariant& optedIn,
                     const QString& announcement = {})
{
    exec(QStringLiteral("insert into zvk_mxjsdw (mxlb, dddw, qzcs, sfcy, jsgg) values (?, ?, ?, ?, ?)"),
         {category, hostUnit, forced, optedIn, announcement});
}

inline void addUnit(const QString& account, const QString& unit)
{
    exec(QStringLiteral("insert into zvk_yhb (yhm, mm, yhlx, xm, gzdw, dwdz, dwdh, sfsh) "
                        "values (?, 'x', '1', ?, ?, ?, ?, 'Y')"),
         {account, account, unit, unit + QStringLiteral("路1号"), QStringLiteral("0571-88")});
}

inline void addForm(const QString& account, const QString& category, int group, const QString& unit,
                    const QString& hostUnit = QStringLiteral("一中"))
{
    exec(QStringLiteral("insert into zvk_bmxxb (yhm, mxlb, xx, xxdz, yb, lxdh, zb, yjcsrs, csrs, ldxm, lddh, jlxm, jldh, "
                        "ldbzsrs, ldbzsts, ldgzsrs, ldgzsts, xsbzsrs, xsbzsts, xsgzsrs, xsgzsts, dddw) "
                        "values (?, ?, ?, '路1号', '310000', '0571-1', ?, 30, 0, '王领队', '139', '李教练', '138', "
                        "2, 3, 1, 3, 10, 3, 8, 3, ?)"),
         {account, category, unit, group, hostUnit});
}

inline void addEntry(const QString& account, const QString& category, const QString& number, const QString& name,
                     const QString& item, int sequence, int group = 1, const QString& memberNumber = {},
                     const QString& sex = QStringLiteral("男"))
{
    exec(QStringLiteral("insert into zvk_xsbm (yhm, lbdm, sfzh, xsxm, xb, hyh, zb, mxxm, xmpl, tzbz, fdy, user3) "
                        "values (?, ?, ?, ?, ?, ?, ?, ?, '', '', '张老师', ?)"),
         {account, category, number, name, sex, memberNumber, group, item, sequence});
}

inline void addScore(const QString& account, const QString& category, const QString& number, const QString& item)
{
    exec(QStringLiteral("insert into zvk_cjb (yhm, sfzh, lbdm, mxxm, cj1) values (?, ?, ?, ?, 9.5)"),
         {account, number, category, item});
}

inline void recount(const QString& account, const QString& category)
{
    exec(QStringLiteral("update zvk_bmxxb set csrs=(select count(distinct sfzh) from zvk_xsbm where yhm=? and lbdm=?), "
                        "user6=(select count(*) from zvk_xsbm where yhm=? and lbdm=?) where yhm=? and mxlb=?"),
         {account, category, account, category, account, category});
}

// The stored totals of the unit's form beside the counts of its entries, as
// "csrs|user6 against athletes|entries": equal halves when they agree.
inline QString totalsAgainstEntries(const QString& account, const QString& category)
{
    const QVariantList key{account, category};
    return scalar(QStringLiteral("select concat(csrs, '|', user6) from zvk_bmxxb where yhm=? and mxlb=?"), key) +
           QStringLiteral(" against ") +
           scalar(QStringLiteral("select concat(count(distinct sfzh), '|', count(*)) from zvk_xsbm "
                                 "where yhm=? and lbdm=?"),
                  key);
}

// A trigger laid in the test database for as long as this lives, so that the
// server refuses or holds the statements it fires on. body: what follows
// "create trigger <name> "; empty lays nothing.
class TriggerWhileAlive {
public:
    TriggerWhileAlive(const QString& database, const QString& body) : root_(testdb::rootConnection(database))
    {
        root_->exec(QStringLiteral("drop trigger if exists t_fault"));
        laid_ = body.isEmpty() || root_->exec(QStringLiteral("create trigger t_fault ") + body).ok;
    }
    ~TriggerWhileAlive() { root_->exec(QStringLiteral("drop trigger if exists t_fault")); }
    TriggerWhileAlive(const TriggerWhileAlive&) = delete;
    TriggerWhileAlive& operator=(const TriggerWhileAlive&) = delete;
    bool laid() const { return laid_; }

private:
    db::ConnectionPtr root_;
    bool laid_ = false;
};

// The server refuses every change of a form row: the recount of its totals.
inline const QString kFormUpdatesRefused =
    QStringLiteral("before update on zvk_bmxxb for each row signal sqlstate '45000'");

// What the next change of a unit's entries meets: the server refuses the
// recount of the form's totals, or (commitLost) the reply to its COMMIT is
// lost once the server had it. Made before the page opens: the login
// connection goes through a proxy while it lives.
class TotalsFault {
public:
    TotalsFault(const app::ClientConfiguration& config, bool commitLost)
        : trigger_(config.databaseName, commitLost ? QString() : kFormUpdatesRefused)
    {
        if (commitLost)
            login_.emplace(config);
    }
    // Just before the change: the next COMMIT loses its reply.
    void arm()
    {
        if (login_)
            login_->proxy().cutNext(QStringLiteral("COMMIT"), testdb::StatementBreakingProxy::Cut::AfterTheServerAnswered);
    }
    bool struck() { return trigger_.laid() && (!login_ || login_->proxy().hasCut()); }

private:
    TriggerWhileAlive trigger_;
    std::optional<testdb::LoginThroughProxy> login_;
};

// The server's "now" for the login connection's session.
inline void setServerNow(const QDateTime& now)
{
    exec(QStringLiteral("set timestamp = unix_timestamp(?)"), {now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))});
}
inline void resetServerNow() { exec(QStringLiteral("set timestamp = default")); }

// The registration period of the settings row as loaded at login.
inline void setSettingsPeriod(const QDateTime& opens, const QDateTime& closes, int maxEntrants = 30)
{
    app::SystemSettings& s = app::systemSettings();
    s.registrationOpensAt = opens;
    s.registrationClosesAt = closes;
    s.maxEntrantsPerCategory = maxEntrants;
}

// Runs body on the next modal dialog of type T while the watcher lives, then
// rejects it if body left it open.
template <typename T>
class ModalWatcher {
public:
    explicit ModalWatcher(std::function<void(T*)> body) : body_(std::move(body))
    {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
            auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            timer_.stop();
            opened_ = true;
            body_(dialog);
            if (dialog->isVisible())
                dialog->reject();
        });
        timer_.start();
    }
    bool opened() const { return opened_; }

private:
    std::function<void(T*)> body_;
    QTimer timer_;
    bool opened_ = false;
};

}  // namespace regtest
