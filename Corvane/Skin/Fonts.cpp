#include "Skin/Fonts.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>

#include <future>

#include <fontconfig/fontconfig.h>

namespace {
// The font configuration being read ahead, if it is.
std::future<void> &configurationAhead()
{
    static std::future<void> reading;
    return reading;
}

// The installed families, once the configuration read ahead is there: populating the font
// database would otherwise read the configuration a second time.
QStringList installedFamilies()
{
    if (configurationAhead().valid())
        configurationAhead().wait();
    return QFontDatabase::families();
}

QString firstInstalled(std::initializer_list<const char *> families, const char *generic)
{
    const QStringList installed = installedFamilies();
    for (const char *f : families) {
        const QString name = QString::fromLatin1(f);
        if (installed.contains(name))
            return name;
    }
    return QString::fromLatin1(generic);
}

// The interface's own faces, cut at build time from the Noto CJK collections to the
// characters of the interface's texts; each stands for the full face, which draws what it
// lacks. A full CJK face touched here and there keeps most of its 20 MB resident.
struct InterfaceFace
{
    const char *family;
    const char *fullFamily;
};
constexpr InterfaceFace interfaceFaces[] = {{"Corvane Sans", "Noto Sans CJK SC"},
                                            {"Corvane Sans Mono", "Noto Sans Mono CJK SC"},
                                            {"Corvane Serif", "Noto Serif CJK SC"}};
constexpr const char *interfaceFaceFiles[] = {"CorvaneSans-Regular.otf",     "CorvaneSans-Bold.otf",
                                              "CorvaneSansMono-Regular.otf", "CorvaneSansMono-Bold.otf",
                                              "CorvaneSerif-Regular.otf",    "CorvaneSerif-Bold.otf"};

QString interfaceFontFolder()
{
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/fonts");
    if (QFileInfo(beside + u'/' + QLatin1String(interfaceFaceFiles[0])).isFile()) // text path: installed
        return beside;
#ifdef CORVANE_INSTALL_FONTS
    return QStringLiteral(CORVANE_INSTALL_FONTS);
#else
    return {};
#endif
}
} // namespace

bool Fonts::registerInterfaceFaces(const QString &folder)
{
    if (folder.isEmpty())
        return false;
    // Each hands what it lacks to its full face, where that one is installed.
    const QStringList installed = installedFamilies();
    bool registered = false;
    for (const char *file : interfaceFaceFiles) {
        const QString path = folder + u'/' + QLatin1String(file);
        if (QFileInfo(path).isFile() && QFontDatabase::addApplicationFont(path) >= 0) // text path: installed
            registered = true;
    }
    for (const InterfaceFace &face : interfaceFaces) {
        const QString full = QString::fromLatin1(face.fullFamily);
        if (installed.contains(full))
            QFont::insertSubstitution(QString::fromLatin1(face.family), full);
    }
    return registered;
}

QString Fonts::sans()
{
    static const QString family =
        firstInstalled({"Corvane Sans", "Noto Sans CJK SC", "Noto Sans SC", "Noto Sans"}, "sans-serif");
    return family;
}

QString Fonts::mono()
{
    static const QString family =
        firstInstalled({"Corvane Sans Mono", "Noto Sans Mono CJK SC", "Noto Sans Mono", "DejaVu Sans Mono"},
                       "monospace");
    return family;
}

QString Fonts::serif()
{
    static const QString family =
        firstInstalled({"Corvane Serif", "Noto Serif CJK SC", "Noto Serif SC", "Noto Serif"}, "serif");
    return family;
}

QString Fonts::family(const QString &design)
{
    if (design == QLatin1String("monospaced"))
        return mono();
    if (design == QLatin1String("serif"))
        return serif();
    if (design == QLatin1String("rounded"))
        return rounded();
    return sans();
}

void Fonts::readConfigurationAhead()
{
    // Parsing fontconfig's XML files and mapping its caches is most of what the font database
    // costs at start; fontconfig keeps one configuration per process, which Qt then finds.
    if (!configurationAhead().valid())
        configurationAhead() = std::async(std::launch::async, [] { FcInit(); });
}

void Fonts::installApplicationFont()
{
    registerInterfaceFaces(interfaceFontFolder());
    QFont font = QGuiApplication::font();
    font.setFamily(sans());
    QGuiApplication::setFont(font);
}
