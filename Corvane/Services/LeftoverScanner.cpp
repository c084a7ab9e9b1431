/*
 * Looks in a home folder for application data whose owner no longer seems to be installed and
 * returns it as junk items of caution risk. scan() first settles the set of installed identifiers,
 * then goes through the folders of targets(), keeping entries that are named like an identifier
 * and are not in that set. If nothing stopped it, scanCacheFolders() follows with ".cache", where
 * names are looser and are therefore compared with programs, packages and running processes and
 * must also pass an age test. Both parts append to one outcome and share its limit.
 */
#include "Services/LeftoverScanner.h"

#include "Platform/AppLocations.h"
#include "Platform/CacheOwner.h"
#include "Platform/FileStat.h"
#include "Platform/FolderSizePool.h"
#include "Platform/FolderWalker.h"
#include "Platform/HomeFolder.h"
#include "Platform/Paths.h"
#include "Platform/ProcessTable.h"
#include "Services/AIToolRule.h"
#include "Services/DeveloperCachePolicy.h"
#include "Services/SizedFolders.h"
#include "Services/StageFiles.h"
#include "Foundation/Localization.h"
#include "Foundation/Saturating.h"
#include "Foundation/TextFormat.h"
#include "Platform/NativePath.h"

#include <QRegularExpression>

#include <algorithm>
#include <vector>

#include <sys/stat.h>

namespace {

// Walks of the application folders go no deeper than this.
constexpr int maximumApplicationDepth = 4;
// An information property list is a few kilobytes; anything far larger is not one.
constexpr qint64 maximumInfoPlistBytes = 8 * 1024 * 1024;

// The root folder becomes empty so that size() + 1 is the start of the relative path in every
// case: 1 for "/", and 5 for "/a/b", which is also what "/a/b//" gives.
QString withoutTrailingSlashes(QString path)
{
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path == QLatin1String("/") ? QString() : path;
}

// The bundle's identifier from its Contents/Info.plist (read only when it is a regular file).
std::optional<QString> bundleIdentifier(const QString &bundlePath)
{
    const QString plist = bundlePath + QStringLiteral("/Contents/Info.plist");
    struct stat st;
    // The check follows links, so a link to a regular file is accepted. Testing type and size
    // first keeps the parser away from pipes, devices and huge files; exactly 8 MiB still passes.
    if (::stat(NativePath::encode(plist).constData(), &st) != 0 || !S_ISREG(st.st_mode)
        || st.st_size > maximumInfoPlistBytes)
        return std::nullopt;
    return AppLocations::bundleIdentifier(plist);
}

QString pathExtension(const QString &name)
{
    // A dot at either end does not start an extension: "Foo.app" gives "app", while ".app" and
    // "Foo." give nothing.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0 || dot == name.size() - 1)
        return {};
    return name.mid(dot + 1);
}

QString deletingPathExtension(const QString &name)
{
    // Uses the same test as pathExtension, so "com.example.tool.plist" gives "com.example.tool"
    // and ".plist" stays whole.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0 || dot == name.size() - 1)
        return name;
    return name.left(dot);
}

// Walks one application folder; false when a stop was seen.
template <class Found>
bool walkApplicationFolder(const QString &folder, const ScanHooks &hooks, Found &&found)
{
    FolderWalker walker(folder);
    // A folder that cannot be opened counts as finished, so the caller goes on with the next one
    // instead of ending the search.
    if (!walker.open())
        return true;
    bool stopped = false;
    walker.walk([&](const FolderWalker::Entry &entry) {
        if (hooks.cancelled()) {
            stopped = true;
            return FolderWalker::Action::stop;
        }
        // Hidden entries are passed over unseen.
        if (entry.nameBytes().startsWith('.'))
            return FolderWalker::Action::next;
        if (hooks.visit)
            hooks.visit();
        // Entries below the depth limit are still reported to the visit hook but not offered to
        // the callback, so they are neither recorded nor entered.
        if (entry.depth() > maximumApplicationDepth)
            return FolderWalker::Action::next;
        // The callback returns true when it is done with an entry and false to have it entered. It
        // decides this for each entry, which is how bundles stay closed while plain folders are
        // searched.
        return found(entry) ? FolderWalker::Action::next : FolderWalker::Action::enter;
    });
    return !stopped;
}

} // namespace

