/*
 * Locates the application's own data folder and creates it on demand. Asking for the path alone
 * touches nothing on disk; ensuring it creates each missing level and returns either the path or
 * the first error.
 */
#include "Platform/AppSupport.h"

#include "Platform/HomeFolder.h"
#include "Platform/Paths.h"
#include "Platform/NativePath.h"

#include <QStandardPaths>
#include <QStringList>

#include <cerrno>
#include <sys/stat.h>

namespace AppSupport {

QString folder()
{
    QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty())
        data = Paths::join(HomeFolder::real(), QStringLiteral(".local/share"));
    return Paths::join(Paths::standardize(data), QStringLiteral("Corvane"));
}

// Creates the path level by level. The mode, reduced by the process umask, applies only to folders
// made here; existing ones keep theirs.
std::optional<PlatformError> makePath(const QString &path, unsigned mode)
{
    const QString target = Paths::standardize(path);
    const auto parts = QStringView(target).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // A relative "a/b" is built as "./a" and then "./a/b", an absolute one from the root.
    QString current = target.startsWith(QLatin1Char('/')) ? QString() : QStringLiteral(".");
    for (const auto &part : parts) {
        current += QLatin1Char('/');
        current += part;
        const QByteArray encoded = NativePath::encode(current);
        if (::mkdir(encoded.constData(), mode) == 0)
            continue;
        // Kept at once, because the stat call below can overwrite errno.
        const int error = errno;
        struct stat st
        { };
        // An existing folder is fine, also through a link, since stat follows links. A plain file
        // or a dangling link in the way is reported as EEXIST.
        if (error == EEXIST && ::stat(encoded.constData(), &st) == 0 && S_ISDIR(st.st_mode))
            continue;
        return PlatformError::fromErrno(error, PlatformError::FileOperation::write, current);
    }
    return std::nullopt;
}

Expected<QString, PlatformError> ensureFolder()
{
    const QString path = folder();
    if (auto error = makePath(path, 0700))
        return Unexpected{*error};
    return path;
}

} // namespace AppSupport
