/*
 * Turns an application's path into an image of its icon for QML, and tells whether there is such
 * an icon. The path's ending picks the route: a ".app" bundle leads through its Info.plist to an
 * image file, a ".desktop" entry to an image file or to a name in the icon theme. Image files are
 * checked and decoded here; names go to Qt's icon loader, whose process-wide state is shared
 * behind one mutex. The constructor sets up the theme folders before the first lookup by name.
 * Failures come back as a null image or false.
 */
#include "Platform/Gui/AppIconProvider.h"

#include "Platform/AppLocations.h"
#include "Platform/FileIO.h"
#include "Platform/FileStat.h"
#include "Platform/HomeFolder.h"
#include "Platform/Paths.h"
#include "Platform/PropertyList.h"
#include "Platform/Workspace.h"

#include <QIcon>
#include <QImageReader>
#include <QMutex>
#include <QUrl>

namespace {

// 8 MiB, that is 8388608 bytes; a file of exactly this size still passes.
constexpr qint64 iconFileLimit = 8 << 20;

// A regular file of bounded size (links to one are followed: icons are only read).
bool isReadableIconFile(const QString &path)
{
    const std::optional<FileStat::Info> info = FileStat::targetInfo(path);
    return info && info->isRegularFile() && info->size > 0 && info->size <= iconFileLimit;
}

// Qt's icon loader keeps its caches without a lock; every use here takes this one.
QMutex &iconLock()
{
    // The mutex is not recursive, so code holding it must not call another function here that
    // takes it.
    static QMutex lock;
    return lock;
}

bool isScalable(const QByteArray &format)
{
    return format == "svg" || format == "svgz";
}

QImage readImage(const QString &path, int side)
{
    if (!isReadableIconFile(path))
        return {};
    // Formats holding several sizes (icns, ico): pick the smallest not below `side`, else the
    // largest, by their headers, and decode only that one.
    int chosen = 0;
    QFile probeFile;
    if (!FileIO::openForReading(path, probeFile))
        return {};
    QImageReader probe(&probeFile);
    QSize best;
    // With side 64 and widths 16, 32, 128 and 256, the choice moves from 16 to 32 to 128 and stays
    // there, because 256 also fits but is wider. When no size can be read, `chosen` stays 0 and
    // the first image is decoded.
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
    // A second handle starts at the beginning of the file, whatever position the probe left its
    // own at.
    QFile file;
    if (!FileIO::openForReading(path, file))
        return {};
    QImageReader reader(&file);
    reader.setAutoTransform(true);
    // A drawing is drawn at the size asked, not scaled from its own.
    if (isScalable(reader.format()) && best.isValid())
        reader.setScaledSize(best.scaled(side, side, Qt::KeepAspectRatio));
    if (chosen > 0 && !reader.jumpToImage(chosen))
        return {};
    const QImage image = reader.read();
    if (image.isNull() || image.width() == side)
        return image;
    return image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

bool canReadImage(const QString &path)
{
    QFile file;
    // The size check comes before the file is opened. canRead looks at the start of the data
    // without decoding it, so a damaged image can still pass here and fail in readImage.
    return isReadableIconFile(path) && FileIO::openForReading(path, file) && QImageReader(&file).canRead();
}

std::optional<QString> bundleIconPath(const QString &bundle)
{
    const auto info = PropertyList::loadDictionary(bundle + QStringLiteral("/Contents/Info.plist"));
    if (!info)
        return std::nullopt;
    return Workspace::bundleIconFile(bundle, *info);
}

// What a desktop entry's Icon names: an absolute file, else an icon name. A name written with
// an image extension loses it, as GLib reads it; a relative path names nothing.
struct EntryIcon
{
    // Exactly one of the two is filled; callers test `file` first and otherwise use `name`.
    QString file;
    QString name;
};

std::optional<EntryIcon> entryIcon(const QString &entry)
{
    const auto icon = Workspace::desktopEntryIcon(entry);
    if (!icon)
        return std::nullopt;
    if (icon->startsWith(QLatin1Char('/')))
        return EntryIcon{*icon, {}};
    if (icon->contains(QLatin1Char('/')))
        return std::nullopt;
    QString name = *icon;
    for (const char *extension : {".png", ".svg", ".xpm"}) {
        if (name.endsWith(QLatin1String(extension))) {
            // Each of the three extensions is four characters long. Only one is removed:
            // "tool.png.svg" becomes "tool.png", and a bare ".png" leaves nothing and is refused
            // below.
            name.chop(4);
            break;
        }
    }
    if (name.isEmpty())
        return std::nullopt;
    return EntryIcon{{}, name};
}

QImage desktopEntryImage(const QString &entry, int side)
{
    const auto icon = entryIcon(entry);
    if (!icon)
        return {};
    if (!icon->file.isEmpty())
        return readImage(icon->file, side);
    // Held until the pixmap is drawn, since drawing goes through the loader's caches as well as
    // the lookup does.
    QMutexLocker locker(&iconLock());
    const QIcon themed = QIcon::fromTheme(icon->name);
    if (themed.isNull())
        return {};
    // The icon loader never draws a fixed-size image larger than it is.
    const QImage image = themed.pixmap(QSize(side, side), 1.0).toImage();
    if (image.isNull() || image.width() == side || image.height() == side)
        return image;
    return image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

} // namespace

AppIconProvider::AppIconProvider() : QQuickImageProvider(QQuickImageProvider::Image)
{
    prepareIconTheme();
}

void AppIconProvider::prepareIconTheme()
{
    QMutexLocker locker(&iconLock());
    // What the platform theme gave, taken before the first change.
    static const QStringList platformPaths = QIcon::themeSearchPaths();
    static const QStringList platformFallbackPaths = QIcon::fallbackSearchPaths();
    // Kept from the first call, so a "hicolor" set further down is not taken for the platform's
    // own choice on a later call.
    static const bool platformNamesTheme = !QIcon::themeName().isEmpty();
    static const bool platformNamesFallback = !QIcon::fallbackThemeName().isEmpty();

    const QString home = HomeFolder::real();
    const QStringList dataFolders = AppLocations::desktopDataFolders(home);
    QStringList paths;
    QStringList fallbackPaths;
    // Keeps the first occurrence, so the order of the calls is the search order: the home folder,
    // then the data folders, then what the platform gave.
    const auto add = [](QStringList &list, const QString &folder) {
        if (!list.contains(folder))
            list << folder;
    };
    add(paths, Paths::join(home, QStringLiteral(".icons")));
    for (const QString &folder : dataFolders) {
        add(paths, Paths::join(folder, QStringLiteral("icons")));
        add(fallbackPaths, Paths::join(folder, QStringLiteral("pixmaps")));
    }
    for (const QString &folder : platformPaths)
        add(paths, folder);
    for (const QString &folder : platformFallbackPaths)
        add(fallbackPaths, folder);

    // Setting the paths makes Qt drop the themes it has loaded, so a repeated call with unchanged
    // folders leaves them alone.
    if (QIcon::themeSearchPaths() != paths)
        QIcon::setThemeSearchPaths(paths);
    if (QIcon::fallbackSearchPaths() != fallbackPaths)
        QIcon::setFallbackSearchPaths(fallbackPaths);
    // The theme every other theme falls back to.
    const QString hicolor = QStringLiteral("hicolor");
    if (!platformNamesFallback && QIcon::fallbackThemeName() != hicolor)
        QIcon::setFallbackThemeName(hicolor);
    if (!platformNamesTheme && QIcon::themeName() != hicolor)
        QIcon::setThemeName(hicolor);
}

QImage AppIconProvider::icon(const QString &applicationPath, int side)
{
    // Bounds the memory one request can take; 1024 itself is allowed.
    if (side <= 0 || side > 1024)
        return {};
    if (applicationPath.endsWith(QLatin1String(".app"))) {
        const auto file = bundleIconPath(applicationPath);
        return file ? readImage(*file, side) : QImage();
    }
    if (applicationPath.endsWith(QLatin1String(".desktop")))
        return desktopEntryImage(applicationPath, side);
    return {};
}

// Follows the same routes as `icon`, but stops before anything is decoded or drawn.
bool AppIconProvider::hasIcon(const QString &applicationPath)
{
    if (applicationPath.endsWith(QLatin1String(".app"))) {
        const auto file = bundleIconPath(applicationPath);
        return file && canReadImage(*file);
    }
    if (!applicationPath.endsWith(QLatin1String(".desktop")))
        return false;
    const auto icon = entryIcon(applicationPath);
    if (!icon)
        return false;
    if (!icon->file.isEmpty())
        return canReadImage(icon->file);
    QMutexLocker locker(&iconLock());
    return !QIcon::fromTheme(icon->name).isNull();
}

QImage AppIconProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    // The path travels percent-encoded in the image URL: "%2Fopt%2FTool.app" becomes
    // "/opt/Tool.app".
    const QString path = QUrl::fromPercentEncoding(id.toUtf8());
    // The larger dimension counts, so 48x0 asks for 48. Without a valid size the side is 32, while
    // 0x0 is valid and gives a null image.
    const int side = requestedSize.isValid() ? std::max(requestedSize.width(), requestedSize.height()) : 32;
    const QImage image = icon(path, side);
    // Reports the size of the image returned, which can be narrower or lower than the side asked
    // for when the icon is not square.
    if (size)
        *size = image.size();
    return image;
}
