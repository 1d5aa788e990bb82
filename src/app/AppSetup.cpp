#include "app/AppSetup.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <csignal>

namespace app {

void setUpApplication(QApplication& app)
{
    // A shell's file-size limit (ulimit -f) would otherwise end the whole
    // program, without a word, at the first export that passes it.
    std::signal(SIGXFSZ, SIG_IGN);
    QCoreApplication::setApplicationName(QStringLiteral("tarvix"));
    const QStringList cjk = {QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("Noto Sans CJK SC"),
                             QStringLiteral("Noto Serif CJK SC")};
    for (const char16_t* name : {u"黑体", u"SimHei", u"宋体", u"SimSun", u"Microsoft YaHei"})
        QFont::insertSubstitutions(QString::fromUtf16(name), cjk);

    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    auto* translator = new QTranslator(&app);
    if (translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                         QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);

    QFont font(QStringLiteral("WenQuanYi Zen Hei"), 9);
    app.setFont(font);
}

}  // namespace app
