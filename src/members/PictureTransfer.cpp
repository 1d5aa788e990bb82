#include "members/PictureTransfer.h"

#include <QList>
#include <QUrl>
#include <curl/curl.h>
#include <algorithm>
#include <cstring>
#include <mutex>

namespace members {

namespace {
constexpr long kConnectSeconds = 10;
constexpr long kTransferSeconds = 120;

void initialiseCurl()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Header lines FTP answers with when only asked about a file: not wanted.
size_t discard(char*, size_t size, size_t count, void*) { return size * count; }

struct Easy {
    CURL* handle;
    char error[CURL_ERROR_SIZE] = {};
    Easy() : handle((initialiseCurl(), curl_easy_init()))
    {
        if (!handle)
            return;
        curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error);
        curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, kConnectSeconds);
        curl_easy_setopt(handle, CURLOPT_TIMEOUT, kTransferSeconds);
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, discard);
    }
    ~Easy()
    {
        if (handle)
            curl_easy_cleanup(handle);
    }
    Easy(const Easy&) = delete;
    Easy& operator=(const Easy&) = delete;

    QString reason(CURLcode code) const
    {
        return QString::fromUtf8(error[0] ? error : curl_easy_strerror(code));
    }
};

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
                             const std::function<bool(qint64 sent)>& keepGoing)
{
    const QByteArray user = target.account.toUtf8(), password = target.password.toUtf8();
    const QByteArray url = fileUrl(target, fileName);
    Easy e;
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
// that the server refuses ends them.
TransferResult runCommands(const FtpTarget& target, const QList<QByteArray>& commands)
{
    Easy e;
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

TransferResult deletePicture(const FtpTarget& target, const QString& fileName)
{
    return runCommands(target, {"DELE " + fileName.toUtf8()});
}

TransferResult renamePicture(const FtpTarget& target, const QString& fromName, const QString& toName)
{
    return runCommands(target, {"RNFR " + fromName.toUtf8(), "RNTO " + toName.toUtf8()});
}

std::optional<QByteArray> fetchPicture(const QString& address, qint64 maxBytes)
{
    const QUrl url(address);
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        return std::nullopt;
    Easy e;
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
