#include "support/LocalWebSite.h"

#include <QTcpSocket>

namespace testweb {

LocalWebSite::LocalWebSite()
{
    server_.listen(QHostAddress::LocalHost);
    connect(&server_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = server_.nextPendingConnection())
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
    });
}

QString LocalWebSite::address() const { return QStringLiteral("http://127.0.0.1:%1/").arg(server_.serverPort()); }

QString LocalWebSite::marker() { return QStringLiteral("协会测试网站首页"); }

void LocalWebSite::answer(QTcpSocket* socket)
{
    const QByteArray request = socket->readAll();
    const bool page = request.startsWith("GET / ");
    if (page)
        ++pageRequests_;
    const QByteArray body = page ? (QStringLiteral("<html><head><meta charset=\"utf-8\"><title>协会</title></head>"
                                                   "<body><h1>%1</h1></body></html>")
                                        .arg(marker())
                                        .toUtf8())
                                 : QByteArray("not here");
    socket->write(QByteArray(page ? "HTTP/1.0 200 OK\r\n" : "HTTP/1.0 404 Not Found\r\n") +
                  "Content-Type: text/html; charset=utf-8\r\nContent-Length: " + QByteArray::number(body.size()) +
                  "\r\nConnection: close\r\n\r\n" + body);
    socket->disconnectFromHost();
}

}  // namespace testweb
