/*
 * Assembles the privacy page's two models, one for traces and one for browser previews, from a few
 * string properties. Setters store their value and call rebuild(), which waits for
 * componentComplete(), then drops the old pair, fills an environment of callbacks, wraps the new
 * models together and emits changed(). In the "live" state those callbacks work on fixture files
 * below home(); otherwise they return fixed samples. The running applications take another path:
 * they sit in a shared list that the callbacks read under a lock, so changing them needs no
 * rebuild.
 */
#include "PrivacyPreview.h"

#include "Platform/Paths.h"
#include "Platform/Trash.h"
#include "Services/CleanFileManager.h"
#include "Platform/NativePath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>

#include <sqlite3.h>

#include <mutex>

namespace {

// Guards the list behind m_runningNow. It belongs to the process rather than to an object, so a
// callback that outlives its PrivacyPreview can still lock it.
std::mutex runningLock;

// Opening with WriteOnly truncates, so every live rebuild puts these files back to their starting
// content, unlike writeDatabase(), which keeps what is there.
void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path()); // text path: fixture
    QFile file(path);                      // text path: fixture
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
}

void writeDatabase(const QString &path, const char *sql)
{
    // The script starts with CREATE TABLE, which fails on a database that already has the table.
    // One that a clean moved away is made anew at the next live rebuild.
    if (QFileInfo::exists(path)) // text path: fixture
        return;
    QDir().mkpath(QFileInfo(path).path()); // text path: fixture
    sqlite3 *db = nullptr;
    if (sqlite3_open(NativePath::encode(path).constData(), &db) == SQLITE_OK)
        sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    // Needed after a failed open too, since SQLite usually hands back a handle even then; closing
    // null does nothing.
    sqlite3_close(db);
}

JunkItem sampleItem(const PrivacyTrace &trace, const QString &path, qint64 bytes)
{
    return PrivacyScan::item(trace, path, bytes, QDateTime(QDate(2026, 3, 14), QTime(9, 30), QTimeZone::utc()));
}

// `bytes` is the size of each path, not of the group: seven paths at 3'200'000 make 22'400'000 in
// all.
PrivacyGroup sampleGroup(const char *id, const QStringList &paths, qint64 bytes, bool running = false,
                         bool background = false)
{
    // The result is dereferenced unchecked, so `id` must be one that PrivacyTrace::find() knows.
    const PrivacyTrace &trace = *PrivacyTrace::find(QString::fromLatin1(id));
    PrivacyGroup group{trace, {}, running, background};
    for (const QString &path : paths)
        group.items.append(sampleItem(trace, path, bytes));
    return group;
}

// A trace in a protected place, as the scan marks it.
PrivacyGroup reviewOnly(PrivacyGroup group)
{
    for (JunkItem &item : group.items)
        item.reviewOnly = QStringLiteral("位于受保护的位置，仅供查看，清理时不会移动。");
    return group;
}

