// The equipment shop: a product stored with its picture on the test FTP
// server that ./test starts, every refusal leaving no row and no file, two
// clients adding one code, links to either server lost or silent at any
// step with no product ever stored without its picture, and the sample
// picture read over HTTP.
#include "app/ClientConfiguration.h"
#include "app/WorkerJob.h"
#include "members/PictureTransfer.h"
#include "members/ShopPage.h"
#include "members/ShopProducts.h"
#include "support/FtpControlProxy.h"
#include "support/StatementBreakingProxy.h"
#include "support/Typing.h"
#include "ui/CellGrid.h"
#include "ui/Dialogs.h"

#include "MembersTestSupport.h"

#include <QBuffer>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QTcpServer>
#include <QTcpSocket>

#include <chrono>
#include <thread>

using namespace members;
using namespace memtest;

namespace {
QByteArray jpeg(int size = 8)
{
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

// A product with only its code and the day it was recorded.
ShopProduct productCoded(const QString& code)
{
    ShopProduct p;
    p.code = code;
    p.recordedAt = QDateTime(QDate(2026, 3, 1), QTime(8, 0));
    return p;
}

// Answers every request on a loopback port with one fixed reply.
class HttpResponder : public QTcpServer {
public:
    explicit HttpResponder(QByteArray reply) : reply_(std::move(reply))
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    if (!s->readAll().contains("\r\n\r\n"))
                        return;
                    s->write(reply_);
                    s->disconnectFromHost();
                });
            }
        });
        listen(QHostAddress::LocalHost);
    }
    QString address() const { return QStringLiteral("http://127.0.0.1:%1/sample.jpg").arg(serverPort()); }

private:
    QByteArray reply_;
};
}  // namespace

class ShopTest : public QObject {
    Q_OBJECT

    app::ClientConfiguration config_;
    QString ftpRoot_;
    QTemporaryDir files_;

