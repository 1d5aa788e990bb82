#include "members/PictureTransfer.h"

#include <QList>
#include <QUrl>
#include <curl/curl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <algorithm>
#include <cstring>

namespace members {

void TransferInterruption::interrupt()
{
    const std::lock_guard lock(lock_);
    interrupted_.store(true);
    // A wait on the socket ends at once, whatever the network does.
    for (int socket : sockets_)
        ::shutdown(socket, SHUT_RDWR);
}

bool TransferInterruption::adopt(int socket)
{
    const std::lock_guard lock(lock_);
    if (interrupted_.load())
        return false;
    sockets_.push_back(socket);
    return true;
}

void TransferInterruption::release(int socket)
{
    const std::lock_guard lock(lock_);
    sockets_.erase(std::remove(sockets_.begin(), sockets_.end(), socket), sockets_.end());
}

namespace {
// How long a session may wait on the server: to connect, for each reply,
// and in all (connecting included).
struct Bounds {
    long connect;
    long reply;
    long whole;
};
// A picture of up to 5 MB, outside any transaction.
constexpr Bounds kTransferBounds{10, 10, 120};
constexpr Bounds kCommandBounds{4, 4, kCommandSessionSeconds};

void initialiseCurl()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Header lines FTP answers with when only asked about a file: not wanted.
size_t discard(char*, size_t size, size_t count, void*) { return size * count; }

curl_socket_t openSocket(void* data, curlsocktype, curl_sockaddr* address);
int closeSocket(void* data, curl_socket_t socket);
int keepGoing(void* data, curl_off_t, curl_off_t, curl_off_t, curl_off_t);

struct Easy {
    CURL* handle;
    char error[CURL_ERROR_SIZE] = {};
    TransferInterruption own;
    TransferInterruption* interruption;
    std::vector<curl_socket_t> sockets;  // open now
    curl_socket_t control = CURL_SOCKET_BAD;  // the session's first connection

    Easy(const Bounds& bounds, TransferInterruption* given)
        : handle((initialiseCurl(), curl_easy_init())), interruption(given ? given : &own)
    {
        if (!handle)
            return;
        curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error);
        curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, bounds.connect);
        // Without it a reply, the QUIT's too, is waited for two minutes.
        curl_easy_setopt(handle, CURLOPT_SERVER_RESPONSE_TIMEOUT, bounds.reply);
        curl_easy_setopt(handle, CURLOPT_TIMEOUT, bounds.whole);
        // A name lookup that timed out is not waited for at the clean-up.
        curl_easy_setopt(handle, CURLOPT_QUICK_EXIT, 1L);
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, discard);
        curl_easy_setopt(handle, CURLOPT_OPENSOCKETFUNCTION, openSocket);
        curl_easy_setopt(handle, CURLOPT_OPENSOCKETDATA, this);
        curl_easy_setopt(handle, CURLOPT_CLOSESOCKETFUNCTION, closeSocket);
        curl_easy_setopt(handle, CURLOPT_CLOSESOCKETDATA, this);
        // Also asked about once a second while a reply is awaited.
        curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, keepGoing);
        curl_easy_setopt(handle, CURLOPT_XFERINFODATA, this);
    }
    ~Easy()
    {
        if (!handle)
            return;
        // The clean-up would send QUIT and wait for its answer, a wait that
        // no bound of the session covers: the server ends the session when
        // its connection closes.
        for (curl_socket_t socket : sockets)
            ::shutdown(socket, SHUT_RDWR);
        curl_easy_cleanup(handle);
    }
    Easy(const Easy&) = delete;
    Easy& operator=(const Easy&) = delete;

    QString reason(CURLcode code) const
    {
        return QString::fromUtf8(error[0] ? error : curl_easy_strerror(code));
    }
};

curl_socket_t openSocket(void* data, curlsocktype, curl_sockaddr* address)
{
    auto* e = static_cast<Easy*>(data);
    const curl_socket_t socket = ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
    if (socket == CURL_SOCKET_BAD)
        return CURL_SOCKET_BAD;
    if (!e->interruption->adopt(socket)) {
        ::close(socket);
        return CURL_SOCKET_BAD;
    }
    e->sockets.push_back(socket);
    if (e->control == CURL_SOCKET_BAD)
        e->control = socket;
    return socket;
}

