/*
 * Composes the about window's version line from what the application object carries, and derives
 * the window's height from its measured content, beside a fixed address and credit line.
 */
#include "App/AboutInfo.h"

#include "ViewModels/DesktopNotice.h"

#include <QCoreApplication>
#include <QVariant>

#include <algorithm>
#include <cmath>

QString AboutInfo::versionText(const std::optional<QString> &shortVersion, const std::optional<QString> &build)
{
    const QString version = shortVersion.value_or(QStringLiteral("1.0"));
    if (build && !build->isEmpty())
        return version + QStringLiteral(" (") + *build + QLatin1Char(')');
    return version;
}

QString AboutInfo::currentVersionText()
{
    std::optional<QString> shortVersion;
    std::optional<QString> build;
    if (const QString version = QCoreApplication::applicationVersion(); !version.isEmpty())
        shortVersion = version;
    if (QCoreApplication *app = QCoreApplication::instance()) {
        const QVariant value = app->property("buildVersion");
        // An unset property gives an invalid QVariant, so build stays empty and only the version
        // is shown; a number stored there is passed over too.
        if (value.typeId() == QMetaType::QString)
            build = value.toString();
    }
    return versionText(shortVersion, build);
}

int AboutInfo::windowHeight(double measuredContentHeight)
{
    // The negated comparison sends NaN to the fallback along with zero and negatives, and infinity
    // fails the second test. Otherwise 500.2 gives 501, and 300 gives 460.
    if (!(measuredContentHeight > 0) || !std::isfinite(measuredContentHeight))
        return 520;
    return std::max(int(std::ceil(measuredContentHeight)), 460);
}

void AboutInfo::openHomePage()
{
    DesktopNotice::openUrl(homePage());
}

QUrl AboutInfo::homePage()
{
    static const QUrl url(QStringLiteral("https://corvane.app/"));
    return url;
}

QString AboutInfo::creditLine()
{
    return QStringLiteral("© 2026 Quellmarch · Corvane for the Linux desktop");
}