    template <typename T>
    static T* child(QWidget* root, const char* name)
    {
        return testui::findNamed<T>(root, QString::fromUtf8(name));
    }
    QString remote(const QString& name) const { return ftpRoot_ + QStringLiteral("/wwwroot/image/") + name; }
    QStringList imageFiles() const { return QDir(ftpRoot_ + QStringLiteral("/wwwroot/image")).entryList(QDir::Files); }
    QByteArray remoteBytes(const QString& name) const
    {
        QFile f(remote(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
    }
    void putRemote(const QString& name, const QByteArray& bytes)
    {
        QFile f(remote(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = files_.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
    FtpTarget ftp() const
    {
        const app::ClientConfiguration& c = app::clientConfiguration();
        return {c.pictureFtpHost, c.pictureFtpPort, c.pictureFtpAccount, c.pictureFtpPassword};
    }
    // Stored products whose picture is not on the server under its name.
    QStringList productsWithoutPicture() const
    {
        QStringList missing;
        for (const QString& code : rows(QStringLiteral("select nocp from zvk_mxcglb")))
            if (!QFileInfo(remote(pictureFileName(code))).isFile())
                missing << code;
        return missing;
    }
    // The shop holds one product, code, whose address names its picture on
    // webHost, and the picture server that picture alone, byte for byte.
    void holdsOnly(const QString& code, const QString& webHost, const QByteArray& picture) const
    {
        const QString file = pictureFileName(code);
        QCOMPARE(rows(QStringLiteral("select nocp, cptp from zvk_mxcglb")),
                 QStringList{code + QStringLiteral("|http://") + webHost + QStringLiteral("/image/") + file});
        QCOMPARE(imageFiles(), QStringList{file});
        QCOMPARE(remoteBytes(file), picture);
    }
    // Clicks 添加 and, until the add ends, looks every 50 ms whether a
    // product is stored without its picture; whileRunning, when given, is
    // called each time too. The messages shown, and in missing what was
    // seen stored without a picture.
    QStringList addWatching(ShopPage* page, QStringList* missing, const std::function<void()>& whileRunning = {})
    {
        ui::DialogScript script;
        child<QPushButton>(page, "按钮37")->click();
        QElapsedTimer clock;
        clock.start();
        while (!page->waitForJobs(50) && clock.elapsed() < 30000) {
            *missing << productsWithoutPicture();
            if (whileRunning)
                whileRunning();
        }
        *missing << productsWithoutPicture();
        missing->removeDuplicates();
        if (!page->waitForJobs(0))
            return {QStringLiteral("still running")};
        return script.messages();
    }
    // The picture server's FTP port through proxy from now on.
    static void ftpThrough(const testdb::FtpControlProxy& proxy)
    {
        app::clientConfiguration().pictureFtpPort = proxy.port();
    }
    void choosePicture(ShopPage* page, const QString& path)
    {
        ui::DialogScript script;
        script.answerOpenFile(path);
        QTest::mouseClick(child<QLabel>(page, "模型采购_图片框2"), Qt::LeftButton);
    }
    void fill(ShopPage* page, const QString& code)
    {
        child<QLineEdit>(page, "编辑框99")->setText(code);
        child<QLineEdit>(page, "编辑框100")->setText(QStringLiteral("http://shop.example/car"));
        child<QLineEdit>(page, "编辑框101")->setText(QStringLiteral("遥控车"));
        child<QLineEdit>(page, "编辑框102")->setText(QStringLiteral("某厂"));
        child<QLineEdit>(page, "编辑框103")->setText(QStringLiteral("说明文字"));
        child<QLineEdit>(page, "编辑框104")->setText(QStringLiteral("1:10"));
        child<QLineEdit>(page, "编辑框105")->setText(QStringLiteral("199.5"));
    }
    QStringList add(ShopPage* page)
    {
        ui::DialogScript script;
        child<QPushButton>(page, "按钮37")->click();
        const bool done = page->waitForJobs(30000);
        if (!done)
            return {QStringLiteral("still running")};
        return script.messages();
    }

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("TARVIX_TEST_FTP_PORT"))
            QSKIP("no test FTP server (run through ./test)");
        config_ = testdb::freshDatabase();
        config_.pictureFtpHost = QStringLiteral("127.0.0.1");
        config_.pictureFtpPort = qEnvironmentVariableIntValue("TARVIX_TEST_FTP_PORT");
        config_.pictureFtpAccount = qEnvironmentVariable("TARVIX_TEST_FTP_ACCOUNT");
        config_.pictureFtpPassword = qEnvironmentVariable("TARVIX_TEST_FTP_PASSWORD");
        config_.pictureWebHost = QStringLiteral("pic.example.org");
        ftpRoot_ = qEnvironmentVariable("TARVIX_TEST_FTP_ROOT");
        testdb::openLoginConnection(config_);
    }

    void init()
    {
        testdb::openLoginConnection(config_);
        app::clientConfiguration() = config_;
        testdb::resetTables(config_);
        QDir images(ftpRoot_ + QStringLiteral("/wwwroot/image"));
        for (const QString& f : images.entryList(QDir::Files))
            images.remove(f);
        for (const QString& d : images.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            QDir(images.filePath(d)).removeRecursively();
        testdb::setLoggedIn(QStringLiteral("admin"), db::UserRole::Super);
        exec(QStringLiteral("set timestamp = default"));
    }

    // Any code without a path separator or control character is taken; the
    // picture's name on the server is made of the code's bytes, and the
    // stored address names that file.
    void goodProduct_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("remoteName");
        QTest::newRow("letters, digits, - and _") << "CAR-01_a" << "CAR-01_5Fa.jpg";
        QTest::newRow("Chinese") << "车一" << "_B3_B5_D2_BB.jpg";
        QTest::newRow("dots and a blank") << ".. x" << "_2E_2E_20x.jpg";
        // The trail byte of 丂 (81 40) and of 乤 (81 61) is ASCII.
        QTest::newRow("ASCII trail bytes") << "丂乤" << "_81_40_81_61.jpg";
        QTest::newRow("percent and colon") << "50%:1" << "50_25_3A1.jpg";
    }
    void goodProduct()
    {
        QFETCH(QString, code);
        QFETCH(QString, remoteName);
        const QByteArray picture = jpeg();
        ShopPage page;
        page.load();
        choosePicture(&page, writeFile(QStringLiteral("car 1.jpg"), picture));
        QCOMPARE(page.pictureBytes(), picture);
        fill(&page, code);
        child<QCheckBox>(&page, "选择框18")->click();
        QCOMPARE(add(&page), QStringList{QStringLiteral("添加模型产品成功！")});
        QVERIFY(child<QPushButton>(&page, "按钮37")->isEnabled());
        QCOMPARE(QDir(ftpRoot_ + QStringLiteral("/wwwroot/image")).entryList(QDir::Files), QStringList{remoteName});
        QFile stored(remote(remoteName));
        QVERIFY(stored.open(QIODevice::ReadOnly));
        QCOMPARE(stored.readAll(), picture);
        QCOMPARE(rows(QStringLiteral("select nocp, cptp, cplj, cpmc, cpcs, cpgg, cpsm, cpdj, sxf from zvk_mxcglb")),
                 QStringList{code + "|http://pic.example.org/image/" + remoteName +
                             "|http://shop.example/car|遥控车|某厂|说明文字|1:10|199.50|Y"});
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("message");
        const QString badCode = QStringLiteral("产品代码不能含有“/”“\\”或控制字符，且不超过40字节！");
        QTest::newRow("code with a slash") << "../x" << "1" << badCode;
        QTest::newRow("code with a backslash") << "a\\b" << "1" << badCode;
        QTest::newRow("code with a tab") << "a\tb" << "1" << badCode;
        QTest::newRow("code of 41 bytes") << QString(41, QLatin1Char('a')) << "1" << badCode;
        QTest::newRow("code of 21 Chinese") << QString(21, QChar(0x8F66)) << "1" << badCode;
        QTest::newRow("bad price") << "P1" << "1.234" << "金额输入有误！";
        QTest::newRow("stored code") << "OLD" << "1" << "该产品编号已存在，不得添加！！！";
    }
    void refusals()
    {
        QFETCH(QString, code);
        QFETCH(QString, price);
        QFETCH(QString, message);
        exec(QStringLiteral("insert into zvk_mxcglb (nocp) values ('OLD')"));
        // No FTP server would answer: a refusal must come before any connection.
        app::clientConfiguration().pictureFtpPort = 1;
        ShopPage page;
        page.load();
        choosePicture(&page, writeFile(QStringLiteral("p.jpg"), jpeg()));
        fill(&page, code);
        child<QLineEdit>(&page, "编辑框105")->setText(price);
        QCOMPARE(add(&page), QStringList{message});
        QCOMPARE(intOf(QStringLiteral("select count(*) from zvk_mxcglb")), 1);
        QCOMPARE(QDir(ftpRoot_ + QStringLiteral("/wwwroot/image")).entryList(QDir::Files), QStringList());
    }

    void pictureChecks_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("not a JPEG") << QByteArray("GIF89a not a picture");
        QByteArray large = jpeg();
        large.append(QByteArray(int(kMaxPictureBytes), '\0'));
        QTest::newRow("over 5 MB") << large;
    }
    void pictureChecks()
    {
        QFETCH(QByteArray, bytes);
        ShopPage page;
        page.load();
        ui::DialogScript script;
        script.answerOpenFile(writeFile(QStringLiteral("bad.jpg"), bytes));
        QTest::mouseClick(child<QLabel>(&page, "模型采购_图片框2"), Qt::LeftButton);
        QCOMPARE(script.messages(), QStringList{QStringLiteral("图片须为不超过5MB的JPG文件！")});
        QVERIFY(page.pictureBytes().isEmpty());
        fill(&page, QStringLiteral("P1"));
        QCOMPARE(add(&page), QStringList());  // no picture: nothing happens
    }

    void failedUploads_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("picture of another stored product") << "shown";
        QTest::newRow("wrong password") << "password";
        QTest::newRow("server stopped") << "stopped";
    }
    void failedUploads()
    {
        QFETCH(QString, kind);
        if (kind == QLatin1String("shown")) {
            // Stored by an older client, which named pictures after their
            // files: the picture is that product's, and stays.
            exec(QStringLiteral("insert into zvk_mxcglb (nocp, cptp) values ('OLD', 'http://old.example/image/P2.jpg')"));
            QFile f(remote(QStringLiteral("P2.jpg")));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("old picture");
        } else if (kind == QLatin1String("password")) {
            app::clientConfiguration().pictureFtpPassword = QStringLiteral("wrong");
        } else {
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            app::clientConfiguration().pictureFtpPort = closed.serverPort();
        }
        ShopPage page;
        page.load();
        choosePicture(&page, writeFile(QStringLiteral("p.jpg"), jpeg()));
        fill(&page, QStringLiteral("P2"));
        const QStringList messages = add(&page);
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.first().startsWith(QStringLiteral("图片无法上传，添加失败！\n")), qPrintable(messages.first()));
        QVERIFY(messages.first().size() > QStringLiteral("图片无法上传，添加失败！\n").size());
        QCOMPARE(intOf(QStringLiteral("select count(*) from zvk_mxcglb where nocp='P2'")), 0);
        QFile f(remote(QStringLiteral("P2.jpg")));
        if (kind == QLatin1String("shown")) {
            QCOMPARE(messages.first(), QStringLiteral("图片无法上传，添加失败！\n服务器上已有同名图片：P2.jpg"));
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), QByteArray("old picture"));
            QCOMPARE(imageFiles(), QStringList{QStringLiteral("P2.jpg")});
        } else {
            QCOMPARE(imageFiles(), QStringList());
        }
    }

    // A picture left under a code's name by an add that failed (a partial
    // upload, or a failed commit whose picture could not be removed while
    // the picture server was down) belongs to no product: the next add of
    // the code replaces it, also on a server that refuses to rename a file
    // onto another.
    void leftPictureIsReplaced_data()
    {
        QTest::addColumn<bool>("refusesRenameOntoAFile");
        QTest::newRow("server that replaces the file") << false;
        QTest::newRow("server that refuses a rename onto a file") << true;
    }
    void leftPictureIsReplaced()
    {
        QFETCH(bool, refusesRenameOntoAFile);
        putRemote(QStringLiteral("CAR-9.jpg"), jpeg(64).left(100));
        testdb::FtpControlProxy proxy(config_.pictureFtpPort);
        if (refusesRenameOntoAFile) {
            proxy.refuseRenameOntoFilesIn(ftpRoot_ + QStringLiteral("/wwwroot/image"));
            ftpThrough(proxy);
        }
        const QByteArray picture = jpeg();
        ShopPage page;
        page.load();
        choosePicture(&page, writeFile(QStringLiteral("p.jpg"), picture));
        fill(&page, QStringLiteral("CAR-9"));
        QCOMPARE(add(&page), QStringList{QStringLiteral("添加模型产品成功！")});
        holdsOnly(QStringLiteral("CAR-9"), QStringLiteral("pic.example.org"), picture);
    }

    // An upload that breaks off part-way leaves no part of the picture on
    // the server, and the product can be added at once.
    void brokenOffUploadLeavesNoPicture()
    {
        QByteArray large = jpeg();
        large.append(QByteArray(1024 * 1024, 'x'));
        ShopProduct p = productCoded(QStringLiteral("CAR-9"));
        qint64 brokenAt = 0;
        const AddProductOutcome outcome =
            addProduct(conn(), p, QStringLiteral("pic"), ftp(), large, {.keepUploading = [&brokenAt](qint64 sent) {
                           if (sent < 256 * 1024)
                               return true;
                           brokenAt = sent;
                           return false;
                       }});
        QCOMPARE(int(outcome.stage), int(AddProductOutcome::Stage::UploadFailed));
        QVERIFY(brokenAt > 0 && brokenAt < large.size());
        QCOMPARE(intOf(QStringLiteral("select count(*) from zvk_mxcglb")), 0);
        QCOMPARE(QDir(ftpRoot_ + QStringLiteral("/wwwroot/image")).entryList(QDir::Files), QStringList());

        const QByteArray picture = jpeg();
        ShopPage page;
        page.load();
        choosePicture(&page, writeFile(QStringLiteral("p.jpg"), picture));
        fill(&page, QStringLiteral("CAR-9"));
        QCOMPARE(add(&page), QStringList{QStringLiteral("添加模型产品成功！")});
        QFile f(remote(QStringLiteral("CAR-9.jpg")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), picture);
    }

    // The commit fails for sure once the picture has its final name: the
    // picture goes again, unless another add of the code has stored its
    // product meanwhile, whose picture it is by then.
    void failedCommitRemovesThePicture_data()
    {
        QTest::addColumn<bool>("anotherAddMeanwhile");
        QTest::newRow("alone") << false;
        QTest::newRow("another add of the code stored meanwhile") << true;
    }
    void failedCommitRemovesThePicture()
    {
        QFETCH(bool, anotherAddMeanwhile);
        const FtpTarget target = ftp();
        const db::ConnectionParams params = config_.connectionParams();
        const QByteArray othersPicture = jpeg(16);
        AddProductOutcome other;
        ShopPage page;
        page.load();
        page.setAddHooks({.beforeCommit = [&](db::Connection* c) {
            db::ConnectionPtr root = testdb::rootConnection();
            root->exec(QStringLiteral("kill %1").arg(c->threadId()));
            if (!anotherAddMeanwhile)
                return;
            db::ConnectionPtr second = db::Connection::open(params);
            other = addProduct(second.get(), productCoded(QStringLiteral("P3")), QStringLiteral("pic.example.org"),
                               target, othersPicture);
        }});
        choosePicture(&page, writeFile(QStringLiteral("p.jpg"), jpeg()));
        fill(&page, QStringLiteral("P3"));
        QCOMPARE(add(&page), QStringList{QStringLiteral("操作失败！")});
        if (!anotherAddMeanwhile) {
            QCOMPARE(intOf(QStringLiteral("select count(*) from zvk_mxcglb")), 0);
            QCOMPARE(imageFiles(), QStringList());
            return;
        }
        QCOMPARE(int(other.stage), int(AddProductOutcome::Stage::Added));
        holdsOnly(QStringLiteral("P3"), QStringLiteral("pic.example.org"), othersPicture);
    }

    // After a COMMIT refused for sure, the code is held while the picture
    // goes again: another add of the code that comes meanwhile waits, then
    // stores its product with its own picture, whatever the isolation level
    // of the failed add's session.
    void anotherAddWaitsWhileThePictureGoes_data()
    {
        QTest::addColumn<QString>("isolation");
        QTest::newRow("repeatable read") << "REPEATABLE READ";
        QTest::newRow("read committed") << "READ COMMITTED";
    }
    void anotherAddWaitsWhileThePictureGoes()
    {
        QFETCH(QString, isolation);
        testdb::StatementBreakingProxy proxy(config_.databasePort);
        app::ClientConfiguration proxied = config_;
        proxied.databaseServer = QStringLiteral("127.0.0.1");
        proxied.databasePort = proxy.port();
        db::ConnectionPtr first = db::Connection::open(proxied.connectionParams());
        db::ConnectionPtr second = db::Connection::open(config_.connectionParams());
        QVERIFY(first && second);
        QVERIFY(first->exec(QStringLiteral("set session transaction isolation level ") + isolation).ok);
        const unsigned long secondSession = second->threadId();
        db::ConnectionPtr root = testdb::rootConnection(config_.databaseName);
        const FtpTarget target = ftp();
        const QByteArray secondPicture = jpeg(16);
        AddProductOutcome secondOutcome;
        bool secondWaited = false;
        QString isolationThen;
        std::thread secondAdd;
        proxy.cutNext(QStringLiteral("COMMIT"), testdb::StatementBreakingProxy::Cut::RefusedAsDeadlock);
        const AddProductOutcome firstOutcome = addProduct(
            first.get(), productCoded(QStringLiteral("HELD")), QStringLiteral("pic"), target, jpeg(8),
            {.beforeRemovingPicture = [&](db::Connection* c) {
                isolationThen = c->query(QStringLiteral("select @@tx_isolation")).readText(0);
                secondAdd = std::thread([&] {
                    secondOutcome = addProduct(second.get(), productCoded(QStringLiteral("HELD")),
                                               QStringLiteral("pic"), target, secondPicture);
                });
                secondWaited = testdb::waitsForRowLock(root.get(), secondSession);
            }});
        if (secondAdd.joinable())
            secondAdd.join();
        QVERIFY(proxy.hasCut());
        QCOMPARE(isolationThen, QString(isolation).replace(QLatin1Char(' '), QLatin1Char('-')));
        QCOMPARE(int(firstOutcome.stage), int(AddProductOutcome::Stage::Failed));
        QVERIFY(firstOutcome.error.isDeadlock());
        QVERIFY(secondWaited);
        QCOMPARE(int(secondOutcome.stage), int(AddProductOutcome::Stage::Added));
        holdsOnly(QStringLiteral("HELD"), QStringLiteral("pic"), secondPicture);
    }

    // The commit's reply is lost once the server had it: the product may
    // have been stored, so its picture stays and the message says so.
    void commitWhoseReplyIsLostKeepsThePicture()
    {
        testdb::LoginThroughProxy login(config_);
        ShopPage page;
        page.load();
        choosePicture(&page, writeFile(QStringLiteral("p.jpg"), jpeg()));
        fill(&page, QStringLiteral("P4"));
        login.proxy().cutNext(QStringLiteral("COMMIT"), testdb::StatementBreakingProxy::Cut::AfterTheServerAnswered);
        QCOMPARE(add(&page), QStringList{QStringLiteral("操作失败！\n与数据库服务器的连接在服务器保存数据时断开，"
                                                        "数据可能已经保存，请在服务器恢复应答后重新查看。")});
        QVERIFY(login.proxy().hasCut());
        QCOMPARE(intOf(QStringLiteral("select count(*) from zvk_mxcglb where nocp='P4'")), qint64(1));
        QCOMPARE(imageFiles(), QStringList{QStringLiteral("P4.jpg")});
    }

    // The links to both servers are lost once the picture has its final
    // name, as the COMMIT goes: no product is ever stored without its
    // picture, the user is told whether it was added or may have been, and
    // once the links are back the same add goes through when nothing was
    // stored.
    void linksLostAtTheCommit_data()
    {
        QTest::addColumn<int>("how");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("stored");
        const QString mayHave = QStringLiteral("操作失败！\n与数据库服务器的连接在服务器保存数据时断开，"
                                               "数据可能已经保存，请在服务器恢复应答后重新查看。");
        QTest::newRow("COMMIT lost on its way")
            << int(testdb::StatementBreakingProxy::Cut::BeforeTheServerHasIt) << QStringLiteral("操作失败！") << false;
        QTest::newRow("COMMIT's reply lost")
            << int(testdb::StatementBreakingProxy::Cut::AfterTheServerAnswered) << mayHave << true;
    }
    void linksLostAtTheCommit()
    {
        QFETCH(int, how);
        QFETCH(QString, message);
        QFETCH(bool, stored);
        testdb::LoginThroughProxy login(config_);
        testdb::FtpControlProxy ftpProxy(config_.pictureFtpPort);
        ftpThrough(ftpProxy);
        ShopPage page;
        page.load();
        page.setAddHooks({.beforeCommit = [&](db::Connection*) {
            ftpProxy.setCut(true);
            login.proxy().cutNext(QStringLiteral("COMMIT"), testdb::StatementBreakingProxy::Cut(how));
        }});
        choosePicture(&page, writeFile(QStringLiteral("p.jpg"), jpeg()));
        fill(&page, QStringLiteral("LINK1"));
        QStringList missing;
        QCOMPARE(addWatching(&page, &missing), QStringList{message});
        QVERIFY(login.proxy().hasCut());
        QCOMPARE(missing, QStringList());
        QCOMPARE(intOf(QStringLiteral("select count(*) from zvk_mxcglb")), stored ? 1 : 0);

        ftpProxy.setCut(false);
        page.setAddHooks({});
        const QByteArray picture = jpeg(24);
        choosePicture(&page, writeFile(QStringLiteral("q.jpg"), picture));
        fill(&page, QStringLiteral("LINK1"));
        QCOMPARE(add(&page), QStringList{stored ? QStringLiteral("该产品编号已存在，不得添加！！！")
                                                : QStringLiteral("添加模型产品成功！")});
        QCOMPARE(rows(QStringLiteral("select nocp, cptp from zvk_mxcglb")),
                 QStringList{QStringLiteral("LINK1|http://pic.example.org/image/LINK1.jpg")});
        QCOMPARE(productsWithoutPicture(), QStringList());
        if (!stored)
            QCOMPARE(remoteBytes(QStringLiteral("LINK1.jpg")), picture);
    }

    // The picture server's control link falls silent: as the picture is to
    // take its final name inside the product's transaction, or as it is to
    // go up. Left alone, the add ends within the bound of a session of
    // commands, stores nothing and says so; with the window closed it ends
    // within the close's wait, and at once when the close breaks it off.
    // Nothing is ever stored without its picture, and the same add goes
    // through afterwards.
    void silentPictureServer_data()
    {
        QTest::addColumn<QByteArray>("silentAt");
        QTest::addColumn<int>("closeWaitMs");  // -1: the window stays open
        QTest::newRow("rename, left alone") << QByteArray("RNFR") << -1;
        QTest::newRow("rename, window closed") << QByteArray("RNFR") << app::kShutdownWaitMs;
        QTest::newRow("rename, broken off by the close") << QByteArray("RNFR") << 200;
        QTest::newRow("upload, broken off by the close") << QByteArray("STOR") << 200;
    }
    void silentPictureServer()
    {
        QFETCH(QByteArray, silentAt);
        QFETCH(int, closeWaitMs);
        testdb::FtpControlProxy proxy(config_.pictureFtpPort);
        proxy.silenceAt(silentAt);
        ftpThrough(proxy);
        ShopPage page;
        page.load();
        choosePicture(&page, writeFile(QStringLiteral("p.jpg"), jpeg()));
        fill(&page, QStringLiteral("CAR-2"));
        QStringList missing;
        bool closed = false;
        bool allStopped = false;
        QElapsedTimer clock;
        clock.start();
        const QStringList messages = addWatching(&page, &missing, [&] {
            if (closeWaitMs >= 0 && !closed && proxy.hasSilenced()) {
                closed = true;
                allStopped = app::stopAllWorkerJobs(closeWaitMs);
            }
        });
        const qint64 took = clock.elapsed();
        QVERIFY(proxy.hasSilenced());
        QCOMPARE(missing, QStringList());
        QCOMPARE(intOf(QStringLiteral("select count(*) from zvk_mxcglb")), 0);
        if (closeWaitMs >= 0) {
            QVERIFY(closed);
            QVERIFY(allStopped);
        } else {
            QCOMPARE(messages.size(), 1);
            const QString failed = QStringLiteral("图片无法上传，添加失败！\n");
            QVERIFY2(messages.first().startsWith(failed) && messages.first().size() > failed.size(),
                     qPrintable(messages.first()));
            QVERIFY2(took < (kCommandSessionSeconds + 10) * 1000, qPrintable(QString::number(took)));
            QCOMPARE(imageFiles(), QStringList());
        }

        const QByteArray picture = jpeg(24);
        choosePicture(&page, writeFile(QStringLiteral("q.jpg"), picture));
        fill(&page, QStringLiteral("CAR-2"));
        QCOMPARE(add(&page), QStringList{QStringLiteral("添加模型产品成功！")});
        QCOMPARE(productsWithoutPicture(), QStringList());
        QCOMPARE(remoteBytes(QStringLiteral("CAR-2.jpg")), picture);
    }

    void twoClientsAddOneCode()
    {
        ShopProduct p = productCoded(QStringLiteral("TWIN"));
        const QByteArray pictures[2] = {jpeg(8), jpeg(16)};
        AddProductOutcome outcomes[2];
        std::thread clients[2];
        for (int k = 0; k < 2; ++k)
            clients[k] = std::thread([&, k] {
                db::ConnectionPtr c = db::Connection::open(config_.connectionParams());
                outcomes[k] = addProduct(c.get(), p, QStringLiteral("pic"), ftp(), pictures[k]);
            });
        for (auto& t : clients)
            t.join();
        QStringList stages;
        for (const auto& o : outcomes)
            stages << QString::number(int(o.stage));
        stages.sort();
        QCOMPARE(stages, QStringList({QString::number(int(AddProductOutcome::Stage::Added)),
                                      QString::number(int(AddProductOutcome::Stage::Duplicate))}));
        QCOMPARE(intOf(QStringLiteral("select count(*) from zvk_mxcglb")), 1);
        QFile f(remote(QStringLiteral("TWIN.jpg")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const int winner = outcomes[0].stage == AddProductOutcome::Stage::Added ? 0 : 1;
        QCOMPARE(f.readAll(), pictures[winner]);
        QCOMPARE(imageFiles(), QStringList{QStringLiteral("TWIN.jpg")});
    }

    // No transaction is open while the picture goes up: an upload held
    // longer than the session's bound on an idle transaction still adds the
    // product with its picture.
    void uploadOutlastsTheIdleBound()
    {
        db::ConnectionParams params = config_.connectionParams();
        params.idleTransactionSeconds = 2;
        db::ConnectionPtr c = db::Connection::open(params);
        QVERIFY(c);
        QByteArray picture = jpeg();
        picture.append(QByteArray(256 * 1024, 'x'));
        ShopProduct p = productCoded(QStringLiteral("SLOW"));
        bool held = false;
        const AddProductOutcome outcome =
            addProduct(c.get(), p, QStringLiteral("pic"), ftp(), picture, {.keepUploading = [&held](qint64 sent) {
                           if (sent > 0 && !held) {
                               held = true;
                               std::this_thread::sleep_for(std::chrono::seconds(4));
                           }
                           return true;
                       }});
        QVERIFY(held);
        QCOMPARE(int(outcome.stage), int(AddProductOutcome::Stage::Added));
        QCOMPARE(rows(QStringLiteral("select nocp, cptp from zvk_mxcglb")),
                 QStringList{QStringLiteral("SLOW|http://pic/image/SLOW.jpg")});
        QCOMPARE(imageFiles(), QStringList{QStringLiteral("SLOW.jpg")});
        QCOMPARE(remoteBytes(QStringLiteral("SLOW.jpg")), picture);
    }

    // Another client stores the code, or a product showing a picture of the
    // code's name, while this add's picture goes up: the add is refused and
    // the picture on the server stays the other product's.
    void storedWhileUploading_data()
    {
        QTest::addColumn<QString>("otherCode");
        QTest::addColumn<int>("stage");
        QTest::addColumn<QString>("reason");
        QTest::newRow("the code") << "CAR-7" << int(AddProductOutcome::Stage::Duplicate) << QString();
        QTest::newRow("a product showing the picture")
            << "OLD" << int(AddProductOutcome::Stage::UploadFailed) << QStringLiteral("服务器上已有同名图片：CAR-7.jpg");
    }
    void storedWhileUploading()
    {
        QFETCH(QString, otherCode);
        QFETCH(int, stage);
        QFETCH(QString, reason);
        db::ConnectionPtr c = db::Connection::open(config_.connectionParams());
        QVERIFY(c);
        QByteArray picture = jpeg();
        picture.append(QByteArray(256 * 1024, 'x'));
        ShopProduct p = productCoded(QStringLiteral("CAR-7"));
        bool stored = false;
        const AddProductOutcome outcome =
            addProduct(c.get(), p, QStringLiteral("pic"), ftp(), picture, {.keepUploading = [&](qint64 sent) {
                           if (sent > 0 && !stored) {
                               stored = true;
                               exec(QStringLiteral("insert into zvk_mxcglb (nocp, cptp) values (?, "
                                                   "'http://old/image/CAR-7.jpg')"),
                                    {otherCode});
                               putRemote(QStringLiteral("CAR-7.jpg"), "the other's picture");
                           }
                           return true;
                       }});
        QVERIFY(stored);
        QCOMPARE(int(outcome.stage), stage);
        if (!reason.isEmpty())
            QCOMPARE(outcome.reason, reason);
        QCOMPARE(rows(QStringLiteral("select nocp, cptp from zvk_mxcglb")),
                 QStringList{otherCode + QStringLiteral("|http://old/image/CAR-7.jpg")});
        QCOMPARE(imageFiles(), QStringList{QStringLiteral("CAR-7.jpg")});
        QCOMPARE(remoteBytes(QStringLiteral("CAR-7.jpg")), QByteArray("the other's picture"));
    }

    // The picture cannot take its final name (a folder holds that name): the
    // product is not stored, no picture of the add stays, and the user is
    // told that the picture could not go up.
    void refusedRenameStoresNothing_data()
    {
        QTest::addColumn<bool>("beforeTheAdd");
        QTest::newRow("folder made before the add") << true;
        QTest::newRow("folder made while the picture goes up") << false;
    }
    void refusedRenameStoresNothing()
    {
        QFETCH(bool, beforeTheAdd);
        const QString folder = remote(QStringLiteral("P5.jpg"));
        if (beforeTheAdd)
            QVERIFY(QDir().mkdir(folder));
        ShopPage page;
        page.load();
        bool made = beforeTheAdd;
        if (!beforeTheAdd)
            page.setAddHooks({.keepUploading = [&made, folder](qint64) {
                made = made || QDir().mkdir(folder);
                return true;
            }});
        choosePicture(&page, writeFile(QStringLiteral("p.jpg"), jpeg()));
        fill(&page, QStringLiteral("P5"));
        const QStringList messages = add(&page);
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.first().startsWith(QStringLiteral("图片无法上传，添加失败！\n")), qPrintable(messages.first()));
        QVERIFY(messages.first().size() > QStringLiteral("图片无法上传，添加失败！\n").size());
        QVERIFY(made);
        QCOMPARE(intOf(QStringLiteral("select count(*) from zvk_mxcglb")), 0);
        QCOMPARE(imageFiles(), QStringList());
        QVERIFY(QFileInfo(folder).isDir());
    }

    void onlineFlagAndRowColour()
    {
        ShopPage page;
        page.load();
        auto* box = child<QCheckBox>(&page, "选择框18");
        QVERIFY(!box->isChecked());
        auto* g = child<ui::CellGrid>(&page, "模型采购_高级表格");
        QCOMPARE(g->gridRows(), 10);
        QCOMPARE(g->gridColumns(), 6);
        g->item(3, 5)->setCheckState(Qt::Checked);
        QCOMPARE(g->cellBackground(3, 0), QColor(100, 100, 100));
        g->item(3, 5)->setCheckState(Qt::Unchecked);
        QCOMPARE(g->cellBackground(3, 2), QColor(Qt::white));
        QVERIFY(g->isCellLocked(3, 4));
    }

    void samplePicture_data()
    {
        QTest::addColumn<bool>("good");
        QTest::newRow("read") << true;
        QTest::newRow("not found") << false;
    }
    void samplePicture()
    {
        QFETCH(bool, good);
        const QByteArray picture = jpeg(20);
        HttpResponder responder(good ? "HTTP/1.0 200 OK\r\nContent-Type: image/jpeg\r\nContent-Length: " +
                                           QByteArray::number(picture.size()) + "\r\n\r\n" + picture
                                     : QByteArray("HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n"));
        app::clientConfiguration().shopSamplePictureAddress = responder.address();
        ShopPage page;
        page.load();
        QVERIFY(page.waitForJobs(20000));
        QTest::qWait(50);
        const QVariant shown = child<ui::CellGrid>(&page, "模型采购_高级表格")->item(0, 0)->data(Qt::DecorationRole);
        QCOMPARE(shown.isValid(), good);
    }

    void samplePictureOnlyOverHttp()
    {
        QVERIFY(!fetchPicture(QStringLiteral("file:///etc/passwd")));
        QVERIFY(!fetchPicture(QStringLiteral("ftp://127.0.0.1/x.jpg")));
    }
};

QTEST_MAIN(ShopTest)
#include "shop_test.moc"