int closeSocket(void* data, curl_socket_t socket)
{
    auto* e = static_cast<Easy*>(data);
    e->interruption->release(socket);
    e->sockets.erase(std::remove(e->sockets.begin(), e->sockets.end(), socket), e->sockets.end());
    if (socket == e->control) {
        // The control connection is reset rather than closed: a command
        // given up on that still waits to be sent is dropped, not carried
        // out late, once the add has gone on without it. (Nothing else is
        // left to send on it: every command before was answered.)
        const linger reset{1, 0};
        setsockopt(socket, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        e->control = CURL_SOCKET_BAD;
    }
    return ::close(socket);
}

int keepGoing(void* data, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<Easy*>(data)->interruption->isInterrupted() ? 1 : 0;
}

QByteArray folderUrl(const FtpTarget& t)
{
    QUrl url;
    url.setScheme(QStringLiteral("ftp"));
    url.setHost(t.host);
    url.setPort(static_cast<int>(t.port));
    url.setPath(QStringLiteral("/wwwroot/image/"));
    return url.toEncoded();
}

QByteArray fileUrl(const FtpTarget& t, const QString& fileName)
{
    return folderUrl(t) + QUrl::toPercentEncoding(fileName);
}

void login(Easy& e, const QByteArray& user, const QByteArray& password)
{
    curl_easy_setopt(e.handle, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(e.handle, CURLOPT_PASSWORD, password.constData());
}

struct Upload {
    const QByteArray* bytes;
    const std::function<bool(qint64)>* keepGoing;
    qint64 at = 0;
    bool began = false;
};

size_t readUpload(char* buffer, size_t size, size_t count, void* data)
{
    auto* u = static_cast<Upload*>(data);
    u->began = true;
    if (*u->keepGoing && u->at < u->bytes->size() && !(*u->keepGoing)(u->at))
        return CURL_READFUNC_ABORT;
    const qint64 n = std::min<qint64>(static_cast<qint64>(size * count), u->bytes->size() - u->at);
    memcpy(buffer, u->bytes->constData() + u->at, static_cast<size_t>(n));
    u->at += n;
    return static_cast<size_t>(n);
}

struct Download {
    QByteArray bytes;
    qint64 limit = 0;
    bool tooLarge = false;
};

size_t writeDownload(char* data, size_t size, size_t count, void* target)
{
    auto* d = static_cast<Download*>(target);
    const size_t n = size * count;
    if (d->bytes.size() + static_cast<qint64>(n) > d->limit) {
        d->tooLarge = true;
        return 0;  // ends the transfer
    }
    d->bytes.append(data, static_cast<qsizetype>(n));
    return n;
}
}  // namespace

bool looksLikeJpeg(const QByteArray& bytes) { return bytes.startsWith(QByteArray("\xFF\xD8\xFF", 3)); }

TransferResult uploadPicture(const FtpTarget& target, const QString& fileName, const QByteArray& bytes,
                             const std::function<bool(qint64 sent)>& keepGoing, TransferInterruption* interruption)
{
    const QByteArray user = target.account.toUtf8(), password = target.password.toUtf8();
    const QByteArray url = fileUrl(target, fileName);
    Easy e(kTransferBounds, interruption);
    if (!e.handle)
        return {false, QStringLiteral("FTP")};
    Upload upload{&bytes, &keepGoing};
    curl_easy_setopt(e.handle, CURLOPT_URL, url.constData());
    login(e, user, password);
    curl_easy_setopt(e.handle, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(e.handle, CURLOPT_READFUNCTION, readUpload);
    curl_easy_setopt(e.handle, CURLOPT_READDATA, &upload);
    curl_easy_setopt(e.handle, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(bytes.size()));
    const CURLcode code = curl_easy_perform(e.handle);
    if (code != CURLE_OK)
        return {false, e.reason(code), upload.began};
    return {true, {}};
}

namespace {
// Sends FTP commands in the picture folder, one after the other; the first
// that the server refuses ends them, unless it starts with "*".
TransferResult runCommands(const FtpTarget& target, const QList<QByteArray>& commands,
                           TransferInterruption* interruption)
{
    Easy e(kCommandBounds, interruption);
    if (!e.handle)
        return {false, QStringLiteral("FTP")};
    const QByteArray user = target.account.toUtf8(), password = target.password.toUtf8();
    const QByteArray folder = folderUrl(target);
    curl_slist* list = nullptr;
    for (const QByteArray& command : commands)
        list = curl_slist_append(list, command.constData());
    curl_easy_setopt(e.handle, CURLOPT_URL, folder.constData());
    login(e, user, password);
    curl_easy_setopt(e.handle, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(e.handle, CURLOPT_POSTQUOTE, list);
    const CURLcode code = curl_easy_perform(e.handle);
    curl_slist_free_all(list);
    if (code != CURLE_OK)
        return {false, e.reason(code)};
    return {true, {}};
}
}  // namespace

TransferResult deletePicture(const FtpTarget& target, const QString& fileName, TransferInterruption* interruption)
{
    return runCommands(target, {"DELE " + fileName.toUtf8()}, interruption);
}

TransferResult renamePicture(const FtpTarget& target, const QString& fromName, const QString& toName,
                             TransferInterruption* interruption)
{
    // A failed delete (no such file) does not stop the rename.
    return runCommands(target, {"*DELE " + toName.toUtf8(), "RNFR " + fromName.toUtf8(), "RNTO " + toName.toUtf8()},
                       interruption);
}

std::optional<QByteArray> fetchPicture(const QString& address, qint64 maxBytes)
{
    const QUrl url(address);
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        return std::nullopt;
    Easy e(kTransferBounds, nullptr);
    if (!e.handle)
        return std::nullopt;
    const QByteArray encoded = url.toEncoded();
    Download download;
    download.limit = maxBytes;
    curl_easy_setopt(e.handle, CURLOPT_URL, encoded.constData());
    curl_easy_setopt(e.handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e.handle, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(e.handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBytes));
    curl_easy_setopt(e.handle, CURLOPT_WRITEFUNCTION, writeDownload);
    curl_easy_setopt(e.handle, CURLOPT_WRITEDATA, &download);
    if (curl_easy_perform(e.handle) != CURLE_OK || download.tooLarge)
        return std::nullopt;
    return download.bytes;
}

}  // namespace members
