#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Sets an environment variable for the lifetime of the object and puts the old value back.
class PlatformScopedEnvironment
{
public:
    PlatformScopedEnvironment(const char *name, const QString &value);
    ~PlatformScopedEnvironment();
    PlatformScopedEnvironment(const PlatformScopedEnvironment &) = delete;
    PlatformScopedEnvironment &operator=(const PlatformScopedEnvironment &) = delete;

private:
    QByteArray m_name;
    std::optional<QByteArray> m_previous;
};

// Small file builders for platform tests; each creates missing parent folders.
bool platformWriteFile(const QString &path, const QByteArray &content = "x");
QByteArray platformReadFile(const QString &path);
// The hicolor icon theme's index.theme as hicolor-icon-theme 0.17-2 ships it, cut to the
// folders 48x48/apps and scalable/apps.
QByteArray platformHicolorIndex();
// True when the process can ignore permission bits (root), where permission tests are moot.
bool platformBypassesPermissions();
