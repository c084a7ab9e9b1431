#pragma once

#include <QQuickImageProvider>

// Application icons for QML: "image://appicon/<percent-encoded application path>". The path is
// an "X.app" bundle (its Info.plist names the icon file in Contents/Resources) or an
// application desktop entry (its Icon key: an absolute image path or a theme icon name).
// Anything unreadable gives an empty image, so the caller shows its own symbol.
class AppIconProvider : public QQuickImageProvider
{
public:
    static constexpr const char *providerID = "appicon";

    AppIconProvider();

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;

    // The icon of one application at about `side` pixels; null when there is none.
    static QImage icon(const QString &applicationPath, int side);
};
