/*
 * Finds AppImage files in a few folders, describes them with the help of desktop entries, and
 * collects names for matching them to other data. Listing first reads the desktop entries once,
 * then walks the folders and passes each candidate file to the same function that reads a single
 * AppImage. That function looks for the entry that launches the file and falls back to the file
 * name when no entry supplies a name. The two name sets are case-folded by one helper, so they can
 * be compared directly. No state is kept between calls, and folders or files that cannot be read
 * are left out silently.
 */
#include "Platform/AppImages.h"

#include "Foundation/UniqueFd.h"
#include "Platform/FileIO.h"
#include "Platform/Paths.h"
#include "Platform/Workspace.h"
#include "Platform/NativePath.h"

#include <QRegularExpression>

#include <algorithm>
#include <set>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace AppImages {

namespace {

// The plain names in a folder (the folder itself may be a link: it belongs to the system or
// lies at the home folder's top), sorted; at most `limit`.
QStringList folderNames(const QString &folder, int limit)
{
    // Without O_NOFOLLOW a folder that is a link is opened through it; a missing or unreadable
    // folder then simply counts as empty.
    const int fd = ::open(NativePath::encode(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return {};
    const QStringList names = FileIO::entryNames(fd, limit);
    ::close(fd);
    return names;
}

bool isUsableName(const QString &name)
{
    // Refusing a leading dot also rules out "." and "..", so an accepted name cannot step out of
    // the folder it is joined to.
    return !name.isEmpty() && !name.startsWith(QLatin1Char('.')) && !name.contains(QLatin1Char('/'))
           && !name.contains(QChar(u'\0'));
}

void addName(QSet<QString> &names, const QString &name)
{
    const QString trimmed = name.trimmed();
    if (isUsableName(trimmed))
        names.insert(trimmed.toCaseFolded());
}

} // namespace

Folders Folders::defaults(const QString &home)
{
    return {{Paths::join(home, QStringLiteral("Applications")), Paths::join(home, QStringLiteral("AppImages")),
             Paths::join(home, QStringLiteral(".local/bin")), QStringLiteral("/Applications")},
            Paths::join(home, QStringLiteral(".local/share/applications"))};
}

bool isAppImageFileName(QStringView fileName)
{
    // The suffix has 9 characters, so the name needs at least 10: "a.AppImage" passes and a bare
    // ".AppImage" does not.
    return fileName.size() > 9 && fileName.endsWith(QLatin1String(".AppImage"), Qt::CaseInsensitive);
}

// "Krita-5.2.2-x86_64.AppImage" loses its suffix, then "-x86_64", and is then cut at "-5", which
// leaves "Krita".
QString nameFromFileName(const QString &fileName)
{
    QString name = fileName;
    if (isAppImageFileName(name))
        name.chop(9);
    // The architecture must go before the version search, which would otherwise take the "_6" in
    // "Foo-x86_64" for a version and leave "Foo-x86".
    static const QRegularExpression architecture(QStringLiteral("[-_.](x86[-_]64|amd64|aarch64|arm64|armhf|i[36]86)$"),
                                                 QRegularExpression::CaseInsensitiveOption);
    name.remove(architecture);
    static const QRegularExpression version(QStringLiteral("[-_. ]v?[0-9]"));
    const QRegularExpressionMatch match = version.match(name);
    // A match at position 0 is ignored, since cutting there would leave no name at all.
    if (match.hasMatch() && match.capturedStart() > 0)
        name.truncate(match.capturedStart());
    // "-x86_64.AppImage" is used up entirely by the steps above, so the full file name is returned
    // instead.
    return name.isEmpty() ? fileName : name;
}

QList<DesktopEntry> desktopEntries(const QString &folder, int limit)
{
    QList<DesktopEntry> entries;
    // This descriptor only anchors the file checks below; O_PATH cannot list a directory, so
    // folderNames opens the folder again for reading.
    const int fd = ::open(NativePath::encode(folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return entries;
    const UniqueFd parent(fd);
    // The limit counts all names in the folder, not just desktop entries, so other files use it up
    // as well.
    for (const QString &name : folderNames(folder, limit)) {
        // ".desktop" has 8 characters, so a file with nothing before the suffix is skipped, as its
        // id would be empty.
        if (!name.endsWith(QLatin1String(".desktop")) || name.size() <= 8 || name.startsWith(QLatin1Char('.')))
            continue;
        const auto info = FileStat::infoAt(parent.get(), NativePath::encode(name).constData());
        if (!info || !info->isRegularFile())
            continue;
        const QString path = Paths::join(folder, name);
        const auto fields = Workspace::desktopEntryFields(path);
        if (!fields)
            continue;
        entries.append({path, name.chopped(8), *fields});
    }
    return entries;
}

std::optional<DesktopEntry> entryFor(const QList<DesktopEntry> &entries, const QString &path)
{
    const QString standard = Paths::standardize(path);
    const auto names = [&](const QString &program) {
        // An empty program never matches; this covers a missing TryExec as well as an Exec line
        // that yields no program.
        return !program.isEmpty() && (program == path || Paths::standardize(program) == standard);
    };
    // The first match wins, so with several entries for one file the order of the list decides.
    for (const DesktopEntry &entry : entries) {
        // TryExec is a plain path, Exec a command line; GLib reads them so.
        if (names(entry.fields.value(QStringLiteral("TryExec")))
            || names(Workspace::execProgramPath(entry.fields.value(QStringLiteral("Exec"))).value_or(QString())))
            return entry;
    }
    return std::nullopt;
}

std::optional<AppImage> read(const QString &path, const QList<DesktopEntry> &entries)
{
    const auto info = FileStat::info(path);
    // One execute bit, whether for owner, group or others, is enough; it need not be one that
    // applies to the current user.
    if (!info || !info->isRegularFile() || (info->mode & 0111) == 0)
        return std::nullopt;
    AppImage app;
    app.path = path;
    app.identity = info->identity;
    app.bytes = info->allocatedSize;
    app.entry = entryFor(entries, path);
    if (app.entry) {
        const auto &fields = app.entry->fields;
        // A name made only of spaces counts as missing after trimming, so the next source is
        // tried.
        app.name = fields.value(QStringLiteral("X-AppImage-Name")).trimmed();
        if (app.name.isEmpty())
            app.name = fields.value(QStringLiteral("Name")).trimmed();
        app.version = fields.value(QStringLiteral("X-AppImage-Version")).trimmed();
    }
    if (app.name.isEmpty())
        app.name = nameFromFileName(Paths::lastComponent(path));
    return app;
}

QList<AppImage> list(const Folders &folders, const std::function<bool()> &isCancelled)
{
    // Read once for the whole listing, because each file is matched against the same entries.
    const QList<DesktopEntry> entries = desktopEntries(folders.desktopEntries);
    QList<AppImage> found;
    // A searched folder may be a link to another: each file once, by device and inode.
    std::set<std::pair<quint64, quint64>> seen;
    for (const QString &root : folders.roots) {
        for (const QString &name : folderNames(root, 20'000)) {
            if (isCancelled && isCancelled())
                return found;
            if (!isAppImageFileName(name) || name.startsWith(QLatin1Char('.')))
                continue;
            auto app = read(Paths::join(root, name), entries);
            // Device and inode are needed together, as inode numbers repeat across file systems.
            // The first path found is kept, and hard links to one file also collapse into one
            // result.
            if (app && seen.insert({app->identity.device, app->identity.inode}).second)
                found.append(std::move(*app));
        }
    }
    return found;
}

QSet<QString> ownNames(const AppImage &app)
{
    QSet<QString> names;
    addName(names, app.name);
    // Added even when an entry supplied the name, since the two can differ; equal names merge in
    // the set.
    addName(names, nameFromFileName(Paths::lastComponent(app.path)));
    if (app.entry)
        addName(names, app.entry->fields.value(QStringLiteral("StartupWMClass")));
    return names;
}

QSet<QString> claimedNames(const QList<DesktopEntry> &entries, const QString &own)
{
    QSet<QString> names;
    for (const DesktopEntry &entry : entries) {
        // An empty own path excludes nothing, so every entry contributes its names.
        if (!own.isEmpty() && entry.path == own)
            continue;
        addName(names, entry.id);
        // For "org.kde.krita" this adds "krita"; an id without dots gives the same name again,
        // which the set absorbs.
        addName(names, entry.id.section(QLatin1Char('.'), -1));
        addName(names, entry.fields.value(QStringLiteral("Name")));
        addName(names, entry.fields.value(QStringLiteral("StartupWMClass")));
        const QString icon = entry.fields.value(QStringLiteral("Icon"));
        // An absolute Icon is the path of an image file and not a name.
        if (!icon.startsWith(QLatin1Char('/')))
            addName(names, icon);
        if (const auto program = Workspace::execProgramPath(entry.fields.value(QStringLiteral("Exec"))))
            addName(names, Paths::lastComponent(*program));
    }
    return names;
}

} // namespace AppImages
