/*
 * Builds the folders, files, links and timestamps that a scan runs over, plus rules and Xcode
 * property lists to go with them. The builders keep no state of their own; the file system
 * connects them. writeXcodeArchive uses writeFile for its payload and takes the property list as
 * ready bytes, which xcodeInfoPlist can supply. Builders that return a path return it even when
 * creating the entry failed, so a failure shows only in what a test finds there later.
 */
#include "EngineFixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace EngineFixtures {

QString writeFile(const QString &path, qint64 size)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // Opening for writing truncates, so a second call on the same path replaces the content
    // instead of adding to it.
    if (file.open(QIODevice::WriteOnly))
        file.write(QByteArray(size, 'c'));
    return path;
}

QString makeFolder(const QString &path)
{
    QDir().mkpath(path);
    return path;
}

bool makeLink(const QString &target, const QString &link)
{
    QDir().mkpath(QFileInfo(link).absolutePath());
    // The target is stored as given and need not exist; a relative one resolves from the link's
    // folder. An entry already at the link path makes this fail.
    return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) == 0;
}

bool setModified(const QString &path, qint64 secondsSinceEpoch)
{
    const timespec times[2] = {{secondsSinceEpoch, 0}, {secondsSinceEpoch, 0}};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

qint64 allocatedSize(const QString &path)
{
    struct stat st
    { };
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    // st_blocks counts units of 512 bytes whatever the file system's block size, so 8 blocks give
    // 4096.
    return qint64(st.st_blocks) * 512;
}

ScanRule rule(const QString &id, const QStringList &includes, const QStringList &excludes,
              std::optional<qint64> minAgeDays)
{
    ScanRule out;
    out.id = id;
    out.title = QStringLiteral("规则 ") + id;
    out.category = JunkCategory::cache;
    out.risk = Risk::safe;
    out.requirement = RuleRequirement::none;
    out.includes = includes;
    out.excludes = excludes;
    out.minAgeDays = minAgeDays;
    out.reason = QStringLiteral("原因 ") + id;
    out.consequence = QStringLiteral("后果 ") + id;
    return out;
}

QByteArray xcodeInfoPlist(const std::optional<QString> &applicationPath, const std::optional<QString> &version,
                          const std::optional<QString> &build, const std::optional<QString> &identifier)
{
    QByteArray properties;
    const auto add = [&properties](const char *key, const std::optional<QString> &value) {
        // A present but empty value still writes its key, with an empty string; only an absent one
        // drops the key. Escaping keeps a value such as A&B from breaking the XML.
        if (value)
            properties += QByteArray("<key>") + key + "</key><string>" + value->toHtmlEscaped().toUtf8() + "</string>";
    };
    add("ApplicationPath", applicationPath);
    add("CFBundleShortVersionString", version);
    add("CFBundleVersion", build);
    add("CFBundleIdentifier", identifier);
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                      "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                      "<plist version=\"1.0\"><dict><key>ApplicationProperties</key><dict>")
           + properties + "</dict><key>Name</key><string>Archive</string></dict></plist>\n";
}

QString writeXcodeArchive(const QString &archivePath, const std::optional<QByteArray> &infoPlist)
{
    QDir().mkpath(archivePath + QStringLiteral("/Products/Applications"));
    writeFile(archivePath + QStringLiteral("/Products/Applications/App.bin"), 8192);
    if (infoPlist) {
        QFile file(archivePath + QStringLiteral("/Info.plist"));
        if (file.open(QIODevice::WriteOnly))
            file.write(*infoPlist);
    }
    return archivePath;
}

} // namespace EngineFixtures
