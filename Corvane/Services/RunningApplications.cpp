/*
 * Works out which application a process belongs to, and which running application owns a path. For
 * a process, the sources are tried from the most specific to the least: an enclosing bundle, the
 * sandbox information, the environment, a table of known executables and finally the systemd unit;
 * the first that yields an id wins. The ids are gathered into a set, which runningOwnerBundleID
 * compares with a table of path fragments and with the folder names that follow certain markers.
 * The two halves meet only through these ids, so each owner is listed under every id the first
 * half may report for it.
 */
#include "Services/RunningApplications.h"

#include "Platform/FileStat.h"
#include "Platform/Flatpak.h"
#include "Platform/Paths.h"
#include "Platform/PropertyList.h"

#include <QStringList>

#include <algorithm>
#include <utility>

namespace {

// 1 MiB; a larger property list is not parsed, and its bundle counts as having no identity.
constexpr qint64 infoPlistLimit = 1 << 20;

// Property lists write flags as booleans, numbers or text, so "YES", 1 and true all count as set.
// A missing value or one of another type counts as not set.
bool plistFlag(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::LongLong:
    case QMetaType::Int:
        return value.toLongLong() != 0;
    case QMetaType::QString: {
        const QString text = value.toString().trimmed().toLower();
        return text == QLatin1String("1") || text == QLatin1String("yes") || text == QLatin1String("true");
    }
    default:
        return false;
    }
}

// The file is checked for kind and size before it is loaded. Without a non-empty text identifier
// there is no identity at all, and enclosingBundle goes on to the next folder outwards.
std::optional<RunningApplications::BundleIdentity> bundleIdentity(const QString &bundlePath)
{
    const QString plistPath = bundlePath + QStringLiteral("/Contents/Info.plist");
    const auto info = FileStat::info(plistPath);
    if (!info || !info->isRegularFile() || info->size > infoPlistLimit)
        return std::nullopt;
    const auto plist = PropertyList::loadDictionary(plistPath);
    if (!plist)
        return std::nullopt;
    const QVariant identifier = plist->value(QStringLiteral("CFBundleIdentifier"));
    if (identifier.typeId() != QMetaType::QString || identifier.toString().isEmpty())
        return std::nullopt;
    return RunningApplications::BundleIdentity{identifier.toString(),
                                               plistFlag(plist->value(QStringLiteral("LSBackgroundOnly")))};
}

// "\x2d" and the like, as systemd escapes unit names.
QString unescapeUnitName(const QString &text)
{
    // Works on bytes rather than characters, because a non-ASCII character is escaped as several
    // bytes that form valid UTF-8 only once they are put together again.
    QByteArray out;
    const QByteArray bytes = text.toUtf8();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // The backslash, the "x" and both hex digits must lie within the text. "a\x2db" becomes
        // "a-b"; an incomplete or malformed escape is copied as it stands.
        if (bytes[i] == '\\' && i + 3 < bytes.size() && bytes[i + 1] == 'x') {
            bool ok = false;
            const int value = bytes.mid(i + 2, 2).toInt(&ok, 16);
            if (ok) {
                out.append(char(value));
                i += 3;
                continue;
            }
        }
        out.append(bytes[i]);
    }
    return QString::fromUtf8(out);
}

// The leaf unit of the cgroup path that systemd gives a process.
QString cgroupLeaf(QByteArrayView cgroup)
{
    QByteArrayView unified;
    QByteArrayView named;
    for (qsizetype pos = 0; pos < cgroup.size();) {
        qsizetype end = cgroup.indexOf('\n', pos);
        if (end < 0)
            end = cgroup.size();
        const QByteArrayView line = cgroup.sliced(pos, end - pos);
        pos = end + 1;
        // The "0::" line is the unified hierarchy of cgroup v2. With cgroup v1 the unit stands on
        // the line of the hierarchy named systemd, whose marker ":name=systemd:" is 14 characters
        // long. The unified path is preferred unless it is empty.
        if (line.startsWith("0::"))
            unified = line.sliced(3);
        else if (const qsizetype at = line.indexOf(":name=systemd:"); at >= 0)
            named = line.sliced(at + 14);
    }
    return Paths::lastComponent(QString::fromUtf8(unified.isEmpty() ? named : unified).trimmed());
}

