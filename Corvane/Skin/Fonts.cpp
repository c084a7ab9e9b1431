#include "Skin/Fonts.h"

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

QString firstInstalled(std::initializer_list<const char *> families, const char *generic)
{
    // Populating the font database would otherwise read the configuration a second time.
    if (configurationAhead().valid())
        configurationAhead().wait();
    const QStringList installed = QFontDatabase::families();
    for (const char *f : families) {
        const QString name = QString::fromLatin1(f);
        if (installed.contains(name))
            return name;
    }
    return QString::fromLatin1(generic);
}
} // namespace

QString Fonts::sans()
{
    static const QString family = firstInstalled({"Noto Sans CJK SC", "Noto Sans SC", "Noto Sans"}, "sans-serif");
    return family;
}

QString Fonts::mono()
{
    static const QString family =
        firstInstalled({"Noto Sans Mono CJK SC", "Noto Sans Mono", "DejaVu Sans Mono"}, "monospace");
    return family;
}

QString Fonts::serif()
{
    static const QString family = firstInstalled({"Noto Serif CJK SC", "Noto Serif SC", "Noto Serif"}, "serif");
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
    QFont font = QGuiApplication::font();
    font.setFamily(sans());
    QGuiApplication::setFont(font);
}
