#include "Platform/Gui/AppIconProvider.h"

#include "Platform/PropertyList.h"
#include "Platform/Workspace.h"

#include <QFileInfo>
#include <QIcon>
#include <QImageReader>
#include <QUrl>

namespace {

constexpr qint64 iconFileLimit = 8 << 20;

// A regular file of bounded size (links to one are followed: icons are only read).
bool isReadableIconFile(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && info.size() > 0 && info.size() <= iconFileLimit;
}

QImage readImage(const QString &path, int side)
{
    if (!isReadableIconFile(path))
        return {};
    // Formats holding several sizes (icns, ico): pick the smallest not below `side`, else the
    // largest, by their headers, and decode only that one.
    int chosen = 0;
    QImageReader probe(path);
    QSize best;
    for (int i = 0; i < probe.imageCount(); ++i) {
        if (!probe.jumpToImage(i))
            break;
        const QSize size = probe.size();
        if (!size.isValid())
            continue;
        const bool fits = size.width() >= side;
        if (!best.isValid() || (fits && (size.width() < best.width() || best.width() < side))
            || (!fits && best.width() < side && size.width() > best.width())) {
            best = size;
            chosen = i;
        }
    }
    QImageReader reader(path);
    reader.setAutoTransform(true);
    if (chosen > 0 && !reader.jumpToImage(chosen))
        return {};
    const QImage image = reader.read();
    if (image.isNull() || image.width() == side)
        return image;
    return image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QImage bundleIcon(const QString &bundle, int side)
{
    const auto info = PropertyList::loadDictionary(bundle + QStringLiteral("/Contents/Info.plist"));
    if (!info)
        return {};
    const auto file = Workspace::bundleIconFile(bundle, *info);
    return file ? readImage(*file, side) : QImage();
}

QImage desktopEntryIcon(const QString &entry, int side)
{
    const auto icon = Workspace::desktopEntryIcon(entry);
    if (!icon)
        return {};
    if (icon->startsWith(QLatin1Char('/')))
        return readImage(*icon, side);
    const QIcon themed = QIcon::fromTheme(*icon);
    if (themed.isNull())
        return {};
    return themed.pixmap(side, side).toImage();
}

} // namespace

AppIconProvider::AppIconProvider() : QQuickImageProvider(QQuickImageProvider::Image) { }

QImage AppIconProvider::icon(const QString &applicationPath, int side)
{
    if (side <= 0 || side > 1024)
        return {};
    if (applicationPath.endsWith(QLatin1String(".app")))
        return bundleIcon(applicationPath, side);
    if (applicationPath.endsWith(QLatin1String(".desktop")))
        return desktopEntryIcon(applicationPath, side);
    return {};
}

QImage AppIconProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    const QString path = QUrl::fromPercentEncoding(id.toUtf8());
    const int side = requestedSize.isValid() ? std::max(requestedSize.width(), requestedSize.height()) : 32;
    const QImage image = icon(path, side);
    if (size)
        *size = image.size();
    return image;
}