// The order matters: for "cleaned", rebuild() removes the group at index 2, which has to be the
// recent items that "groups" ticks. A group added before it shifts that index.
QList<PrivacyGroup> sampleGroups()
{
    const QString profile = QStringLiteral("/home/me/.config/google-chrome/Default/");
    return {
        sampleGroup("privacy.browser.chrome", {profile + "History", profile + "History-journal"}, 18'400'000, true),
        sampleGroup("privacy.site.chrome",
                    {profile + "Local Storage", profile + "Session Storage", profile + "IndexedDB",
                     "/home/me/.config/google-chrome/Profile 1/Local Storage",
                     "/home/me/.config/google-chrome/Profile 1/Session Storage",
                     "/home/me/.config/google-chrome/Profile 1/IndexedDB",
                     "/home/me/.config/chromium/Default/IndexedDB"},
                    3'200'000, true),
        sampleGroup("privacy.recent.items", {"/home/me/.local/share/recently-used.xbel"}, 24'576),
        sampleGroup("privacy.chat.messages",
                    {"/home/me/Library/Messages/chat.db", "/home/me/Library/Messages/chat.db-wal",
                     "/home/me/Library/Messages/chat.db-shm"},
                    1'048'576, true, true),
        reviewOnly(sampleGroup("privacy.cookies.safari", {"/home/me/Library/Cookies/Cookies.binarycookies"}, 65'536)),
    };
}

// Any kind but "blocked" gets the full sample, the empty string and "loading" included. Ids are
// fresh on each call, so entries of two readings can't be matched by id.
BrowserPreview samplePreview(const QString &kind)
{
    BrowserPreview preview;
    if (kind == QLatin1String("blocked")) {
        preview.permissionLimited = true;
        preview.note = QStringLiteral("无法读取 Safari 数据，请检查这些文件的访问权限");
        return preview;
    }
    const QList<std::pair<const char *, qint64>> sites{{".github.com", 14},
                                                       {"www.debian.org", 6},
                                                       {".wikipedia.org", 4},
                                                       {"localhost", 2},
                                                       {".example.com", 1}};
    for (const auto &[host, count] : sites)
        preview.sites.append({QUuid::createUuid(), QString::fromLatin1(host), count});
    const QDateTime when(QDate(2026, 12, 16), QTime(15, 42), QTimeZone::utc());
    // The last entry covers the case without a time and with size 0; its path ends in a slash.
    preview.downloads = {
        {QUuid::createUuid(), "/home/me/Downloads/debian-12.8.0-amd64-netinst.iso", when, 659'554'304},
        {QUuid::createUuid(), "/home/me/Downloads/report-final.pdf", when.addDays(-2), 1'284'000},
        {QUuid::createUuid(), "/home/me/Downloads/archive/", std::nullopt, 0},
    };
    return preview;
}

} // namespace

// Builds no models yet. The shared list exists from the start, so callbacks can dereference it
// without a null check.
PrivacyPreview::PrivacyPreview(QObject *parent) : QObject(parent), m_runningNow(std::make_shared<QStringList>()) { }

PrivacyPreview::~PrivacyPreview()
{
    // The models are created without this object as parent and QPointer doesn't own them. If they
    // are already gone, the pointer is null and the delete does nothing.
    delete m_models.data();
}

void PrivacyPreview::componentComplete()
{
    // QML calls this once the initial property values are set, so they lead to one rebuild instead
    // of one each.
    m_complete = true;
    rebuild();
}

// An unknown state acts like "empty": it matches no branch in rebuild(), which leaves the initial
// state at its defaults.
void PrivacyPreview::setState(const QString &state)
{
    if (state == m_state)
        return;
    m_state = state;
    rebuild();
}

void PrivacyPreview::setPreview(const QString &preview)
{
    if (preview == m_preview)
        return;
    m_preview = preview;
    rebuild();
}

// An empty m_home means the object's own temporary folder, so setting an empty string returns to
// that default.
QString PrivacyPreview::home() const
{
    return m_home.isEmpty() ? m_folder.filePath(QStringLiteral("home")) : m_home;
}

void PrivacyPreview::setHome(const QString &home)
{
    if (home == m_home)
        return;
    m_home = home;
    rebuild();
}

QString PrivacyPreview::trashFolder() const
{
    return m_trashFolder.isEmpty() ? m_folder.filePath(QStringLiteral("data/Trash")) : m_trashFolder;
}

void PrivacyPreview::setTrashFolder(const QString &folder)
{
    if (folder == m_trashFolder)
        return;
    m_trashFolder = folder;
    rebuild();
}

void PrivacyPreview::setRunning(const QStringList &running)
{
    if (running == m_running)
        return;
    m_running = running;
    {
        // The lock ends before changed() is emitted. A slot that asks for the running applications
        // would otherwise lock the same non-recursive mutex again.
        const std::lock_guard lock(runningLock);
        *m_runningNow = running;
    }
    emit changed();
}

bool PrivacyPreview::exists(const QString &relativePath) const
{
    // QFileInfo::exists() follows links and is false for a dangling one, so the second test lets a
    // link count as an entry by itself.
    return QFileInfo::exists(Paths::join(home(), relativePath)) // text path: fixture
           || QFileInfo(Paths::join(home(), relativePath)).isSymLink();
}

void PrivacyPreview::writeFixture() const
{
    const QString profile = Paths::join(home(), QStringLiteral(".config/chromium/Default"));
    // The table has just these three columns; a query that names another one fails on this
    // fixture.
    writeDatabase(profile + QStringLiteral("/History"),
                  "CREATE TABLE downloads (target_path TEXT, start_time INTEGER, total_bytes INTEGER);"
                  "INSERT INTO downloads VALUES ('/home/me/Downloads/notes.txt',13370000000000000,2048),"
                  "('/home/me/Downloads/photo.jpg',13360000000000000,512000);");
    // Three cookies on two hosts: two for localhost and one for .example.com.
    writeDatabase(profile + QStringLiteral("/Network/Cookies"),
                  "CREATE TABLE cookies (host_key TEXT, name TEXT);"
                  "INSERT INTO cookies VALUES ('localhost','a'),('localhost','b'),('.example.com','c');");
    writeFile(profile + QStringLiteral("/Local Storage/leveldb/000003.log"), QByteArray(20'000, 's'));
    writeFile(Paths::join(home(), QStringLiteral(".local/share/recently-used.xbel")), QByteArray(3'000, 'r'));
    writeFile(Paths::join(home(), QStringLiteral("Library/Messages/chat.db")), QByteArray(9'000, 'm'));
    writeFile(Paths::join(home(), QStringLiteral("Library/Cookies/Cookies.binarycookies")), QByteArray(4'000, 'c'));
}

void PrivacyPreview::rebuild()
{
    if (!m_complete)
        return;
    // Clears the QPointer as well, so models() returns null until the new pair is stored below.
    delete m_models.data();

    PrivacyModel::Environment environment;
    environment.home = home();
    // The callback holds the shared list instead of `this`, so it stays valid after this object is
    // gone.
    const auto runningNow = m_runningNow;
    // Returns a copy taken under the lock and ignores its argument, so both kinds of request get
    // the same set.
    environment.running = [runningNow](bool) {
        const std::lock_guard lock(runningLock);
        return QSet<QString>(runningNow->begin(), runningNow->end());
    };
    PrivacyModel::InitialState initial;
    if (m_state == QLatin1String("live")) {
        // The files have to be there before the model is created below. `collect` keeps its
        // default in this branch.
        writeFixture();
        const QString fixtureHome = home();
        const QString trash = trashFolder();
        // Home and Trash are captured by value; setHome() or setTrashFolder() take effect through
        // the rebuild that replaces this callback.
        environment.clean = [fixtureHome, trash, running = environment.running](const QList<JunkItem> &items,
                                                                                CleanJournal &journal) {
            // Both the engine and PrivacyScan::clean() ask through this, so an application set as
            // running after the page was built still counts when cleaning.
            const auto all = [running] { return running(true); };
            const CleanerEngine engine(fixtureHome, CleanerEngine::Providers{all, {}, {}, {}},
                                       std::make_shared<CleanFileManager>(Trash(trash)));
            return PrivacyScan::clean(items, engine, all, journal);
        };
    } else {
        // Nothing is scanned or moved for pictures.
        environment.collect = [](const QString &, const QSet<QString> &, const QSet<QString> &) {
            return QList<PrivacyGroup>();
        };
        environment.clean = [](const QList<JunkItem> &, CleanJournal &) { return CleanOperation(); };
        initial.isScanning = m_state == QLatin1String("scanning");
        if (m_state == QLatin1String("groups") || m_state == QLatin1String("cleaned")) {
            initial.groups = sampleGroups();
            initial.selection = {QStringLiteral("privacy.recent.items")};
        }
        // Turns the groups filled in above into the result of a clean. The ticked group is gone,
        // so its id must leave the selection too; its 24'576 bytes are the 25 KB in the message.
        if (m_state == QLatin1String("cleaned")) {
            initial.selection.clear();
            initial.groups.removeAt(2);
            initial.lastMessage = QStringLiteral("已移入废纸篓 1 项 · 25 KB，1 项失败");
            initial.skippedReasons = {QStringLiteral("chat.db：请先退出「信息」再清理")};
        }
    }
    const QString kind = m_preview;
    BrowserPreviewModel::Reader reader;
    if (m_state == QLatin1String("live")) {
        const QString fixtureHome = home();
        const QString temporary = m_folder.filePath(QStringLiteral("tmp"));
        QDir().mkpath(temporary); // text path: fixture
        // Live readings come from the fixture home, with a temporary folder outside it so that
        // working files don't mix with the traces.
        reader = [fixtureHome, temporary](BrowserKind browser) {
            return BrowserPreviewReader::preview(browser, fixtureHome, temporary);
        };
    } else {
        reader = [kind](BrowserKind) { return samplePreview(kind); };
    }
    auto *traces = new PrivacyModel(environment, initial);
    auto *preview = new BrowserPreviewModel(reader);
    // Opens the sheet on the sample even in the live state; only later readings go through
    // `reader`. An empty or unknown kind opens nothing.
    if (kind == QLatin1String("sites") || kind == QLatin1String("blocked"))
        preview->show(kind == QLatin1String("blocked") ? BrowserKind::safari : BrowserKind::chrome,
                      samplePreview(kind));
    else if (kind == QLatin1String("downloads")) {
        preview->show(BrowserKind::chrome, samplePreview(kind));
        preview->setTab(QStringLiteral("downloads"));
    } else if (kind == QLatin1String("loading")) {
        preview->showLoading(BrowserKind::edge);
    }
    m_models = new PrivacyPageModels(traces, preview);
    emit changed();
}
