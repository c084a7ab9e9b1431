/*
 * Loads and saves one small versioned JSON object per file, the common ground of the startup
 * caches. Reading passes a size limit, a parse and a version check in that order, and a failure at
 * any of them comes back as no object. Writing stamps the version that a later read compares, so
 * raising a caller's number turns its older files into none.
 */
#include "Platform/Gui/StartupFile.h"
#include "Platform/FileIO.h"
#include "Platform/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QStandardPaths>

#include <cmath>

namespace StartupFile {

std::optional<QJsonObject> read(const QString &path, qint64 maximumBytes, int version, QString *error)
{
    // Cleared first, so that no object with an empty message means that there was no file.
    if (error)
        error->clear();
    const auto content = FileIO::readAll(path, maximumBytes);
    if (!content) {
        const PlatformError &failure = content.error();
        // No file yet is no error.
        const bool missing =
            failure.domain == QLatin1String(ErrorDomain::cocoa) && failure.code == CocoaError::fileReadNoSuchFile;
        if (error && !missing)
            *error = QStringLiteral("%1: %2").arg(path, failure.localizedDescription);
        return std::nullopt;
    }
    const auto damaged = [&](const QString &why) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, why);
        return std::nullopt;
    };
    QJsonParseError parse{};
    const QJsonDocument document = QJsonDocument::fromJson(content.value(), &parse);
    if (parse.error != QJsonParseError::NoError)
        return damaged(parse.errorString());
    QJsonObject top = document.object();
    // A top-level array gives an empty object, and a missing or non-numeric version reads as 0;
    // both are turned away as long as the caller's version is not 0.
    if (top.value(QLatin1String("version")).toInt() != version)
        return damaged(QStringLiteral("not version %1").arg(version));
    return top;
}

bool write(const QString &path, QJsonObject object, int version, QString *error)
{
    object.insert(QStringLiteral("version"), version);
    const QByteArray content = QJsonDocument(object).toJson(QJsonDocument::Compact);
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) { // text path: own file
        if (error)
            *error = QStringLiteral("%1: the folder could not be made").arg(path);
        return false;
    }
    if (const auto failure = FileIO::writeAtomically(path, content)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, failure->localizedDescription);
        return false;
    }
    return true;
}

bool isWholeNumber(const QJsonValue &value, double least, double most)
{
    // isDouble() is what turns away strings and the like, not the -1. In [1, 512], 14 passes,
    // while 14.5 fails because it truncates to 14.
    const double number = value.toDouble(-1);
    return value.isDouble() && number >= least && number <= most && std::trunc(number) == number;
}

QString defaultPath(const QString &name)
{
    return Paths::join(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation),
                       QStringLiteral("Corvane/") + name);
}

} // namespace StartupFile
