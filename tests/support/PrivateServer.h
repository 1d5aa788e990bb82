#pragma once
#include <QString>
#include <QTemporaryDir>
#include <sys/types.h>

#include "app/ClientConfiguration.h"
#include "db/Database.h"

namespace testdb {

// A MariaDB server of one test program's own, in a temporary folder on a
// free port, set up as the shared test server is (GBK; TLS on 127.0.0.2
// with the shared server's certificate; a table without a primary key
// refused, unless serverOptions say otherwise): for tests that stop or restart a
// server, which the programs running beside them on the shared server must
// not notice.
class PrivateServer {
public:
    // Starts it, with serverOptions added to the server's command line
    // (e.g. --skip-ssl); isRunning() tells whether that worked.
    explicit PrivateServer(const QStringList& serverOptions = {});
    // One that answers on address alone, at port, and is not started yet:
    // two of them on one port of two addresses are, to a client, two nodes
    // of a cluster with one host name and port. start() starts it.
    PrivateServer(const QString& address, unsigned port);
    ~PrivateServer();
    PrivateServer(const PrivateServer&) = delete;
    PrivateServer& operator=(const PrivateServer&) = delete;

    // A port free on 127.0.0.1 and 127.0.0.2; 0 when none was found.
    static unsigned freePort();

    bool isRunning() const;
    bool start();
    // Starts it as before, but without TLS: a server whose TLS was lost.
    bool startWithoutTls();
    // Shuts the server down (its clients' connections end) and waits for it.
    bool stop();
    bool restart() { return stop() && start(); }
    pid_t pid() const;
    unsigned port() const { return port_; }
    QString socket() const { return dataDir() + QStringLiteral("/run/mysqld.sock"); }

    // A new database with every table and the seed rows; settings with which
    // an application account reaches it over 127.0.0.1.
    app::ClientConfiguration freshDatabase(const QString& name);
    // The same with the application account's password given (the same on
    // every node of a cluster).
    app::ClientConfiguration freshDatabase(const QString& name, const QString& appPassword);
    // The same settings for 127.0.0.2, over TLS checked against the test CA.
    static app::ClientConfiguration overTls(app::ClientConfiguration config);
    // The server owner's connection through the socket.
    db::ConnectionPtr rootConnection(const QString& database = {}) const;

private:
    QString dataDir() const { return dir_.filePath(QStringLiteral("db")); }

    QTemporaryDir dir_;
    QStringList serverOptions_;
    QString addresses_ = QStringLiteral("127.0.0.1,127.0.0.2");
    unsigned port_ = 0;
    QString appPassword_;
};

}  // namespace testdb
