#include "support/ServerWithoutTls.h"

#include <QByteArray>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testdb {

ServerWithoutTls::ServerWithoutTls()
{
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = inet_addr("127.0.0.2");
    // Port 0 lets the system pick a free port, which getsockname reads back below.
    a.sin_port = 0;
    if (bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd_, 1) != 0)
        return;
    socklen_t len = sizeof a;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    // The thread starts last, after port_ has been set.
    thread_ = std::thread([this] { serveOne(); });
}

ServerWithoutTls::~ServerWithoutTls()
{
    // Shutting the socket down ends a pending accept, so the join below cannot wait forever on a
    // client that never came.
    shutdown(fd_, SHUT_RDWR);
    close(fd_);
    if (thread_.joinable())
        thread_.join();
}

void ServerWithoutTls::serveOne()
{
    const int client = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0)
        return;
    QByteArray body;
    body += char(10);                                 // protocol version
    body += QByteArray("5.5.5-10.11.0-MariaDB") + '\0';
    body += QByteArray::fromHex("01000000");          // connection id
    body += QByteArray("abcdefgh") + '\0';            // scramble, first part
    body += QByteArray::fromHex("ffa7");              // capabilities without CLIENT_SSL (0x0800)
    body += char(28);                                 // gbk
    body += QByteArray::fromHex("0200");              // status
    body += QByteArray::fromHex("ff81");              // upper capabilities
    body += char(21);                                 // scramble length
    body += QByteArray(10, '\0');
    body += QByteArray("ijklmnopqrst") + '\0';        // scramble, second part
    body += QByteArray("mysql_native_password") + '\0';
    QByteArray packet;
    // The packet header is a three-byte little-endian body length followed by the sequence number.
    // A 300-byte body, for example, gives 2C 01 00.
    packet += char(body.size() & 0xff);
    packet += char((body.size() >> 8) & 0xff);
    packet += char(0);
    packet += char(0);  // sequence number
    packet += body;
    if (write(client, packet.constData(), static_cast<size_t>(packet.size())) == packet.size()) {
        char buffer[512];
        // Keeps the connection open, discarding whatever arrives, until the client closes it or
        // reading fails.
        while (read(client, buffer, sizeof buffer) > 0) {
        }
    }
    close(client);
}

}  // namespace testdb
