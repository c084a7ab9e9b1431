#pragma once

#include <QQuickImageProvider>

// Application icons for QML: "image://appicon/<percent-encoded application path>". The path is
// an "X.app" bundle (its Info.plist names the icon file in Contents/Resources) or an
// application desktop entry (its Icon key: an absolute image path, else an icon name looked
// up as the desktop does, through the icon theme and its fallbacks). Anything unreadable gives
// an empty image, which Qt Quick reports as a failure: callers ask only for applications that
// `hasIcon` answers true for, and show their own symbol otherwise.
//
// The theme lookup uses Qt's icon loader with the freedesktop search path of the desktop's
// data folders (AppLocations::desktopDataFolders: XDG data folders and Flatpak exports),
// "icons" below each and ~/.icons, the "hicolor" theme when the platform names none, and the
// "pixmaps" folders for icons outside any theme. All work on icons here is serialised, so the
// provider may run on Qt Quick's image thread.
class AppIconProvider : public QQuickImageProvider
{
public:
    static constexpr const char *providerID = "appicon";

    // Prepares the icon theme's search path (prepareIconTheme).
    AppIconProvider();

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;

    // The icon of one application at about `side` pixels; null when there is none.
    static QImage icon(const QString &applicationPath, int side);

    // Whether `icon` would find an image for the application, without drawing it.
    static bool hasIcon(const QString &applicationPath);

    // Sets Qt's icon theme search path, fallback path and, when the platform names none, the
    // theme from the desktop's data folders of the real home as they are now; the folders that
    // the platform theme already gave stay after them. Main thread.
    static void prepareIconTheme();
};
