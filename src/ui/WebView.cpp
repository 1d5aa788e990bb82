#include "ui/WebView.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>
#include <QOpenGLContext>
#include <dlfcn.h>
#include <unistd.h>
#if defined(__SANITIZE_ADDRESS__)
#include <link.h>
#include <set>
#include <string>
#endif

// Exported by Qt GUI; the application object calls it itself when
// Qt::AA_ShareOpenGLContexts is set before it is created, which is too
// early here (see below).
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);

namespace ui {

WebView::~WebView() = default;

namespace {

using Factory = WebView* (*)(QWidget*);

struct EngineModule {
    bool tried = false;
    // Kept loaded for the rest of the run.
    QLibrary* library = nullptr;
    Factory create = nullptr;
    QString error;
};

EngineModule& module()
{
    static EngineModule m;
    return m;
}

// The module lies beside the library that holds this code.
QString moduleDirectory()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&createWebView), &info) && info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
    return QCoreApplication::applicationDirPath();
}

#if defined(__SANITIZE_ADDRESS__)
std::set<std::string> loadedLibraries()
{
    std::set<std::string> names;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            if (info->dlpi_name && *info->dlpi_name)
                static_cast<std::set<std::string>*>(out)->insert(info->dlpi_name);
            return 0;
        },
        &names);
    return names;
}
#endif

// Under the leak checker only: the libraries that making the context loaded
// (the GL driver) stay loaded to the end of the run. The GL library unloads
// its driver as the program closes its display, before the leak check, and
// blocks that only the driver's own data pointed to would then be reported
// with frames in a library no longer there, which nothing can name.
void keepGlDriverLoaded(const std::function<void()>& makeContext)
{
#if defined(__SANITIZE_ADDRESS__)
    const std::set<std::string> before = loadedLibraries();
    makeContext();
    for (const std::string& name : loadedLibraries())
        if (!before.count(name))
            dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
#else
    makeContext();
#endif
}

// The engine draws through a GL context that it shares with the program's
// windows. The application object makes one at start-up when asked to, but
// asking would cost every run a GL context (tens of megabytes, and a second
// under a software renderer) although most runs never show a web page. So
// the context is made here, before the engine is loaded; the engine works
// without a usable one (it then draws in software), but not without one.
void shareGlContextWithTheEngine()
{
    if (QOpenGLContext::globalShareContext())
        return;
    auto* context = new QOpenGLContext;
    keepGlDriverLoaded([context] { context->create(); });
    qt_gl_set_global_share_context(context);
    qAddPostRoutine([] {
        QOpenGLContext* shared = QOpenGLContext::globalShareContext();
        qt_gl_set_global_share_context(nullptr);
        delete shared;
    });
}

// The engine's sandbox refuses to start for the root user and the engine
// then stops the program. Only then is the sandbox turned off; for every
// other user it stays on. The engine reads the switch when it starts, which
// is after this.
void allowTheEngineToStartAsRoot()
{
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

void loadModule()
{
    EngineModule& m = module();
    if (m.tried)
        return;
    m.tried = true;
    allowTheEngineToStartAsRoot();
    shareGlContextWithTheEngine();
    m.library = new QLibrary(moduleDirectory() + QStringLiteral("/tarvix_webengine"));
    m.create = reinterpret_cast<Factory>(m.library->resolve("tarvixCreateWebView"));
    if (!m.create)
        m.error = m.library->errorString();
}

}  // namespace

WebView* createWebView(QWidget* parent, QString* error)
{
    loadModule();
    const EngineModule& m = module();
    if (!m.create) {
        if (error)
            *error = m.error;
        return nullptr;
    }
    return m.create(parent);
}

bool webEngineLoaded() { return module().create != nullptr; }

}  // namespace ui
