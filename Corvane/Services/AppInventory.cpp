/*
 * Gathers installed apps from three sources, bundles found by walking folders, AppImage files and
 * Flatpak refs, into one record type that can be sorted, filtered and checked. The loaders fill
 * the records and mark which apps run, using sets or instances that the caller sampled beforehand.
 * isRunning and isUnchanged take a single record later and test it again: the first reads the
 * process table anew, the second compares bundles and AppImages with the disk. Those checks rely
 * on the id, path, bundleID and identity stored at load time, so a new source has to fill the ones
 * its kind is tested by.
 */
#include "Services/AppInventory.h"

#include "Foundation/Formatting.h"
#include "Foundation/Localization.h"
#include "Foundation/TextCompare.h"
#include "Platform/FolderWalker.h"
#include "Platform/HomeFolder.h"
#include "Platform/Paths.h"
#include "Platform/ProcessTable.h"
#include "Platform/PropertyList.h"
#include "Platform/Workspace.h"
#include "Services/RunningApplications.h"

#include <QVariant>

#include <algorithm>

namespace AppInventory {

namespace {

// A value of another type counts as absent, so a number in the property list leads to the caller's
// fallback instead of being converted to text.
std::optional<QString> textValue(const QVariantMap &info, const char *key)
{
    const auto it = info.constFind(QLatin1String(key));
    if (it == info.constEnd() || it->typeId() != QMetaType::QString)
        return std::nullopt;
    return it->toString();
}

// "Tool.app" → "Tool", "My.Tool.app" → "My.Tool".
QString nameWithoutExtension(const QString &path)
{
    const QString file = Paths::lastComponent(path);
    const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
    // With the dot at position 0 or no dot at all the name stays whole, so ".app" does not become
    // an empty name.
    return dot > 0 ? file.left(dot) : file;
}

bool hasAppExtension(const QString &name)
{
    // The length test turns away a folder named just ".app".
    return name.endsWith(QLatin1String(".app"), Qt::CaseInsensitive) && name.size() > 4;
}

} // namespace

Folders Folders::defaults()
{
    const QString home = HomeFolder::real();
    return {{QStringLiteral("/Applications"), Paths::join(home, QStringLiteral("Applications"))},
            AppImages::Folders::defaults(home)};
}

bool isSystemIdentifier(const QString &bundleID)
{
    // The closing dot matters: "com.apple.Notes" matches, "com.applesoft.tool" does not.
    return bundleID.startsWith(QLatin1String("com.apple."));
}

// Checks from the outside in: the folder, Contents, Info.plist as a regular file, then a non-empty
// identifier. The first miss ends it with nothing. Both load and isUnchanged depend on these same
// conditions.
std::optional<InstalledApp> readBundle(const QString &path)
{
    const auto bundle = FileStat::info(path);
    if (!bundle || !bundle->isDirectory())
        return std::nullopt;
    const QString contents = Paths::join(path, QStringLiteral("Contents"));
    const auto contentsInfo = FileStat::info(contents);
    if (!contentsInfo || !contentsInfo->isDirectory())
        return std::nullopt;
    const QString plist = Paths::join(contents, QStringLiteral("Info.plist"));
    const auto plistInfo = FileStat::info(plist);
    if (!plistInfo || !plistInfo->isRegularFile())
        return std::nullopt;
    const auto info = PropertyList::loadDictionary(plist);
    if (!info)
        return std::nullopt;
    const auto identifier = textValue(*info, "CFBundleIdentifier");
    if (!identifier || identifier->isEmpty())
        return std::nullopt;

    InstalledApp app;
    // The id is the standardized path and serves to detect duplicates, while `path` stays as it
    // was found. The two can differ, which is why the running checks compare against both.
    app.id = Paths::standardize(path);
    app.path = path;
    app.bundleID = *identifier;
    app.name = textValue(*info, "CFBundleDisplayName")
                   .value_or(textValue(*info, "CFBundleName").value_or(nameWithoutExtension(path)));
    app.version = textValue(*info, "CFBundleShortVersionString").value_or(QStringLiteral("—"));
    // Taken from the look at the folder before its property list was read; isUnchanged compares it
    // later.
    app.identity = bundle->identity;
    // Only a bundle with an icon of its own is asked for one; the others show the symbol.
    if (Workspace::bundleIconFile(path, *info))
        app.iconPath = path;
    if (const auto feed = textValue(*info, "SUFeedURL")) {
        // Strict parsing leaves feedURL unset for a malformed address instead of repairing it.
        const QUrl url(*feed, QUrl::StrictMode);
        if (url.isValid() && !url.isEmpty())
            app.feedURL = url;
    }
    // The receipt's presence decides; its content is not read.
    app.isAppStore = FileStat::info(Paths::join(contents, QStringLiteral("_MASReceipt/receipt"))).has_value();
    return app;
}

QList<InstalledApp> load(const Folders &folders, const QSet<QString> &running, const std::function<bool()> &isCancelled)
{
    QList<InstalledApp> apps;
    QSet<QString> listed;
    // Counts across all roots. Stopping ends the walk of one root only, but the count stays above
    // the limit, so a later root stops at its first entry too.
    qint64 entries = 0;
    for (const QString &root : folders.roots) {
        // The roots belong to the system (or lie in the home folder): a link there is followed.
        FolderWalker walker(root, {.followRootLink = true, .sortByName = true});
        if (!walker.open())
            continue;
        walker.walk([&](const FolderWalker::Entry &entry) {
            // Reaching a limit or a cancellation is not reported as an error: the apps found so
            // far are still sorted and returned.
            if (++entries > maximumEntries || apps.size() >= maximumApps || (isCancelled && isCancelled()))
                return FolderWalker::Action::stop;
            const QString name = entry.name();
            // Returning `next` passes over a hidden folder without entering it.
            if (name.startsWith(QLatin1Char('.')))
                return FolderWalker::Action::next;
            if (entry.depth() > maximumDepth || entry.type() != FolderWalker::Type::directory)
                return FolderWalker::Action::next;
            // A plain folder is entered, so apps grouped in subfolders are found down to
            // maximumDepth.
            if (!hasAppExtension(name))
                return FolderWalker::Action::enter;
            auto app = readBundle(entry.path());
            // A ".app" folder that is no readable bundle, or has a system identifier, is not
            // listed but still entered, so an app inside it can be found.
            if (!app || isSystemIdentifier(app->bundleID))
                return FolderWalker::Action::enter;
            // The same standardized path can turn up twice when roots overlap; the first one is
            // kept.
            if (!listed.contains(app->id)) {
                listed.insert(app->id);
                app->isRunning = running.contains(app->bundleID);
                apps.append(std::move(*app));
            }
            // A listed app is not entered, which keeps helper apps within its bundle off the list.
            return FolderWalker::Action::next;
        });
    }
    // Stable, so apps with equal names keep the order in which the roots were walked.
    std::stable_sort(apps.begin(), apps.end(), nameLess);
    return apps;
}

InstalledApp fromAppImage(const AppImages::AppImage &appImage)
{
    InstalledApp app;
    app.kind = InstalledApp::Kind::appImage;
    app.id = Paths::standardize(appImage.path);
    app.path = appImage.path;
    app.name = appImage.name;
    // Without a desktop entry the file name stands in as the identifier, so a match by identifier
    // in the running checks then depends on that name.
    app.bundleID = appImage.entry ? appImage.entry->id : Paths::lastComponent(appImage.path);
    app.version = appImage.version.isEmpty() ? QStringLiteral("—") : appImage.version;
    app.identity = appImage.identity;
    app.bytes = appImage.bytes; // one file: its size is known from the listing
    if (appImage.entry) {
        app.desktopEntry = appImage.entry->path;
        // This is the path of the desktop entry, not of an image; fromFlatpak fills iconPath in
        // the same way.
        app.iconPath = appImage.entry->path;
    }
    return app;
}

QList<InstalledApp> loadAppImages(const AppImages::Folders &folders, const QSet<QString> &running,
                                  const QSet<QString> &runningExecutables)
{
    QList<InstalledApp> apps;
    for (const AppImages::AppImage &found : AppImages::list(folders)) {
        InstalledApp app = fromAppImage(found);
        // Any one match is enough: the identifier, the path as found or the standardized path. The
        // sets come from the caller, so the answer is as old as its sample.
        app.isRunning = running.contains(app.bundleID) || runningExecutables.contains(app.path)
                        || runningExecutables.contains(app.id);
        apps.append(std::move(app));
        if (apps.size() >= maximumApps)
            break;
    }
    return apps;
}

InstalledApp fromFlatpak(const Flatpak::App &flatpak, const QString &home)
{
    InstalledApp app;
    app.kind = InstalledApp::Kind::flatpak;
    // Installation, arch and branch are kept because the identifier alone does not name one ref;
    // flatpakRef needs them to build the ref again.
    app.installation = flatpak.installation;
    app.arch = flatpak.arch;
    app.branch = flatpak.branch;
    app.path = Flatpak::deployFolder(home, flatpak);
    app.id = Paths::standardize(app.path);
    app.name = flatpak.name;
    app.bundleID = flatpak.id;
    app.version = flatpak.version.isEmpty() ? QStringLiteral("—") : flatpak.version;
    app.bytes = flatpak.bytes;
    const QString entry = Flatpak::exportedDesktopEntry(home, flatpak.id, flatpak.installation);
    // Without an exported entry iconPath stays unset, so it does not point to a file that was not
    // there.
    if (FileStat::exists(entry))
        app.iconPath = entry;
    return app;
}

// The way back from fromFlatpak, for calls that take a Flatpak::App. The version is not carried
// over, so do not read it from the result.
Flatpak::App flatpakRef(const InstalledApp &app)
{
    Flatpak::App ref;
    ref.id = app.bundleID;
    ref.arch = app.arch;
    ref.branch = app.branch;
    ref.name = app.name;
    ref.installation = app.installation;
    ref.bytes = app.bytes;
    return ref;
}

Expected<QList<InstalledApp>, PlatformError> loadFlatpaks(const Flatpak::Environment &flatpak, const QString &home,
                                                          const QSet<QString> &running,
                                                          const std::optional<QList<Flatpak::Instance>> &instances)
{
    const auto listed = Flatpak::listApps(flatpak);
    // The error is passed on, so a failed listing can be told from one without apps.
    if (!listed)
        return Unexpected{listed.error()};
    QList<InstalledApp> apps;
    for (const Flatpak::App &found : *listed) {
        InstalledApp app = fromFlatpak(found, home);
        // With instances the exact ref is compared. Without them only the identifier is, so two
        // installed branches of one app would both show as running. An empty list of instances is
        // still an answer: none runs.
        app.isRunning = instances ? Flatpak::runs(*instances, found) : running.contains(app.bundleID);
        apps.append(std::move(app));
        if (apps.size() >= maximumApps)
            break;
    }
    return apps;
}

std::optional<QSet<QString>> runningExecutables(const QString &procRoot)
{
    ProcessTable::Options options;
    options.procRoot = procRoot;
    options.maxArguments = 1;
    const auto processes = ProcessTable::currentUserProcesses(options);
    // Nothing here means the process table could not be read, unlike an empty set.
    if (!processes)
        return std::nullopt;
    QSet<QString> paths;
    for (const ProcessInfo &process : *processes) {
        if (!process.executablePath.isEmpty())
            paths.insert(process.executablePath);
        // The first argument adds the path a program was started by, which can differ from its
        // executable. A relative one is left out, as it has meaning only in that process's working
        // folder.
        if (!process.arguments.isEmpty() && process.arguments.first().startsWith(QLatin1Char('/')))
            paths.insert(process.arguments.first());
    }
    return paths;
}

bool nameLess(const InstalledApp &a, const InstalledApp &b)
{
    return localizedCaseInsensitiveCompare(a.name, b.name) < 0;
}

// Apps without a date come first, ordered by name among themselves, then the dated ones from
// oldest to newest: none, 3 January, 5 March.
bool lastUsedLess(const InstalledApp &a, const InstalledApp &b)
{
    if (!a.lastUsed && !b.lastUsed)
        return nameLess(a, b);
    // Exactly one date is missing here, and the app without it sorts first.
    if (!a.lastUsed || !b.lastUsed)
        return !a.lastUsed;
    return *a.lastUsed < *b.lastUsed;
}

QList<InstalledApp> filtered(const QList<InstalledApp> &apps, const QString &query, Sort sort)
{
    QList<InstalledApp> out;
    for (const InstalledApp &app : apps) {
        // The query is used as given, without trimming, so a blank before or after the word has to
        // match as well.
        if (query.isEmpty() || app.name.contains(query, Qt::CaseInsensitive)
            || app.bundleID.contains(query, Qt::CaseInsensitive))
            out.append(app);
    }
    std::stable_sort(out.begin(), out.end(), sort == Sort::name ? nameLess : lastUsedLess);
    return out;
}

QString lastUsedText(const std::optional<QDateTime> &date, const QDateTime &now)
{
    // An invalid date is treated like a missing one, so it never reaches the relative formatting.
    if (!date || !date->isValid())
        return localizedText(QStringLiteral("无记录"));
    return relativeDayTimeText(*date, now);
}

// Takes a new sample of the process table instead of using app.isRunning. An empty result means
// the table could not be read, which a caller must keep apart from false.
std::optional<bool> isRunning(const InstalledApp &app, const QString &procRoot)
{
    const bool appImage = app.kind == InstalledApp::Kind::appImage;
    ProcessTable::Options options;
    options.procRoot = procRoot;
    options.maxArguments = 1;
    // Only the AppImage comparison below looks at the first argument, so arguments are requested
    // for that kind alone.
    options.wantsArguments = [appImage](const ProcessInfo &) { return appImage; };
    const auto processes = ProcessTable::currentUserProcesses(options);
    if (!processes)
        return std::nullopt;
    for (const ProcessInfo &process : *processes) {
        if (app.kind == InstalledApp::Kind::flatpak && !process.kernelThread) {
            // A sandbox names its ref: another branch or installation of the id is another app.
            ProcessTable::ProcFileBuffer buffer;
            if (const auto info =
                    ProcessTable::ProcessFolder(process.pid, procRoot).read("root/.flatpak-info", buffer)) {
                if (Flatpak::infoRunsRef(*info, flatpakRef(app), app.path))
                    return true;
                // Skips the match by identifier further down, which would take another branch of
                // the same app for this one. A process without this file goes on to that match.
                continue;
            }
        }
        if (appImage) {
            // value(0) gives an empty string when the process has no arguments.
            const QString first = process.arguments.value(0);
            if (process.executablePath == app.path || process.executablePath == app.id || first == app.path
                || first == app.id)
                return true;
        } else if (app.kind == InstalledApp::Kind::bundle && !process.executablePath.isEmpty()
                   && (Paths::isStrictlyInside(process.executablePath, app.path)
                       || Paths::isStrictlyInside(process.executablePath, app.id))) {
            // Helpers count as well: a process run from "/Applications/A.app/Contents/Helpers/h"
            // means that "/Applications/A.app" is running.
            return true;
        }
        // The last resort for each kind is the identifier, so a bundle's second copy elsewhere
        // with the same identifier also counts as running.
        const auto application = RunningApplications::identify(process, procRoot);
        if (application && application->bundleIdentifier == app.bundleID)
            return true;
    }
    return false;
}

bool isUnchanged(const InstalledApp &app)
{
    // fromFlatpak stores no file identity, so this only tests that the identifier, arch and branch
    // are well formed; the disk is not consulted.
    if (app.kind == InstalledApp::Kind::flatpak)
        return Flatpak::isValidAppID(app.bundleID) && Flatpak::isValidRefPart(app.arch)
               && Flatpak::isValidRefPart(app.branch);
    if (app.kind == InstalledApp::Kind::appImage) {
        const auto now = FileStat::info(app.path);
        // The identity tells a file that has since been replaced at the same path from the one
        // listed.
        return now && now->isRegularFile() && now->identity == app.identity;
    }
    const auto now = readBundle(app.path);
    // Both are compared, since the identity covers the bundle's folder while the identifier comes
    // from a file inside it, which can change while the folder stays the same. A changed version
    // alone does not count.
    return now && now->identity == app.identity && now->bundleID == app.bundleID;
}

} // namespace AppInventory
