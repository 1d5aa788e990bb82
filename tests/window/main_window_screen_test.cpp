// The main window on the screens it meets: a 1366×768 laptop, where it must
// fit the free area with its footer (address, telephone, web link) in sight,
// also when the window system reports the frame only after the window is
// shown; and a large screen, where it keeps its design size. The offscreen
// platform is given both screens before the application starts.
#include "ui/PageTabWidget.h"
#include "ui/ScrolledPage.h"
#include "window/MainWindow.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

using window::MainWindow;

namespace {

const QSize kDesign(1040, 770);

QScreen* screenNamed(const QString& name)
{
    for (QScreen* s : QGuiApplication::screens())
        if (s->name() == name)
            return s;
    return nullptr;
}

// Bottom edge (exclusive) of a child in screen coordinates.
int bottomOnScreen(const QWidget* w) { return w->mapToGlobal(QPoint(0, w->height())).y(); }

}  // namespace

class MainWindowScreenTest : public QObject {
    Q_OBJECT

    // The window, its frame and its footer lie within the laptop's free area
    // (once the window system's events have been handled).
    static void expectFitsLaptop(MainWindow& window)
    {
        const QRect available = screenNamed(QStringLiteral("laptop"))->availableGeometry();
        QTRY_VERIFY2(available.contains(window.frameGeometry()),
                 qPrintable(QStringLiteral("frame %1,%2 %3x%4")
                                .arg(window.frameGeometry().x())
                                .arg(window.frameGeometry().y())
                                .arg(window.frameGeometry().width())
                                .arg(window.frameGeometry().height())));
        for (const char* name : {"地址电话_标签", "透明标签103"}) {
            const auto* label = window.findChild<QLabel*>(QString::fromUtf8(name));
            QVERIFY(label);
            QVERIFY2(bottomOnScreen(label) <= available.bottom() + 1, name);
        }
        // The design width fits: only the height gives way, and the page scrolls.
        QCOMPARE(window.width(), kDesign.width());
        QCOMPARE(window.height(), available.height() - (window.frameGeometry().height() - window.height()));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(screenNamed(QStringLiteral("laptop")));
        QVERIFY(screenNamed(QStringLiteral("wide")));
        QCOMPARE(QGuiApplication::primaryScreen()->name(), QStringLiteral("laptop"));
        QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry(), QRect(0, 0, 1366, 768));
    }

    void laptopScreen()
    {
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        expectFitsLaptop(window);
        // What no longer fits the tab control is reached by scrolling.
        window.tabs()->setCurrentIndex(0);
        QCoreApplication::processEvents();
        QVERIFY(window.tabs()->scrollArea(0)->verticalScrollBar()->maximum() > 0);
    }

    // X11 window managers frame a window after it is shown: the fit made at
    // show counts no frame, and the title bar then pushes the footer below
    // the free area. Here the window is shown full screen (no frame) and
    // then as a normal window, which brings the frame after the show.
    void frameReportedAfterTheShow()
    {
        MainWindow window;
        window.showFullScreen();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE(window.size(), QSize(1366, 768));
        QCOMPARE(window.frameGeometry().size(), window.size());
        window.showNormal();
        QTRY_VERIFY(window.frameGeometry().height() > window.height());
        expectFitsLaptop(window);
    }

    // Where the design size fits, the window has it.
    void largeScreenKeepsTheDesignSize()
    {
        QScreen* wide = screenNamed(QStringLiteral("wide"));
        QWidget window;
        window.setScreen(wide);
        window.move(wide->geometry().topLeft() + QPoint(40, 40));
        ui::fitToAvailableScreen(&window, kDesign);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(wide->availableGeometry().contains(window.frameGeometry()));
        QCOMPARE(window.screen(), wide);
        QCOMPARE(window.size(), kDesign);
        QVERIFY(wide->availableGeometry().contains(window.frameGeometry()));
    }
};

int main(int argc, char** argv)
{
    // Two screens for the offscreen platform: a 1366×768 laptop and a
    // 1920×1080 screen beside it. The platform adds them in the order of
    // their names, and the first is the primary one.
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screens.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    file.write(R"({"screens": [
        {"name": "laptop", "x": 0, "y": 0, "width": 1366, "height": 768},
        {"name": "wide", "x": 1366, "y": 0, "width": 1920, "height": 1080}]})");
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toLocal8Bit());
    QApplication app(argc, argv);
    MainWindowScreenTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "main_window_screen_test.moc"
