// Shows the web site page and leaks a block, on purpose, in a handler that the
// web engine calls. Only built under the sanitizers: web_callback_leak_check.sh
// expects the leak checker to report that block at the end of the run, naming
// the function that leaked it, whatever of the engine lies below it. The case,
// named on the command line, says where the block is leaked:
//   load-finished  with new[], in a handler of the page's load-finished signal
//   title-changed  with Qt Core's qstrdup(), in a handler of the engine page's
//                  title-changed signal
#include "admin/WebSitePage.h"
#include "app/ClientConfiguration.h"
#include "support/LocalWebSite.h"
#include "ui/WebView.h"

#include <QApplication>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <cstdio>
#include <cstring>
#include <optional>

namespace {

constexpr std::size_t kLeakSize = 7777;

[[gnu::noinline]] void leakFromLoadFinished()
{
    char* block = new char[kLeakSize];
    std::memset(block, 0x5a, kLeakSize);
    // The block is used, so the compiler cannot drop it; its address is kept
    // nowhere.
    asm volatile("" : : "r"(block) : "memory");
}

// Inlined into the slot call that Qt Core makes, as a short handler is. Qt
// Core's qstrdup() keeps no frame pointer, so a stack read from the frame
// pointers goes from qstrdup() straight to Qt Core's signal code and on into
// the engine, without this function.
[[gnu::always_inline]] inline void leakFromTitleChanged()
{
    char text[kLeakSize];
    std::memset(text, 'x', kLeakSize - 1);
    text[kLeakSize - 1] = '\0';
    char* block = qstrdup(text);
    asm volatile("" : : "r"(block) : "memory");
}

// The leak checker also reads the stack from its own frames up: the frames of
// the handler lay below main's, where the checker's frames will be, and a
// stale copy of the block's address there would keep it reachable.
[[gnu::noinline]] void clearStackBelow()
{
    volatile char area[256 * 1024];
    for (std::size_t i = 0; i < sizeof area; ++i)
        area[i] = 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const QByteArray leakCase = argc > 1 ? argv[1] : "";
    if (leakCase != "load-finished" && leakCase != "title-changed") {
        std::fprintf(stderr, "usage: %s load-finished|title-changed\n", argv[0]);
        return 64;
    }
    int status = 1;
    {
        QApplication application(argc, argv);
        testweb::LocalWebSite site;
        app::clientConfiguration().associationWebAddress = site.address();
        admin::WebSitePage page;
        page.resize(800, 600);
        page.show();
        bool leaked = false;
        std::optional<bool> loaded;
        // Once the block is leaked and the page has finished.
        const auto finish = [&] {
            if (!leaked || !loaded)
                return;
            std::printf("leaked %zu bytes in the %s handler (%s)\n", kLeakSize, leakCase.constData(),
                        *loaded ? "page shown" : "error page");
            // The leak checker ends the run without flushing the output.
            std::fflush(stdout);
            status = *loaded ? 0 : 2;
            application.quit();
        };
        QObject::connect(&page, &admin::WebSitePage::webPageLoaded, &application, [&](bool ok) {
            if (loaded)
                return;
            loaded = ok;
            if (leakCase == "load-finished") {
                leakFromLoadFinished();
                leaked = true;
            }
            finish();
        });
        page.load();
        if (!page.webView()) {
            std::fprintf(stderr, "no web view\n");
            return 3;
        }
        if (leakCase == "title-changed") {
            auto* view = qobject_cast<QWebEngineView*>(page.webView()->widget());
            QObject::connect(view->page(), &QWebEnginePage::titleChanged, &application,
                             [&](const QString&) __attribute__((always_inline)) {
                                 if (leaked)
                                     return;
                                 leakFromTitleChanged();
                                 leaked = true;
                                 finish();
                             });
        }
        application.exec();
    }
    clearStackBelow();
    return status;
}