// FLATPAK_ID, else SNAP_NAME, straight from a NUL-separated environment record: what
// applicationIDFromEnvironment finds among its entries, without splitting the record.
std::optional<QString> applicationIDFromEnvironmentRecord(QByteArrayView record)
{
    // The whole record is searched for the first key before the second is tried, so a FLATPAK_ID
    // wins wherever it stands.
    for (const QByteArrayView key : {QByteArrayView("FLATPAK_ID="), QByteArrayView("SNAP_NAME=")}) {
        for (qsizetype pos = 0; pos < record.size();) {
            qsizetype end = record.indexOf('\0', pos);
            if (end < 0)
                end = record.size();
            const QByteArrayView entry = record.sliced(pos, end - pos);
            // The size test passes over a variable that is set but empty, so the search goes on.
            if (entry.size() > key.size() && entry.startsWith(key))
                return QString::fromUtf8(entry.sliced(key.size()));
            pos = end + 1;
        }
    }
    return std::nullopt;
}

} // namespace

namespace RunningApplications {

std::optional<BundleIdentity> enclosingBundle(const QString &executablePath)
{
    // A bundle's name ends in ".app" and a folder follows it.
    if (!executablePath.startsWith(QLatin1Char('/')) || !executablePath.contains(QLatin1String(".app/")))
        return std::nullopt;
    const QStringList pieces = executablePath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // Starts at the third piece from the end, since a bundle needs "Contents" and at least one
    // more piece after its name. "/Applications/Foo.app/Contents/MacOS/Foo" has five pieces, so
    // the search runs from index 2 to 0 and matches at 1. Going inwards to outwards, a helper's
    // nested bundle is found before the one around it. With fewer than three pieces the loop does
    // not run.
    for (qsizetype i = pieces.size() - 3; i >= 0; --i) {
        const QString &name = pieces.at(i);
        // More than four characters means that ".app" alone is not taken for a bundle's name.
        if (name.size() <= 4 || !name.endsWith(QLatin1String(".app")) || pieces.at(i + 1) != QLatin1String("Contents"))
            continue;
        // With ".." in it, the text does not plainly name the folder it leads to, so no bundle is
        // read from there.
        if (pieces.mid(0, i + 1).contains(QLatin1String("..")))
            return std::nullopt;
        const QString bundle = QLatin1Char('/') + pieces.mid(0, i + 1).join(QLatin1Char('/'));
        if (auto identity = bundleIdentity(bundle))
            return identity;
    }
    return std::nullopt;
}

std::optional<QString> flatpakApplicationName(QByteArrayView flatpakInfo)
{
    return Flatpak::infoValue(flatpakInfo, "Application", "name");
}

// The keys form the outer loop, so their order decides and not that of the entries.
std::optional<QString> applicationIDFromEnvironment(const QStringList &environment)
{
    for (const QLatin1String key : {QLatin1String("FLATPAK_ID="), QLatin1String("SNAP_NAME=")}) {
        for (const QString &entry : environment) {
            if (entry.startsWith(key) && entry.size() > key.size())
                return entry.mid(key.size());
        }
    }
    return std::nullopt;
}

std::optional<QString> desktopEntryIDFromCgroup(QByteArrayView cgroup)
{
    QString unit = cgroupLeaf(cgroup);
    if (!unit.startsWith(QLatin1String("app-")))
        return std::nullopt;
    if (unit.endsWith(QLatin1String(".scope"))) {
        unit.chop(6);
        // "-<random>" ends a scope name.
        const qsizetype dash = unit.lastIndexOf(QLatin1Char('-'));
        // A dash at position 3 is the one in "app-" itself, as in "app-1234.scope", where no id is
        // left. A dash at the very end has no random part after it.
        if (dash <= 3 || dash == unit.size() - 1)
            return std::nullopt;
        unit.truncate(dash);
    } else if (unit.endsWith(QLatin1String(".service"))) {
        unit.chop(8);
        const qsizetype at = unit.indexOf(QLatin1Char('@'));
        if (at >= 0)
            unit.truncate(at);
    } else {
        return std::nullopt;
    }
    QString rest = unit.mid(4);
    // Dashes inside the id are escaped, so a plain dash ends the launcher ("gnome-").
    const qsizetype dash = rest.indexOf(QLatin1Char('-'));
    // A name without a launcher has no plain dash and is taken whole. Unescaping has to wait until
    // after this cut, or a dash restored from "\x2d" would be mistaken for the separator.
    if (dash >= 0)
        rest = rest.mid(dash + 1);
    QString id = unescapeUnitName(rest);
    if (id.endsWith(QLatin1String(".desktop")))
        id.chop(8);
    if (id.isEmpty())
        return std::nullopt;
    return id;
}

// Recognises a program by its file name and, where a row names one, by its folder.
// "/opt/google/chrome/chrome" gives "google-chrome", while a "chrome" in a folder that no row
// names gives nothing. Comparison is case-sensitive, which is why one name appears in two
// spellings.
std::optional<QString> applicationIDFromExecutable(const QString &executablePath)
{
    struct KnownExecutable
    {
        const char *fileName;
        const char *folderName; // the folder that holds it; nullptr for any
        const char *id;
    };
    // Where the folder tells channels apart it is named; rows with a folder come first.
    static constexpr KnownExecutable table[] = {
        {"chrome", "chrome", "google-chrome"},
        {"chrome", "chrome-beta", "google-chrome-beta"},
        {"chrome", "chrome-unstable", "google-chrome-unstable"},
        {"chrome", "chromium", "chromium"},
        {"chrome", "chromium-browser", "chromium"},
        {"msedge", "msedge", "microsoft-edge"},
        {"msedge", "msedge-beta", "microsoft-edge-beta"},
        {"msedge", "msedge-dev", "microsoft-edge-dev"},
        {"firefox-esr", nullptr, "firefox-esr"},
        {"firefox", nullptr, "firefox"},
        {"firefox-bin", nullptr, "firefox"},
        {"thunderbird", nullptr, "thunderbird"},
        {"thunderbird-bin", nullptr, "thunderbird"},
        {"chromium", nullptr, "chromium"},
        {"chromium-browser", nullptr, "chromium"},
        {"brave", nullptr, "brave-browser"},
        {"brave-browser", nullptr, "brave-browser"},
        {"opera", nullptr, "opera"},
        {"slack", nullptr, "slack"},
        {"Discord", nullptr, "discord"},
        {"discord", nullptr, "discord"},
        {"spotify", nullptr, "spotify"},
        {"teams", nullptr, "teams"},
        {"teams-for-linux", nullptr, "teams-for-linux"},
        {"code", nullptr, "code"},
        {"code-insiders", nullptr, "code-insiders"},
        {"cursor", nullptr, "cursor"},
        // The desktop search's indexers, owners of their caches.
        {"tracker-miner-fs-3", nullptr, "tracker-miner-fs-3"},
        {"baloo_file", nullptr, "baloo_file"},
    };
    if (!executablePath.startsWith(QLatin1Char('/')))
        return std::nullopt;
    QString path = executablePath;
    // Linux adds these 10 characters to the link of a running program whose file has been removed
    // or replaced, as an update does. Without the cut such a process would go unrecognised until
    // it restarts.
    if (path.endsWith(QLatin1String(" (deleted)")))
        path.chop(10);
    const QString file = Paths::lastComponent(path);
    // Taken from the shortened path as well; only the name of the folder directly above counts.
    const QString folder = Paths::lastComponent(Paths::parent(path));
    for (const KnownExecutable &row : table) {
        if (file == QLatin1String(row.fileName) && (!row.folderName || folder == QLatin1String(row.folderName)))
            return QString::fromLatin1(row.id);
    }
    return std::nullopt;
}

namespace {

// What identify finds for a process that no bundle encloses.
std::optional<RunningApplication> identifyOutsideBundles(const ProcessInfo &process,
                                                         const ProcessTable::ProcessFolder &folder)
{
    // A kernel thread has no root of its own, no environment, no program and no unit.
    if (process.kernelThread)
        return std::nullopt;
    // One buffer serves the three reads in turn. Each result is turned into a string of its own
    // before the next read uses the buffer again.
    ProcessTable::ProcFileBuffer buffer;
    // Flatpak places this file at the root of the sandbox, so it is reached through the process's
    // own root. A file without a name falls through to the next source.
    if (const auto info = folder.read("root/.flatpak-info", buffer)) {
        if (const auto name = flatpakApplicationName(*info))
            return RunningApplication{process.pid, *name, false};
    }
    // Child processes inherit these variables, so helpers are attributed to the same application
    // as the program that started them.
    if (const auto environment = folder.read("environ", buffer)) {
        if (const auto id = applicationIDFromEnvironmentRecord(*environment))
            return RunningApplication{process.pid, *id, false};
    }
    // Before the unit: a browser started from a terminal lives in the terminal's unit.
    if (const auto id = applicationIDFromExecutable(process.executablePath))
        return RunningApplication{process.pid, *id, false};
    // The last resort, because a unit names what was launched and not necessarily the program that
    // now runs in it.
    if (const auto cgroup = folder.read("cgroup", buffer)) {
        if (const auto id = desktopEntryIDFromCgroup(*cgroup))
            return RunningApplication{process.pid, *id, false};
    }
    return std::nullopt;
}

} // namespace

// For a caller without an open process folder: the bundle is tried first, and the folder is opened
// only if that fails.
std::optional<RunningApplication> identify(const ProcessInfo &process, const QString &procRoot)
{
    // Of all the sources, a bundle is the only one that can mark a process as background-only; the
    // others report false.
    if (const auto bundle = enclosingBundle(process.executablePath))
        return RunningApplication{process.pid, bundle->identifier, bundle->backgroundOnly};
    return identifyOutsideBundles(process, ProcessTable::ProcessFolder(process.pid, procRoot));
}

std::optional<RunningApplication> identify(const ProcessInfo &process, const ProcessTable::ProcessFolder &folder)
{
    if (const auto bundle = enclosingBundle(process.executablePath))
        return RunningApplication{process.pid, bundle->identifier, bundle->backgroundOnly};
    return identifyOutsideBundles(process, folder);
}

// Lists one entry per recognised process, so an application with several processes appears several
// times. It replaces the caller's argument filter and inspection hook with its own, because
// identification needs no arguments. An unreadable table gives an empty list; ProcessSnapshot
// keeps that case apart.
QList<RunningApplication> list(const ProcessTable::Options &options)
{
    ProcessTable::Options withoutArguments = options;
    withoutArguments.wantsArguments = [](const ProcessInfo &) { return false; };
    QList<RunningApplication> out;
    withoutArguments.inspect = [&out](const ProcessInfo &process, const ProcessTable::ProcessFolder &folder) {
        if (auto application = identify(process, folder))
            out.append(std::move(*application));
    };
    if (!ProcessTable::currentUserProcesses(withoutArguments))
        return {};
    return out;
}

} // namespace RunningApplications

