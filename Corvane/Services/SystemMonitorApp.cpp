/*
 * Picks one installed desktop entry that calls itself a system monitor and hands it to a launcher.
 * findInstalled builds the folder list and the desktop names from the session, and find walks the
 * folders in turn, reads their entries through desktopEntryKeys, filters them and ranks what is
 * left. The order of the folders matters, because the first one holding an id settles that id for
 * those after it. open then builds the argument list for the chosen entry and leaves the starting
 * to the launcher it is given.
 */
#include "Services/SystemMonitorApp.h"

#include "Platform/AppLocations.h"
#include "Platform/FileIO.h"
#include "Platform/FolderWalker.h"
#include "Platform/HomeFolder.h"
#include "Platform/Paths.h"

#include <algorithm>

namespace SystemMonitorApp {

namespace {

// A desktop entry is a few kilobytes; anything far larger is not one.
constexpr qint64 maximumEntryBytes = 256 * 1024;

QStringList listValue(const QString &value)
{
    return value.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

// The comparison is exact, so "True", "1" and the empty value of a missing key count as false.
bool isTrue(const QString &value)
{
    return value.trimmed() == QLatin1String("true");
}

struct Candidate
{
    Entry entry;
    int rank = 1; // 0: made for a running desktop
    qsizetype order = 0;
};

} // namespace

QMap<QString, QString> desktopEntryKeys(QByteArrayView text)
{
    QMap<QString, QString> keys;
    bool inGroup = false;
    for (const QByteArray &raw : text.toByteArray().split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        if (line.startsWith('[')) {
            inGroup = line == "[Desktop Entry]";
            continue;
        }
        if (!inGroup)
            continue;
        const qsizetype equals = line.indexOf('=');
        if (equals <= 0)
            continue;
        const QString key = QString::fromUtf8(line.first(equals).trimmed());
        if (key.contains(QLatin1Char('[')))
            continue;
        // The split is at the first '=', so "Exec=run a=b" gives the value "run a=b". A key
        // repeated in the group keeps its last value, since insert replaces.
        keys.insert(key, QString::fromUtf8(line.sliced(equals + 1).trimmed()));
    }
    return keys;
}

std::optional<Entry> find(const QStringList &applicationFolders, const QStringList &currentDesktops)
{
    // Lower case on both sides makes the name matching ignore case. Empty names must go, because
    // contains("") is true for any id and would rank every entry as made for this desktop.
    QStringList desktops;
    for (const QString &desktop : currentDesktops)
        if (!desktop.isEmpty())
            desktops << desktop.toLower();
    QStringList seen;
    QList<Candidate> candidates;
    for (const QString &folder : applicationFolders) {
        const QString prefix = Paths::standardize(folder);
        FolderWalker walker(prefix);
        if (!walker.open())
            continue;
        QList<Entry> found;
        walker.walk([&](const FolderWalker::Entry &item) {
            // This test comes before the one for directories, so a folder beyond the limit is not
            // entered and the walk stays shallow.
            if (item.depth() > 3)
                return FolderWalker::Action::next;
            if (item.type() == FolderWalker::Type::directory)
                return FolderWalker::Action::enter;
            const QString name = item.name();
            // The suffix itself has 8 characters; a file named just ".desktop" would leave an
            // empty id.
            if (!name.endsWith(QLatin1String(".desktop")) || name.size() == 8)
                return FolderWalker::Action::next;
            // With the folder "/usr/share/applications" (23 characters),
            // "/usr/share/applications/kde/monitor.desktop" is cut to "kde/monitor.desktop", then
            // "kde/monitor", and ends as "kde-monitor".
            QString id = item.path().mid(prefix.size() + 1);
            id.chop(8);
            id.replace(QLatin1Char('/'), QLatin1Char('-'));
            found.append({id, item.path()});
            return FolderWalker::Action::next;
        });
        // Sorting makes the outcome independent of the order in which the walk meets the files.
        std::stable_sort(found.begin(), found.end(), [](const Entry &a, const Entry &b) { return a.id < b.id; });
        for (const Entry &entry : found) {
            // The first folder that has an id decides for it, also when its entry is hidden.
            if (seen.contains(entry.id))
                continue;
            // Recorded before the file is read, so an unreadable entry also shadows the same id in
            // later folders.
            seen << entry.id;
            const auto bytes = FileIO::readAll(entry.path, maximumEntryBytes);
            if (!bytes)
                continue;
            const QMap<QString, QString> keys = desktopEntryKeys(bytes.value());
            if (keys.value(QStringLiteral("Type")) != QLatin1String("Application")
                || isTrue(keys.value(QStringLiteral("Hidden"))) || isTrue(keys.value(QStringLiteral("NoDisplay"))))
                continue;
            const QStringList categories = listValue(keys.value(QStringLiteral("Categories")));
            if (!categories.contains(QStringLiteral("System")) || !categories.contains(QStringLiteral("Monitor")))
                continue;
            QStringList only;
            for (const QString &name : listValue(keys.value(QStringLiteral("OnlyShowIn"))))
                only << name.toLower();
            QStringList hidden;
            for (const QString &name : listValue(keys.value(QStringLiteral("NotShowIn"))))
                hidden << name.toLower();
            const auto running = [&desktops](const QStringList &names) {
                return std::any_of(names.begin(), names.end(),
                                   [&desktops](const QString &name) { return desktops.contains(name); });
            };
            // An empty OnlyShowIn sets no limit, while NotShowIn excludes even an entry that
            // OnlyShowIn admits. With no known desktops, an entry that has OnlyShowIn is dropped.
            if ((!only.isEmpty() && !running(only)) || running(hidden))
                continue;
            const QString loweredID = entry.id.toLower();
            const bool own =
                running(only) || std::any_of(desktops.begin(), desktops.end(), [&loweredID](const QString &desktop) {
                    return loweredID.contains(desktop);
                });
            candidates.append({entry, own ? 0 : 1, candidates.size()});
        }
    }
    if (candidates.isEmpty())
        return std::nullopt;
    // The sort must be stable: candidates of equal rank keep the folder and id order in which they
    // were added.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate &a, const Candidate &b) { return a.rank < b.rank; });
    return candidates.first().entry;
}

std::optional<Entry> findInstalled()
{
    QStringList folders;
    for (const QString &data : AppLocations::xdgDataFolders(HomeFolder::real()))
        folders << Paths::join(data, QStringLiteral("applications"));
    return find(folders, QString::fromUtf8(qgetenv("XDG_CURRENT_DESKTOP")).split(QLatin1Char(':'), Qt::SkipEmptyParts));
}

bool open(const Entry &entry, const Launcher &launcher, const QString &gioPath)
{
    // Calling an empty std::function would throw, so a missing launcher is answered with false.
    if (!launcher || entry.path.isEmpty())
        return false;
    return launcher(gioPath, {QStringLiteral("launch"), entry.path});
}

} // namespace SystemMonitorApp