ApplicationFolders ApplicationFolders::defaults()
{
    const QString home = HomeFolder::real();
    ApplicationFolders folders;
    folders.bundleFolders << QStringLiteral("/Applications") << QStringLiteral("/System/Applications")
                          << Paths::join(home, QStringLiteral("Applications"));

    QStringList dataFolders = AppLocations::xdgDataFolders(home);
    dataFolders << Paths::join(home, QStringLiteral(".local/share/flatpak/exports/share"))
                << QStringLiteral("/var/lib/flatpak/exports/share");
    for (const QString &folder : dataFolders) {
        const QString applications = Paths::join(Paths::standardize(folder), QStringLiteral("applications"));
        // The data folders can name the same place twice; the list keeps the first mention and its
        // order.
        if (!folders.desktopEntryFolders.contains(applications))
            folders.desktopEntryFolders << applications;
    }
    folders.desktopEntryFolders << QStringLiteral("/var/lib/snapd/desktop/applications");

    const QByteArray path = qgetenv("PATH");
    // An empty PATH falls back to three usual folders. Elements that do not start with a slash,
    // the empty ones included, are dropped, because they would depend on the current folder.
    for (const QByteArray &folder : (path.isEmpty() ? QByteArray("/usr/local/bin:/usr/bin:/bin") : path).split(':')) {
        const QString decoded = NativePath::decode(folder);
        if (decoded.startsWith(QLatin1Char('/')) && !folders.executableFolders.contains(decoded))
            folders.executableFolders << decoded;
    }
    folders.packageFolders << QStringLiteral("/var/lib/flatpak/app")
                           << Paths::join(home, QStringLiteral(".local/share/flatpak/app")) << QStringLiteral("/snap");
    // An unreadable process table gives no value, which is different from an empty list:
    // installedNames() passes it on and scanCacheFolders() then offers nothing.
    folders.runningNames = []() -> std::optional<QStringList> {
        const auto processes = ProcessTable::currentUserProcesses();
        if (!processes)
            return std::nullopt;
        QStringList names;
        for (const ProcessInfo &process : *processes) {
            names << process.name;
            // A process can carry a name other than that of its executable, so both are collected.
            if (!process.executablePath.isEmpty())
                names << Paths::lastComponent(process.executablePath);
        }
        return names;
    };
    return folders;
}

// Gathers lowercase identifiers from bundles, desktop entries and package folders. A stop returns
// what was found so far. Such a partial set would make installed applications look removed, so a
// caller must ask hooks.cancelled() again before relying on it, as scan() does.
QSet<QString> installedApplicationBundleIDs(const ScanHooks &hooks, const ApplicationFolders &folders)
{
    QSet<QString> identifiers;
    for (const QString &folder : folders.bundleFolders) {
        if (hooks.cancelled())
            return identifiers;
        const bool finished = walkApplicationFolder(folder, hooks, [&](const FolderWalker::Entry &entry) {
            const QString name = entry.name();
            // Returning false lets the walk enter a folder that is not a bundle, so applications
            // grouped in subfolders are found too.
            if (pathExtension(name).toLower() != QLatin1String("app"))
                return false;
            // Never entered, whether or not it names an identifier.
            if (const auto identifier = bundleIdentifier(entry.path()))
                identifiers.insert(identifier->toLower());
            return true;
        });
        if (!finished)
            return identifiers;
    }
    for (const QString &folder : folders.desktopEntryFolders) {
        if (hooks.cancelled())
            return identifiers;
        const QString prefix = withoutTrailingSlashes(folder);
        const bool finished = walkApplicationFolder(folder, hooks, [&](const FolderWalker::Entry &entry) {
            if (entry.type() == FolderWalker::Type::directory)
                return false;
            const QString name = entry.name();
            // Eight is the length of ".desktop", so a longer name is needed to leave an
            // identifier.
            if (!name.endsWith(QLatin1String(".desktop")) || name.size() == 8)
                return true;
            // The identifier is the path below the folder with slashes turned into hyphens:
            // "/usr/share/applications/kde/viewer.desktop" gives "kde/viewer" and then
            // "kde-viewer".
            QString id = entry.path().mid(prefix.size() + 1);
            id.chop(8);
            id.replace(QLatin1Char('/'), QLatin1Char('-'));
            identifiers.insert(id.toLower());
            return true;
        });
        if (!finished)
            return identifiers;
    }
    // A Flatpak app is installed while its app folder is there, with a desktop entry or not.
    for (const QString &folder : folders.packageFolders) {
        if (hooks.cancelled())
            return identifiers;
        FolderWalker listing(folder);
        if (!listing.open())
            continue;
        // Only the direct entries are listed, since each one's name is itself the package name.
        listing.walk([&](const FolderWalker::Entry &entry) {
            identifiers.insert(entry.name().toLower());
            return FolderWalker::Action::next;
        });
    }
    return identifiers;
}

