/*
 * Supplies junk items held in memory and small files on disk for model tests. writeAppBundle fills
 * an XML template and hands it to writeFile, which makes the folders, while item only fills a
 * struct and touches no disk.
 */
#include "support/ModelsFixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace ModelsFixtures {

JunkItem item(const QString &path, JunkCategory category, qint64 size, const QString &ruleID, const QString &ruleTitle)
{
    JunkItem out;
    // Each call draws a new id, so two items with the same path still differ by id.
    out.id = QUuid::createUuid();
    out.url = path;
    out.category = category;
    out.ruleID = ruleID;
    out.ruleTitle = ruleTitle;
    out.kind = ItemKind::file;
    out.allocatedSize = size;
    out.risk = Risk::safe;
    out.reason = QStringLiteral("可重建");
    return out;
}

QString writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(content);
    // The path comes back whether or not the file could be written, so a caller can use the call
    // inline.
    return path;
}

QByteArray binaryInfoPlist()
{
    return QByteArray::fromBase64(
        "YnBsaXN0MDDVAQIDBAUGCQoLDFNBcnJfEBJDRkJ1bmRsZUlkZW50aWZpZXJfEA9DRkJ1bmRsZVZlcnNpb25URmxhZ18Q"
        "FkxTTWluaW11bVN5c3RlbVZlcnNpb26iBwgjP/gAAAAAAABReF8QEmNvbS5leGFtcGxlLkJpbmFyeVI0MgkQCggTFyw+"
        "Q1xfaGp/goMAAAAAAAABAQAAAAAAAAANAAAAAAAAAAAAAAAAAAAAhQ==");
}

QString writeAppBundle(const QString &folder, const QString &name, const QString &bundleIdentifier)
{
    const QString bundle = folder + QLatin1Char('/') + name + QStringLiteral(".app");
    // Both values go in through one arg call, so a "%2" inside the identifier stays as text and is
    // not replaced by the name. Escaping keeps characters such as & from breaking the XML.
    const QString plist = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                         "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                                         "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                                         "<plist version=\"1.0\">\n<dict>\n"
                                         "  <key>CFBundleIdentifier</key>\n  <string>%1</string>\n"
                                         "  <key>CFBundleName</key>\n  <string>%2</string>\n"
                                         "</dict>\n</plist>\n")
                              .arg(bundleIdentifier.toHtmlEscaped(), name.toHtmlEscaped());
    writeFile(bundle + QStringLiteral("/Contents/Info.plist"), plist.toUtf8());
    return bundle;
}

} // namespace ModelsFixtures