// The set merges the processes of one application. An application with both background-only and
// other processes stays in the set even when background-only ones are left out.
QSet<QString> runningApplicationBundleIDs(bool includeBackgroundOnly, const QList<RunningApplication> &applications)
{
    QSet<QString> out;
    for (const RunningApplication &application : applications) {
        if (application.bundleIdentifier.isEmpty() || (application.backgroundOnly && !includeBackgroundOnly))
            continue;
        out.insert(application.bundleIdentifier);
    }
    return out;
}

QSet<QString> runningApplicationBundleIDs(bool includeBackgroundOnly)
{
    return runningApplicationBundleIDs(includeBackgroundOnly, RunningApplications::list());
}

namespace {

// Ties a piece of a path to the ids under which its owner may run; one of them running is enough.
struct BrowserCacheOwner
{
    QString fragment;
    QSet<QString> owners;
};

// Includes the ids of the other channels, because the fragment "/.config/google-chrome" also
// matches "/.config/google-chrome-beta". Any channel that runs therefore holds the folders of all
// of them.
QSet<QString> chromeOwners()
{
    return {QStringLiteral("google-chrome"), QStringLiteral("google-chrome-beta"),
            QStringLiteral("google-chrome-unstable"), QStringLiteral("com.google.Chrome"),
            QStringLiteral("com.google.ChromeDev")};
}

QSet<QString> chromiumOwners()
{
    return {QStringLiteral("chromium"), QStringLiteral("chromium-browser"), QStringLiteral("chromium_chromium"),
            QStringLiteral("org.chromium.Chromium")};
}

QSet<QString> edgeOwners()
{
    return {QStringLiteral("microsoft-edge"), QStringLiteral("microsoft-edge-beta"),
            QStringLiteral("microsoft-edge-dev"), QStringLiteral("com.microsoft.Edge")};
}

QSet<QString> braveOwners()
{
    return {QStringLiteral("brave-browser"), QStringLiteral("brave"), QStringLiteral("brave_brave"),
            QStringLiteral("com.brave.Browser")};
}

// The rows are searched in order and the first fragment contained in the path decides, so a more
// specific fragment would have to stand before a general one. A fragment may match anywhere in the
// path and need not end at a folder's name. The table is built on first use and shared afterwards.
const QList<BrowserCacheOwner> &browserCacheOwners()
{
    static const QList<BrowserCacheOwner> table{
        {QStringLiteral("/Library/Caches/Google/Chrome"),
         {QStringLiteral("com.google.Chrome"), QStringLiteral("com.google.Chrome.beta"),
          QStringLiteral("com.google.Chrome.dev"), QStringLiteral("com.google.Chrome.canary")}},
        {QStringLiteral("/Library/Caches/com.apple.Safari"), {QStringLiteral("com.apple.Safari")}},
        {QStringLiteral("/Library/Caches/com.microsoft.edgemac"), {QStringLiteral("com.microsoft.edgemac")}},
        {QStringLiteral("/Library/Caches/org.mozilla.firefox"),
         {QStringLiteral("org.mozilla.firefox"), QStringLiteral("org.mozilla.firefoxdeveloperedition")}},
        {QStringLiteral("/Library/Caches/Firefox"),
         {QStringLiteral("org.mozilla.firefox"), QStringLiteral("org.mozilla.firefoxdeveloperedition")}},
        {QStringLiteral("/Library/Caches/com.brave.Browser"), {QStringLiteral("com.brave.Browser")}},
        {QStringLiteral("/Library/Caches/com.operasoftware.Opera"), {QStringLiteral("com.operasoftware.Opera")}},
        // The same applications on Linux, by every id they may run under: the executable's,
        // the desktop entry's, the flatpak's and the snap's. The fragments also match the
        // snaps' own homes (~/snap/firefox/common/.cache/mozilla/firefox).
        {QStringLiteral("/.cache/mozilla/firefox"),
         {QStringLiteral("firefox"), QStringLiteral("firefox-esr"), QStringLiteral("firefox_firefox"),
          QStringLiteral("org.mozilla.firefox")}},
        {QStringLiteral("/.cache/thunderbird"),
         {QStringLiteral("thunderbird"), QStringLiteral("thunderbird_thunderbird"),
          QStringLiteral("org.mozilla.Thunderbird"), QStringLiteral("org.mozilla.thunderbird"),
          QStringLiteral("net.thunderbird.Thunderbird")}},
        // Firefox's crash reports and dumps sit beside its profiles in ~/.mozilla.
        {QStringLiteral("/.mozilla/firefox"),
         {QStringLiteral("firefox"), QStringLiteral("firefox-esr"), QStringLiteral("firefox_firefox"),
          QStringLiteral("org.mozilla.firefox")}},
        // The Chromium family keeps caches both in ~/.cache and inside the profiles in
        // ~/.config.
        {QStringLiteral("/.cache/google-chrome"), chromeOwners()},
        {QStringLiteral("/.config/google-chrome"), chromeOwners()},
        {QStringLiteral("/.cache/chromium"), chromiumOwners()},
        {QStringLiteral("/.config/chromium"), chromiumOwners()},
        {QStringLiteral("/.cache/microsoft-edge"), edgeOwners()},
        {QStringLiteral("/.config/microsoft-edge"), edgeOwners()},
        {QStringLiteral("/.cache/BraveSoftware/Brave-Browser"), braveOwners()},
        {QStringLiteral("/.config/BraveSoftware/Brave-Browser"), braveOwners()},
        {QStringLiteral("/.cache/opera"),
         {QStringLiteral("opera"), QStringLiteral("opera_opera"), QStringLiteral("com.opera.Opera")}},
        {QStringLiteral("/.cache/spotify"),
         {QStringLiteral("spotify"), QStringLiteral("spotify_spotify"), QStringLiteral("com.spotify.Client")}},
        {QStringLiteral("/.config/Slack"),
         {QStringLiteral("slack"), QStringLiteral("slack_slack"), QStringLiteral("com.slack.Slack")}},
        {QStringLiteral("/.config/discord"),
         {QStringLiteral("discord"), QStringLiteral("discord_discord"), QStringLiteral("com.discordapp.Discord")}},
        {QStringLiteral("/.config/Microsoft/Microsoft Teams"), {QStringLiteral("teams")}},
        {QStringLiteral("/.config/teams-for-linux"),
         {QStringLiteral("teams-for-linux"), QStringLiteral("teams-for-linux_teams-for-linux"),
          QStringLiteral("com.github.IsmaelMartinez.teams_for_linux")}},
    };
    return table;
}

// The folder right after a marker is expected to be named after its application's id. Each marker
// ends in "/", so what follows begins with a whole folder name.
const QStringList &ownerFolderMarkers()
{
    static const QStringList markers{
        QStringLiteral("/Library/Caches/"),
        QStringLiteral("/Library/Containers/"),
        QStringLiteral("/Library/Group Containers/"),
        QStringLiteral("/Library/Logs/"),
        // A flatpak's and a snap's own folders are named after its id.
        QStringLiteral("/.var/app/"),
        QStringLiteral("/snap/"),
    };
    return markers;
}

} // namespace