namespace LeftoverScanner {

const QList<Target> &targets()
{
    // The flag marks folders whose entries carry a suffix after the identifier, such as
    // "com.example.tool.plist"; scan() removes it before comparing. The position in the table
    // matters as well: results come in this order, and scan() uses the index to order the sizing
    // requests.
    static const QList<Target> table = {
        {QStringLiteral("Library/Caches"), false},
        {QStringLiteral("Library/Logs"), false},
        {QStringLiteral("Library/Preferences"), true},
        {QStringLiteral("Library/Application Support"), false},
        {QStringLiteral("Library/Saved Application State"), true},
        {QStringLiteral("Library/LaunchAgents"), true},
        // Flatpak's sandbox homes, named by app id.
        {QStringLiteral(".var/app"), false},
        {QStringLiteral("Library/Containers"), false},
    };
    return table;
}

bool looksLikeBundleIdentifier(const QString &name)
{
    // At least three parts are required, so "com.example.tool" matches and "com.example" does not.
    // An underscore is accepted only after the first dot. This is what keeps ordinary folder names
    // out of the results of scan().
    static const QRegularExpression pattern(
        QStringLiteral("^[A-Za-z0-9][A-Za-z0-9-]*(\\.[A-Za-z0-9][A-Za-z0-9_-]*){2,}$"));
    return pattern.match(name).hasMatch();
}

QString ownBundleIdentifier()
{
    return QStringLiteral("com.quellmarch.corva");
}

const QStringList &keptCacheNames()
{
    // A trailing asterisk makes a name a prefix; the others must match in full. Comparison is
    // case-sensitive, so entries have to be written as the folders are on disk.
    static const QStringList names{
        // Search indexes, downloaded models, key and password agents, sessions and mail.
        QStringLiteral("tracker"),
        QStringLiteral("tracker3"),
        QStringLiteral("baloo"),
        QStringLiteral("huggingface"),
        QStringLiteral("torch"),
        QStringLiteral("whisper"),
        QStringLiteral("claude"),
        QStringLiteral("rclone"),
        QStringLiteral("keepassxc"),
        QStringLiteral("gnupg"),
        QStringLiteral("keyrings"),
        QStringLiteral("sessions"),
        QStringLiteral("evolution"),
        QStringLiteral("ibus"),
        QStringLiteral("doc"),
        QStringLiteral("obexd"),
        // What the desktop itself keeps and what rules of the table scan themselves.
        QStringLiteral("thumbnails"),
        QStringLiteral("fontconfig*"),
        QStringLiteral("mesa_shader_cache*"),
        QStringLiteral("nvidia"),
        QStringLiteral("JetBrains"),
        QStringLiteral("Google"),
        QStringLiteral("pypoetry"),
        QStringLiteral("org.swift.swiftpm"),
        QStringLiteral("Homebrew"),
        QStringLiteral("yarn"),
        QStringLiteral("pnpm"),
        QStringLiteral("deno"),
        QStringLiteral("node-gyp"),
        QStringLiteral("pip"),
        QStringLiteral("uv"),
        QStringLiteral("go-build*"),
        QStringLiteral("composer"),
        QStringLiteral("ms-playwright"),
        QStringLiteral("Cypress"),
        QStringLiteral("puppeteer"),
        QStringLiteral("ccache*"),
        QStringLiteral("sccache*"),
        QStringLiteral("google-chrome*"),
        QStringLiteral("chromium"),
        QStringLiteral("microsoft-edge*"),
        QStringLiteral("BraveSoftware"),
        QStringLiteral("opera"),
        QStringLiteral("mozilla"),
        QStringLiteral("thunderbird"),
        QStringLiteral("spotify"),
    };
    return names;
}

bool keepsCacheName(const QString &name)
{
    const QStringList &names = keptCacheNames();
    return std::any_of(names.begin(), names.end(), [&name](const QString &kept) {
        if (!kept.endsWith(QLatin1Char('*')))
            return kept == name;
        // The asterisk is cut off first: "ccache*" covers "ccache" and "ccache-4", while the plain
        // "pip" does not cover "pipx".
        return name.startsWith(QStringView(kept).chopped(1));
    });
}

namespace {

void addNameForms(QSet<QString> &names, const QString &id)
{
    // Stores the whole name, the part after the last dot and the part before the first underscore.
    // "org.example.Viewer" adds "org.example.viewer" and "viewer"; "viewer_main" adds itself and
    // "viewer". Without the separator a section is the whole name, so nothing wrong is added.
    const QString lowered = id.toLower();
    if (lowered.isEmpty())
        return;
    names.insert(lowered);
    names.insert(lowered.section(QLatin1Char('.'), -1));
    names.insert(lowered.section(QLatin1Char('_'), 0, 0));
}

// The entry names of one folder (hidden ones included); nothing when it cannot be listed.
QStringList entryNames(const QString &folder)
{
    QStringList out;
    FolderWalker listing(folder);
    if (!listing.open())
        return out;
    listing.walk([&](const FolderWalker::Entry &entry) {
        out << entry.name();
        return FolderWalker::Action::next;
    });
    return out;
}

} // namespace

// Builds the lowercase names that count as being in use. Every extra name can only hide a cache
// folder from the results, so the sources are added generously. Desktop entries and packages
// contribute their short forms too, while executables and processes contribute their full names.
// No value means that the running processes could not be read.
std::optional<QSet<QString>> installedNames(const QSet<QString> &desktopEntryIDs, const ApplicationFolders &folders)
{
    QSet<QString> names;
    for (const QString &id : desktopEntryIDs)
        addNameForms(names, id);
    for (const QString &folder : folders.executableFolders)
        for (const QString &name : entryNames(folder))
            names.insert(name.toLower());
    for (const QString &folder : folders.packageFolders)
        for (const QString &name : entryNames(folder))
            addNameForms(names, name);
    if (folders.runningNames) {
        const std::optional<QStringList> running = folders.runningNames();
        // An unset reader is simply skipped, but a reader that fails ends the whole comparison.
        if (!running)
            return std::nullopt;
        for (const QString &name : *running)
            names.insert(name.toLower());
    }
    // A name such as "viewer." has an empty last part. Left in the set, the empty string would
    // make matchesInstalledName() accept every name that ends in a dot.
    names.remove(QString());
    return names;
}

bool matchesInstalledName(const QString &name, const QSet<QString> &names)
{
    // Tries the whole name and then its last dotted part, so a cache folder "org.example.Viewer"
    // is matched by a program called "viewer". The set must already be lowercase.
    const QString lowered = name.toLower();
    return names.contains(lowered) || names.contains(lowered.section(QLatin1Char('.'), -1));
}

namespace {

struct FolderFacts
{
    qint64 bytes = 0;
    qint64 newest = 0; // seconds since 1970
};

// The allocated bytes and the newest change in a folder's tree, the folder itself included;
// nothing when a stop was seen. Links are counted, never followed.
std::optional<FolderFacts> folderFacts(const QString &folder, const struct stat &own, const ScanHooks &hooks)
{
    FolderFacts facts;
    // Starts from the folder's own time, because adding or removing an entry directly in it
    // changes that time even when no remaining file is new.
    facts.newest = qint64(own.st_mtim.tv_sec);
    FolderWalker walker(folder);
    // A folder that cannot be opened reports zero bytes, and scanCacheFolders() leaves such a
    // folder out.
    if (!walker.open())
        return facts;
    bool stopped = false;
    walker.walk([&](const FolderWalker::Entry &entry) {
        if (hooks.cancelled()) {
            stopped = true;
            return FolderWalker::Action::stop;
        }
        if (hooks.visit)
            hooks.visit();
        const struct stat *st = entry.status();
        // An entry without readable attributes adds neither size nor time, and the walk goes on.
        if (!st)
            return FolderWalker::Action::next;
        facts.newest = std::max(facts.newest, qint64(st->st_mtim.tv_sec));
        // The sum stops at the largest value instead of wrapping, so it cannot turn negative and
        // fail the size test.
        facts.bytes = saturatingAdd(facts.bytes, FileStat::allocatedSize(*st));
        return S_ISDIR(st->st_mode) ? FolderWalker::Action::enter : FolderWalker::Action::next;
    });
    if (stopped)
        return std::nullopt;
    return facts;
}

// The Linux cache folders' part of scan(); false when a stop was seen.
bool scanCacheFolders(const QString &home, const QSet<QString> &desktopEntryIDs, const ApplicationFolders &folders,
                      const QDateTime &now, qint64 limit, const ScanHooks &hooks, ScanOutcome &outcome)
{
    const QString root = Paths::join(home, QStringLiteral(".cache"));
    FolderWalker listing(root);
    if (!listing.open())
        return true;
    struct Listed
    {
        QString path;
        QString name;
        struct stat status
        { };
    };
    std::vector<Listed> entries;
    listing.walk([&](const FolderWalker::Entry &entry) {
        const struct stat *st = entry.status();
        // Only visible folders are considered; loose files directly in the cache folder are not
        // offered.
        if (st && S_ISDIR(st->st_mode) && !entry.nameBytes().startsWith('.'))
            entries.push_back({entry.path(), entry.name(), *st});
        return FolderWalker::Action::next;
    });
    if (entries.empty())
        return true;
    // The listing order is up to the file system. Sorting makes the items that fit under the limit
    // the same ones on each run.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Listed &a, const Listed &b) { return StageFiles::pathOrderBefore(a.path, b.path); });
    // Without the process names nothing can be ruled out: offer nothing.
    const std::optional<QSet<QString>> names = installedNames(desktopEntryIDs, folders);
    if (!names)
        return true;
    // A folder that the result rows name an owner for is no leftover.
    const Workspace owners(Workspace::Roots{{}, folders.desktopEntryFolders});

    // Computed in 64 bits and in whole seconds, the unit of FolderFacts::newest. A folder changed
    // exactly at this moment is old enough; one second later is not.
    const qint64 oldest = now.toSecsSinceEpoch() - qint64(cacheLeftoverAgeDays) * 86'400;
    const QString reasonFormat =
        localizedText(QStringLiteral("没有找到使用这个缓存的应用（%@），且 %lld 天以上没有变动，可能是卸载残留。"));
    const QString consequence = localizedText(QStringLiteral("如果这个应用其实还在用，它下次启动时会重新生成缓存。"));
    for (const Listed &listed : entries) {
        // A full result ends the loop in the same way as a stop, so no further folder is measured.
        if (hooks.cancelled() || outcome.items.size() >= limit)
            return false;
        if (hooks.visit)
            hooks.visit();
        // The name and ownership tests come before folderFacts() because that walks the whole
        // tree. One match is enough to keep the folder.
        if (keepsCacheName(listed.name) || matchesInstalledName(listed.name, *names)
            || cacheOwnerApplication(listed.path, home, owners)
            || DeveloperCachePolicy::toolContaining(listed.path, home)
            || AIToolRule::isInsideCacheRoot(listed.path, home) || AIToolRule::isProtectedPath(listed.path, home))
            continue;
        const std::optional<FolderFacts> facts = folderFacts(listed.path, listed.status, hooks);
        if (!facts)
            return false;
        // A single recent entry at any depth keeps the whole folder, since newest is the maximum
        // over the tree. A time in the future has the same effect.
        if (facts->newest > oldest || facts->bytes < 1)
            continue;
        JunkItem item;
        item.id = QUuid::createUuid();
        item.url = listed.path;
        item.category = JunkCategory::leftover;
        item.ruleID = QStringLiteral("app.leftovers");
        item.ruleTitle = QStringLiteral("应用残留");
        item.kind = ItemKind::directory;
        item.allocatedSize = facts->bytes;
        item.risk = Risk::caution;
        item.reason = formatText(reasonFormat, {NativePath::display(listed.name), qint64(cacheLeftoverAgeDays)});
        item.consequence = consequence;
        outcome.items.append(std::move(item));
    }
    return true;
}

} // namespace

ScanOutcome scan(const QString &home, const std::optional<QSet<QString>> &installedBundleIDs, bool includeContainers,
                 qint64 limit, const ScanHooks &hooks, const ApplicationFolders &folders,
                 const std::optional<QDateTime> &now)
{
    ScanOutcome outcome;
    const QString own = ownBundleIdentifier().toLower();
    if (hooks.cancelled())
        return outcome;

    QSet<QString> installed;
    // A given set replaces the search altogether, even when it is empty. It is lowercased here
    // because the later lookups use lowercase names.
    if (installedBundleIDs) {
        for (const QString &identifier : *installedBundleIDs)
            installed.insert(identifier.toLower());
    } else {
        installed = installedApplicationBundleIDs(hooks, folders);
    }

    const QString reasonFormat = localizedText(QStringLiteral("没有找到对应的 App（%@），可能是卸载残留。"));
    const QString consequence =
        localizedText(QStringLiteral("如果这个 App 其实还在用（例如不在 /Applications 里），删除会丢掉它的设置。"));
    const QString applePrefix = QStringLiteral("com.apple.");

    // Each target is listed first (hidden entries included; a missing or unreadable folder
    // adds nothing) and its entries taken in path order. The folders among the candidates
    // are sized on threads of their own while the hooks see the entries, and then the walks'
    // entries, in that order, as if each walk ran in turn.
    struct Listed
    {
        QString path;
        QString name; // without the extension where the target strips it
        // Entries that fail a filter stay in the list with this unset, so the visit hook still
        // counts them.
        bool candidate = false;
        bool statusRead = false;
        struct stat status
        { };
        // The number of the sizing request; it stays -1 for anything that is not a candidate
        // folder with readable attributes.
        int slot = -1;
    };
    // One pool serves all targets and is created with the first folder that needs sizing, so a
    // scan without such folders does without it.
    std::optional<FolderSizePool> pool;
    bool stopped = false;
    const QList<Target> &table = targets();
    for (qsizetype index = 0; index < table.size() && !stopped; ++index) {
        const Target &target = table[index];
        // Skipped before the folder is opened, so without includeContainers it is not even listed.
        if (target.relativePath == QLatin1String("Library/Containers") && !includeContainers)
            continue;
        if (hooks.cancelled())
            break;
        FolderWalker listing(Paths::join(home, target.relativePath));
        if (!listing.open())
            continue;
        std::vector<Listed> entries;
        listing.walk([&](const FolderWalker::Entry &entry) {
            Listed &listed = entries.emplace_back();
            listed.path = entry.path();
            // Paths that belong to developer or AI tools are ruled out by location, before the
            // name is examined.
            if (DeveloperCachePolicy::toolContaining(listed.path, home)
                || AIToolRule::isInsideCacheRoot(listed.path, home) || AIToolRule::isProtectedPath(listed.path, home))
                return FolderWalker::Action::next;
            listed.name = entry.name();
            if (target.stripsExtension)
                listed.name = deletingPathExtension(listed.name);
            if (!looksLikeBundleIdentifier(listed.name))
                return FolderWalker::Action::next;
            const QString lowered = listed.name.toLower();
            // All three comparisons need the lowercase form: own and the installed set were
            // lowercased above, and the prefix is written that way.
            if (lowered == own || lowered.startsWith(applePrefix) || installed.contains(lowered))
                return FolderWalker::Action::next;
            listed.candidate = true;
            // The attributes are copied because the entries are used after the walk that supplied
            // them has ended.
            if (const struct stat *st = entry.status()) {
                listed.statusRead = true;
                listed.status = *st;
            }
            return FolderWalker::Action::next;
        });
        std::stable_sort(entries.begin(), entries.end(),
                         [](const Listed &a, const Listed &b) { return StageFiles::pathOrderBefore(a.path, b.path); });
        // All folders of a target are requested before the first result is awaited, so they can be
        // measured while the loop below is still busy with earlier entries. It must come after the
        // sort, as i is part of the order.
        for (std::size_t i = 0; i < entries.size(); ++i) {
            Listed &listed = entries[i];
            if (!listed.candidate || !listed.statusRead || !S_ISDIR(listed.status.st_mode))
                continue;
            if (!pool)
                pool.emplace();
            // The key puts the target in the upper bits and the position in the lower 32: target
            // 2, entry 5 gives 8589934592 + 5 = 8589934597. Every request of an earlier target
            // thus has a smaller key than those of a later one.
            listed.slot = pool->request(listed.path, (qint64(index) << 32) + qint64(i),
                                        {quint64(listed.status.st_dev), quint64(listed.status.st_ino)});
        }

        for (const Listed &listed : entries) {
            // Reaching the limit also sets stopped, which ends the outer loop and skips the cache
            // folders. A limit of 0 stops at the first entry.
            if (hooks.cancelled() || outcome.items.size() >= limit) {
                stopped = true;
                break;
            }
            if (hooks.visit)
                hooks.visit();
            if (!listed.candidate)
                continue;
            // Unreadable attributes count as a file, whose size then cannot be read either.
            const struct stat *st = listed.statusRead ? &listed.status : nullptr;
            // A link is not offered, whatever it points to.
            if (st && S_ISLNK(st->st_mode))
                continue;
            qint64 size = 0;
            ItemKind kind = ItemKind::file;
            if (st && S_ISDIR(st->st_mode)) {
                kind = ItemKind::directory;
                // Waits for the size of this folder and passes the walk's entries to the hooks. No
                // value means a stop, and the folder is then left out rather than listed with a
                // partial size.
                const std::optional<qint64> measured = SizedFolders::replay(*pool, listed.slot, hooks);
                if (!measured) {
                    stopped = true;
                    break;
                }
                size = *measured;
            } else if (st) {
                size = FileStat::allocatedSize(*st);
            } else {
                if (hooks.cancelled()) {
                    stopped = true;
                    break;
                }
                continue;
            }
            // Asked again after sizing, so that nothing is appended once a stop has been
            // requested.
            if (hooks.cancelled()) {
                stopped = true;
                break;
            }
            // Items that occupy no space on disk are not worth offering.
            if (size < 1)
                continue;

            JunkItem item;
            item.id = QUuid::createUuid();
            item.url = listed.path;
            item.category = JunkCategory::leftover;
            item.ruleID = QStringLiteral("app.leftovers");
            item.ruleTitle = QStringLiteral("应用残留");
            item.kind = kind;
            item.allocatedSize = size;
            item.risk = Risk::caution;
            item.reason = formatText(reasonFormat, {NativePath::display(listed.name)});
            item.consequence = consequence;
            outcome.items.append(std::move(item));
        }
    }
    // The cache part runs only after the targets were completed. It receives the same installed
    // set as its desktop entry identifiers and the same outcome, so items already found count
    // towards its limit. Its return value is not needed, as nothing follows it.
    if (!stopped && !hooks.cancelled())
        scanCacheFolders(home, installed, folders, now.value_or(QDateTime::currentDateTimeUtc()), limit, hooks,
                         outcome);
    return outcome;
}

} // namespace LeftoverScanner
