// Shows the web site page and leaks a block, on purpose, in a handler of its
// load-finished signal, which the web engine calls. Only built under the
// sanitizers: web_callback_leak_check.sh expects the leak checker to report
// that block at the end of the run, whatever of the engine lies below it.
#include "admin/WebSitePage.h"
#include "app/ClientConfiguration.h"
#include "support/LocalWebSite.h"

#include <QApplication>
#include <cstdio>
#include <cstring>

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
    int status = 1;
    {
        QApplication application(argc, argv);
        testweb::LocalWebSite site;
        app::clientConfiguration().associationWebAddress = site.address();
        admin::WebSitePage page;
        page.resize(800, 600);
        page.show();
        bool leaked = false;
        QObject::connect(&page, &admin::WebSitePage::webPageLoaded, &application, [&](bool ok) {
            if (leaked)
                return;
            leaked = true;
            leakFromLoadFinished();
            std::printf("leaked %zu bytes in the load-finished handler (%s)\n", kLeakSize,
                        ok ? "page shown" : "error page");
            // The leak checker ends the run without flushing the output.
            std::fflush(stdout);
            status = ok ? 0 : 2;
            application.quit();
        });
        page.load();
        if (!page.webView()) {
            std::fprintf(stderr, "no web view\n");
            return 3;
        }
        application.exec();
    }
    clearStackBelow();
    return status;
}