// Gives all ids of the matching row, running or not; an empty set means that the table knows no
// owner for the path.
QSet<QString> browserCacheOwnerIDs(const QString &path)
{
    const QString standardized = Paths::standardize(path);
    for (const BrowserCacheOwner &row : browserCacheOwners()) {
        if (standardized.contains(row.fragment))
            return row.owners;
    }
    return {};
}

// Returns the id of a running application that owns the path. The table is asked first, as it
// knows owners whose folders do not carry their id; the folder names after the markers come
// second.
std::optional<QString> runningOwnerBundleID(const QString &path, const QSet<QString> &running)
{
    if (running.isEmpty())
        return std::nullopt;
    const QString standardized = Paths::standardize(path);

    const QSet<QString> browserOwners = browserCacheOwnerIDs(standardized);
    QStringList owners(browserOwners.begin(), browserOwners.end());
    // A QSet has no fixed order, so sorting makes the answer the same each time when several of
    // the owners run.
    std::stable_sort(owners.begin(), owners.end());
    for (const QString &owner : owners) {
        if (running.contains(owner))
            return owner;
    }

    // For "/home/u/.var/app/org.example.App/cache" the text after the marker starts with
    // "org.example.App", which is returned if it is running. When the first marker's candidate is
    // not running, the later markers still get their turn.
    for (const QString &marker : ownerFolderMarkers()) {
        const qsizetype at = standardized.indexOf(marker);
        if (at < 0)
            continue;
        const QStringList pieces = standardized.mid(at + marker.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
        // The path ends at the marker, so there is no folder to name an owner.
        if (pieces.isEmpty())
            continue;
        QString candidate = pieces.first();
        // A group container's folder carries this prefix before the id: "group.com.example.app" is
        // looked up as "com.example.app". The prefix is removed after any marker, not just that of
        // the group containers.
        if (candidate.startsWith(QLatin1String("group.")))
            candidate.remove(0, 6);
        if (running.contains(candidate))
            return candidate;
    }
    return std::nullopt;
}
