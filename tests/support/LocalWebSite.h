#pragma once
#include <QObject>
#include <QString>
#include <QTcpServer>

namespace testweb {

// A web server of one page on the loopback interface: GET / answers a page
// whose body holds marker(), anything else 404.
class LocalWebSite : public QObject {
public:
    LocalWebSite();
    QString address() const;
    int pageRequests() const { return pageRequests_; }
    static QString marker();

private:
    void answer(class QTcpSocket* socket);

    QTcpServer server_;
    int pageRequests_ = 0;
};

}  // namespace testweb
