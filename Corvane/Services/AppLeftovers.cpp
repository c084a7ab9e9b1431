/*
 * Searches the home folder for files an application left behind and returns them with size, label
 * and identity. The searches by identifier, by Flatpak id and by name differ only in the candidate
 * names they form. Each candidate goes through one probe, which opens the folders on the way one
 * by one and drops links, missing entries and empty ones. A last step removes protected paths and
 * sorts by size. The search by name also needs the names that others claim, which a separate
 * function gathers from desktop entries and the process table before the search. Nothing here
 * moves or deletes a file.
 */
#include "Services/AppLeftovers.h"

#include "Foundation/Saturating.h"
#include "Foundation/UniqueFd.h"
#include "Platform/AppImages.h"
#include "Platform/AppLocations.h"
#include "Platform/FileIO.h"
#include "Platform/Flatpak.h"
#include "Platform/Paths.h"
#include "Platform/ProcessTable.h"
#include "Platform/Workspace.h"
#include "Services/FileSize.h"
#include "Services/PathProtector.h"
#include "Platform/NativePath.h"

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace AppLeftovers {

namespace {

// The folder below `home` (relative path of plain names), opened without following a link
// in any of its components; -1 when that fails. The home folder itself is the system's.
int openBelowHome(const QString &home, const QString &relative)
{
    // O_PATH gives a handle that only marks a place for the calls below and needs no read
    // permission on the folder. A home folder that is itself a link still opens, since O_NOFOLLOW
    // is set only for the components below it. The caller owns the returned descriptor.
    int folder = ::open(NativePath::encode(home).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    for (const QString &component : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        // Catches a failed open of the home folder as well as a failed step before this one, so
        // openat never gets -1 as its folder.
        if (folder < 0)
            break;
        const int next =
            ::openat(folder, NativePath::encode(component).constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ::close(folder);
        // The old folder is closed by now, so one descriptor at most stays open between steps. A
        // failed step stores -1 here, which ends the loop and becomes the result.
        folder = next;
    }
    return folder;
}

// The entry `name` of the folder `folder` below `home`, as a leftover of that kind; nothing when
// it is missing, a link or empty.
std::optional<AppLeftover> probe(const QString &home, const QString &folder, const QString &name, const QString &kind,
                                 const std::function<bool()> &isCancelled)
{
    // The name must stay a single component: with "../x" the lookup would leave the folder that
    // was opened so carefully.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.contains(QLatin1Char('/')))
        return std::nullopt;
    const UniqueFd parent(openBelowHome(home, folder));
    if (parent.get() < 0)
        return std::nullopt;
    struct stat st;
    // The lookup starts from the opened parent and not from a path, so no link on the way can
    // redirect it.
    if (::fstatat(parent.get(), NativePath::encode(name).constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    const FileStat::Info info = FileStat::fromStat(st);
    if (info.isSymbolicLink())
        return std::nullopt;
    const QString path = Paths::join(Paths::join(home, folder), name);
    qint64 bytes = 0;
    // A folder's own stat does not tell what it holds, so its contents are walked and added up;
    // another entry is sized from the stat already taken.
    if (info.isDirectory()) {
        bytes = FileSize::directoryStats(path, isCancelled ? FileSize::CancelTest(isCancelled) : FileSize::CancelTest())
                    .bytes;
    } else {
        bytes = info.allocatedSize;
    }
    // Also drops a folder that holds nothing but empty files, and so keeps the rule that a
    // leftover's bytes are above 0.
    if (bytes <= 0)
        return std::nullopt;
    // The identity comes from the stat taken before the sizing, so a later move can tell whether
    // the entry was replaced since then.
    return AppLeftover{QUuid::createUuid(), path, bytes, kind, false, info.identity};
}

// Largest first; what the junk clean may never move (personal folders, secret stores) goes.
void settle(const QString &home, QList<AppLeftover> &found)
{
    const PathProtector protector(home);
    found.removeIf([&](const AppLeftover &leftover) { return !protector.isCleanable(leftover.path); });
    // Stable, so equal sizes keep the order in which they were found: 40, 70, 40 becomes 70, then
    // the first 40, then the second.
    std::stable_sort(found.begin(), found.end(),
                     [](const AppLeftover &a, const AppLeftover &b) { return a.bytes > b.bytes; });
}

// The names in a folder below `home` (opened without following links); at most `limit`.
QStringList namesBelowHome(const QString &home, const QString &folder, int limit)
{
    // A folder that is missing, or reached through a link, gives the same empty list as one
    // without entries.
    const int fd = openBelowHome(home, folder);
    if (fd < 0)
        return {};
    const QStringList names = FileIO::entryNames(fd, limit);
    ::close(fd);
    return names;
}

} // namespace

const QSet<QString> &sharedFolderNames()
{
    // Folders of the desktop and its services in ~/.config, ~/.cache and ~/.local/share.
    static const QSet<QString> names = [] {
        // Filled once, on the first call. The entries are case-folded, so a lookup must fold its
        // name first or it can miss.
        QSet<QString> folded;
        for (const char *name : {"applications",
                                 "autostart",
                                 "dconf",
                                 "desktop-directories",
                                 "evolution",
                                 "flatpak",
                                 "fontconfig",
                                 "fonts",
                                 "gnome-shell",
                                 "gnome-session",
                                 "gtk-2.0",
                                 "gtk-3.0",
                                 "gtk-4.0",
                                 "gvfs",
                                 "gvfs-metadata",
                                 "icons",
                                 "ibus",
                                 "keyrings",
                                 "menus",
                                 "mime",
                                 "nautilus",
                                 "pipewire",
                                 "pulse",
                                 "recently-used.xbel",
                                 "sounds",
                                 "systemd",
                                 "themes",
                                 "thumbnails",
                                 "tracker",
                                 "tracker3",
                                 "trash",
                                 "user-dirs.dirs",
                                 "user-dirs.locale",
                                 "mimeapps.list",
                                 "wireplumber",
                                 "xdg-desktop-portal",
                                 "dbus-1",
                                 "environment.d",
                                 "goa-1.0",
                                 "gnome-control-center",
                                 "mesa_shader_cache",
                                 "kdeconnect",
                                 "kde",
                                 "plasma",
                                 "xorg",
                                 "gstreamer-1.0",
                                 "pki"})
            folded.insert(QString::fromLatin1(name).toCaseFolded());
        return folded;
    }();
    return names;
}

const std::array<Target, 11> &targets()
{
    // An entry name is the identifier plus the suffix: "org.example.App" with ".plist" is looked
    // up as Library/Preferences/org.example.App.plist. The row count is part of the type here and
    // in the header. A row too many does not compile, but a row too few leaves null pointers at
    // the end of the table.
    static const std::array<Target, 11> table{{
        {"Library/Caches", "", "缓存"},
        {"Library/Application Support", "", "应用数据"},
        {"Library/Preferences", ".plist", "偏好设置"},
        {"Library/Saved Application State", ".savedState", "窗口状态"},
        {"Library/Logs", "", "日志"},
        {"Library/Containers", "", "容器"},
        {"Library/Group Containers", "", "共享容器"},
        {"Library/HTTPStorages", "", "网络缓存"},
        {"Library/WebKit", "", "网页数据"},
        {"Library/Application Scripts", "", "脚本"},
        {"Library/LaunchAgents", ".plist", "启动代理"},
    }};
    return table;
}

bool isUsableIdentifier(const QString &bundleID)
{
    // NUL is refused because the name ends up in a C string, where it would cut the name short and
    // point at a different entry.
    return !bundleID.isEmpty() && bundleID != QLatin1String(".") && bundleID != QLatin1String("..")
           && !bundleID.contains(QLatin1Char('/')) && !bundleID.contains(QChar(u'\0'));
}

QList<AppLeftover> find(const QString &home, const QString &bundleID, const std::function<bool()> &isCancelled)
{
    if (!isUsableIdentifier(bundleID) || home.isEmpty())
        return {};
    QList<AppLeftover> found;
    for (const Target &target : targets()) {
        // Gives up what was found so far, so that a partial list is never taken for a complete
        // one.
        if (isCancelled && isCancelled())
            return {};
        if (auto leftover = probe(home, QString::fromUtf8(target.folder), bundleID + QString::fromUtf8(target.suffix),
                                  QString::fromUtf8(target.kind), isCancelled))
            found.append(std::move(*leftover));
    }
    settle(home, found);
    return found;
}

QList<AppLeftover> findFlatpak(const QString &home, const QString &appID, const std::function<bool()> &isCancelled)
{
    if (!Flatpak::isValidAppID(appID) || home.isEmpty())
        return {};
    // The id serves as a bundle identifier here, so the fixed places are searched before the
    // sandbox folder.
    QList<AppLeftover> found = find(home, appID, isCancelled);
    // An empty list from the call above means either no leftovers or a cancelled search; this test
    // tells them apart.
    if (isCancelled && isCancelled())
        return {};
    if (auto sandbox = probe(home, QStringLiteral(".var/app"), appID, QStringLiteral("容器"), isCancelled))
        found.append(std::move(*sandbox));
    // Needed again although the first list is already in order, because the sandbox was appended
    // at its end: 50, 20 and then 300 becomes 300, 50, 20.
    settle(home, found);
    return found;
}

QList<AppLeftover> findByName(const QString &home, const NameSearch &search, const std::function<bool()> &isCancelled)
{
    if (home.isEmpty())
        return {};
    QList<AppLeftover> found;
    static const struct
    {
        const char *folder;
        const char *kind;
    } folders[] = {{".config", "偏好设置"}, {".cache", "缓存"}, {".local/share", "应用数据"}};
    for (const auto &target : folders) {
        const QString folder = QString::fromUtf8(target.folder);
        for (const QString &name : namesBelowHome(home, folder, 20'000)) {
            if (isCancelled && isCancelled())
                return {};
            const QString folded = name.toCaseFolded();
            // The whole name has to match: with "foo" among the names, "Foo" is offered but
            // "foo-data" is not. A claimed or shared name wins over the application's own, so a
            // doubtful folder stays.
            if (name.startsWith(QLatin1Char('.')) || !search.names.contains(folded) || search.claimed.contains(folded)
                || sharedFolderNames().contains(folded))
                continue;
            // Probes the name as it is on disk, not the folded one, which a case-sensitive file
            // system would not find.
            if (auto leftover = probe(home, folder, name, QString::fromUtf8(target.kind), isCancelled))
                found.append(std::move(*leftover));
        }
    }

    const QString applications = QStringLiteral(".local/share/applications");
    // Both sides are standardized so that different spellings of the same folder compare equal. An
    // entry installed elsewhere, such as in a system folder, is not offered, and its icons are not
    // searched either.
    if (!search.desktopEntry.isEmpty()
        && Paths::standardize(Paths::join(home, applications))
               == Paths::standardize(Paths::parent(search.desktopEntry))) {
        const QString entryName = Paths::lastComponent(search.desktopEntry);
        const auto fields = Workspace::desktopEntryFields(search.desktopEntry);
        if (auto entry = probe(home, applications, entryName, QStringLiteral("桌面入口"), isCancelled))
            found.append(std::move(*entry));
        const QString icon = fields ? fields->value(QStringLiteral("Icon")).trimmed() : QString();
        // Only a plain icon name is used. An Icon value that is a path, such as
        // "/opt/foo/foo.png", contains a slash and is skipped.
        if (search.includesIcons && !icon.isEmpty() && !icon.startsWith(QLatin1Char('.'))
            && !icon.contains(QLatin1Char('/')) && !search.claimed.contains(icon.toCaseFolded())) {
            const QString icons = QStringLiteral(".local/share/icons");
            QStringList places;
            // Turns each size folder into a place to search: "48x48" becomes
            // .local/share/icons/hicolor/48x48/apps.
            for (const QString &size : namesBelowHome(home, icons + QStringLiteral("/hicolor"), 200)) {
                if (!size.startsWith(QLatin1Char('.')))
                    places.append(icons + QStringLiteral("/hicolor/") + size + QStringLiteral("/apps"));
            }
            places.append(icons);
            for (const QString &place : places) {
                // Each place is tried with every suffix, so three size folders and the icons
                // folder itself make 4 × 4 = 16 probes for one icon.
                for (const char *suffix : {".png", ".svg", ".svgz", ".xpm"}) {
                    if (auto image =
                            probe(home, place, icon + QString::fromLatin1(suffix), QStringLiteral("图标"), isCancelled))
                        found.append(std::move(*image));
                }
            }
        }
    }
    settle(home, found);
    return found;
}

std::optional<QSet<QString>> namesInUse(const QString &home, const QString &ownEntry, const QString &procRoot)
{
    ProcessTable::Options options;
    options.procRoot = procRoot;
    // Only process names and executable paths are used below, so no process's arguments are asked
    // for.
    options.wantsArguments = [](const ProcessInfo &) { return false; };
    const auto processes = ProcessTable::currentUserProcesses(options);
    if (!processes)
        return std::nullopt;
    QStringList folders;
    for (const QString &data : AppLocations::xdgDataFolders(home))
        folders.append(Paths::join(data, QStringLiteral("applications")));
    // Flatpak exports its desktop entries to these folders, one for the user's installation and
    // one for the system's. A folder listed twice does no harm, since the names end up in a set.
    folders << Paths::join(home, QStringLiteral(".local/share/flatpak/exports/share/applications"))
            << QStringLiteral("/var/lib/flatpak/exports/share/applications");
    QList<AppImages::DesktopEntry> entries;
    for (const QString &folder : std::as_const(folders))
        entries += AppImages::desktopEntries(folder);
    QSet<QString> names = AppImages::claimedNames(entries, ownEntry);
    // The application's own processes are not left out, so while it runs, its names count as
    // claimed. A process "foo" run from /usr/bin/foo-bin adds both "foo" and "foo-bin".
    for (const ProcessInfo &process : *processes) {
        if (!process.name.isEmpty())
            names.insert(process.name.toCaseFolded());
        if (!process.executablePath.isEmpty())
            names.insert(Paths::lastComponent(process.executablePath).toCaseFolded());
    }
    return names;
}

qint64 selectedBytes(const QList<AppLeftover> &leftovers)
{
    qint64 total = 0;
    for (const AppLeftover &leftover : leftovers) {
        // Unticked rows are left out, so a fresh search result adds up to 0.
        if (leftover.selected)
            total = saturatingAdd(total, leftover.bytes);
    }
    return total;
}

} // namespace AppLeftovers
