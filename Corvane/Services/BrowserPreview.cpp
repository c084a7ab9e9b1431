/*
 * Gathers the sites and downloads a browser remembers into one preview. preview() first clears
 * stale copies from the temporary root, then hands Safari to the parsers of its cookie and
 * property-list files, and the Chromium family to SQL queries run on private copies of its
 * profiles' databases. Both ways meet in siteList(), which turns counts per host into an ordered
 * list. The set of roots already swept, guarded by a mutex, is the only state kept between calls.
 * The parsers below take bytes, text or parsed values and touch no file, so they can be run on
 * their own.
 */
#include "Services/BrowserPreview.h"

#include "Foundation/Saturating.h"
#include "Foundation/UniqueFd.h"
#include "Platform/FileIO.h"
#include "Platform/FileStat.h"
#include "Platform/Paths.h"
#include "Platform/PropertyList.h"
#include "Platform/TreeRemover.h"
#include "Platform/NativePath.h"

#include <QDir>
#include <QSet>
#include <QUrl>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

QString title(BrowserKind kind)
{
    switch (kind) {
    case BrowserKind::safari:
        return QStringLiteral("Safari");
    case BrowserKind::chrome:
        return QStringLiteral("Chrome");
    case BrowserKind::edge:
        return QStringLiteral("Edge");
    }
    return {};
}

namespace BrowserPreviewReader {

namespace {

// Safari's two files are small; anything larger is not theirs.
constexpr qint64 maximumSafariFileBytes = 64 * 1024 * 1024;
// A browser database copied for one query.
constexpr qint64 maximumDatabaseBytes = 1024LL * 1024 * 1024;
// This caps the list joined from several profiles, while the LIMIT in downloadStatement caps one
// profile's query. Raising one without the other leaves the smaller number in force for a single
// profile.
constexpr int maximumDownloads = 30;

// readChromium() takes the columns of both statements by position, so their order here must match
// row.at(0), row.at(1) and row.at(2) there.
const char cookieStatement[] = "SELECT host_key, COUNT(*) FROM cookies GROUP BY host_key";
const char downloadStatement[] =
    "SELECT target_path, start_time, total_bytes FROM downloads ORDER BY start_time DESC LIMIT 30";

// The sweep and the copies both resolve their root here, so an empty argument and the system's
// temporary path spelled out name the same folder.
QString temporaryRootOr(const QString &root)
{
    return root.isEmpty() ? QDir::tempPath() : root;
}

// Uses lstat, so a link to a regular file is refused too, in line with the O_NOFOLLOW of
// copyFile().
bool isRegularFile(const QString &path)
{
    struct stat status
    { };
    return ::lstat(NativePath::encode(path).constData(), &status) == 0 && S_ISREG(status.st_mode);
}

// A dangling link counts as present, since the link itself is examined and not its target. No read
// permission on the file is needed, which lets readSafari() tell blocked files from missing ones.
bool exists(const QString &path)
{
    struct stat status
    { };
    return ::lstat(NativePath::encode(path).constData(), &status) == 0;
}

// Copies a regular file (never a link, a FIFO or a device) into a new file of the folder.
bool copyFile(const QString &source, int folderFd, const QByteArray &name)
{
    // O_NONBLOCK keeps the open from hanging on a FIFO that has no writer; the type can be checked
    // only after the open. O_NOFOLLOW makes the open fail if the last component is a link.
    const UniqueFd in(
        ::open(NativePath::encode(source).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (in.get() < 0)
        return false;
    struct stat status
    { };
    // The check runs on the open descriptor, so it describes the very file that will be read even
    // if the path is replaced meanwhile.
    if (::fstat(in.get(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size > maximumDatabaseBytes)
        return false;
    // O_EXCL demands a name not yet taken in the folder, and mode 0600 keeps the copied cookies
    // and history from other users.
    const UniqueFd out(
        ::openat(folderFd, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (out.get() < 0)
        return false;
    char buffer[64 * 1024];
    qint64 total = 0;
    for (;;) {
        const ssize_t got = ::read(in.get(), buffer, sizeof buffer);
        if (got == 0)
            return true;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        total = saturatingAdd(total, qint64(got));
        // The size seen by fstat is only a first test: a running browser may append while the copy
        // is made, so the bytes really read are held to the same limit.
        if (total > maximumDatabaseBytes)
            return false;
        // A write may take fewer bytes than offered. If 65536 were read and 40000 written, the
        // next turn offers the remaining 25536 from offset 40000.
        for (ssize_t written = 0; written < got;) {
            const ssize_t put = ::write(out.get(), buffer + written, size_t(got - written));
            if (put < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            written += put;
        }
    }
}

// A private folder for one query's copies; removed with everything in it when it goes.
class TemporaryFolder
{
public:
    explicit TemporaryFolder(const QString &root) : m_root(root)
    {
        // mkdtemp replaces the six X characters in this buffer with the name it chose, so the
        // buffer must be writable and is decoded only after the call.
        QByteArray pattern =
            NativePath::encode(Paths::join(root, QLatin1String(temporaryPrefix)) + QStringLiteral("XXXXXX"));
        if (!::mkdtemp(pattern.data()))
            return;
        // The path is set before the open, so a folder that was made but could not be opened is
        // still removed by the destructor, although isValid() is false.
        m_path = NativePath::decode(pattern);
        m_fd = ::open(pattern.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    }
    // An empty path means mkdtemp failed and there is nothing to remove. Otherwise the root is
    // opened again and the folder is removed by its name relative to that descriptor.
    ~TemporaryFolder()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (m_path.isEmpty())
            return;
        const UniqueFd parent(::open(NativePath::encode(m_root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (parent.get() >= 0)
            TreeRemover::removeEntry(parent.get(), NativePath::encode(Paths::lastComponent(m_path)), m_path);
    }
    // A copy would close the same descriptor twice and remove the folder while the other object
    // still used it.
    TemporaryFolder(const TemporaryFolder &) = delete;
    TemporaryFolder &operator=(const TemporaryFolder &) = delete;

    bool isValid() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    const QString &path() const { return m_path; }

private:
    QString m_root;
    QString m_path;
    int m_fd = -1;
};

// The temporary roots swept by this process.
std::mutex sweptLock;
// Guarded by sweptLock; holds resolved roots, not the possibly empty argument.
QSet<QString> sweptRoots;

} // namespace

// Chromium's folder must stay last in the Chrome list, because profileTitle() takes the last entry
// for Chromium and the ones before it for Chrome. Safari has no such roots and gets an empty list.
QStringList chromiumRoots(BrowserKind kind, const QString &home)
{
    switch (kind) {
    case BrowserKind::chrome:
        return {Paths::join(home, QStringLiteral("Library/Application Support/Google/Chrome")),
                Paths::join(home, QStringLiteral(".config/google-chrome")),
                Paths::join(home, QStringLiteral(".config/chromium"))};
    case BrowserKind::edge:
        return {Paths::join(home, QStringLiteral("Library/Application Support/Microsoft Edge")),
                Paths::join(home, QStringLiteral(".config/microsoft-edge"))};
    case BrowserKind::safari:
        break;
    }
    return {};
}

bool hasData(BrowserKind kind, const QString &home)
{
    if (home.isEmpty())
        return false;
    // On macOS the answer is yes without looking at the disk; elsewhere one of the two folders has
    // to be there.
    if (kind == BrowserKind::safari) {
#ifdef Q_OS_MACOS
        return true;
#else
        for (const char *folder : {"Library/Safari", "Library/Containers/com.apple.Safari"}) {
            if (FileStat::leadsToFolder(Paths::join(home, QLatin1String(folder))))
                return true;
        }
        return false;
#endif
    }
    const QStringList roots = chromiumRoots(kind, home);
    return std::any_of(roots.cbegin(), roots.cend(), [](const QString &root) { return FileStat::leadsToFolder(root); });
}

QString profileTitle(BrowserKind kind, const QString &home)
{
    if (kind != BrowserKind::chrome)
        return title(kind);
    const QStringList roots = chromiumRoots(kind, home);
    const bool chromium = FileStat::leadsToFolder(roots.last());
    const bool chrome = std::any_of(roots.cbegin(), roots.cend() - 1,
                                    [](const QString &root) { return FileStat::leadsToFolder(root); });
    // With neither folder present the plain title is returned as well, so a note about a missing
    // browser still has a name to show.
    if (!chromium)
        return title(kind);
    return chrome ? QStringLiteral("Chrome / Chromium") : QStringLiteral("Chromium");
}

BrowserPreview preview(BrowserKind kind, const QString &home, const QString &temporaryRoot)
{
    {
        // The lock is held through the sweep, so a second preview() on the same root waits until
        // it is over and cannot have its fresh copy folder swept away.
        const std::lock_guard lock(sweptLock);
        const QString root = temporaryRootOr(temporaryRoot);
        if (!sweptRoots.contains(root)) {
            // The root is recorded before the sweep, so one that fails is not tried again in this
            // process.
            sweptRoots.insert(root);
            sweepStaleCopies(root);
        }
    }
    if (kind == BrowserKind::safari)
        return readSafari(home);
    return readChromium(chromiumRoots(kind, home), profileTitle(kind, home), temporaryRoot);
}

void sweepStaleCopies(const QString &temporaryRoot)
{
    const QString root = temporaryRootOr(temporaryRoot);
    const UniqueFd folder(::open(NativePath::encode(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0)
        return;
    // closedir closes the descriptor the listing was opened on. Handing it a duplicate keeps the
    // original open for the fstatat and removal calls below.
    DIR *listing = ::fdopendir(::dup(folder.get()));
    if (!listing)
        return;
    // The names are gathered first and removed afterwards, so the folder does not change while
    // readdir is walking it.
    QList<QByteArray> names;
    while (const dirent *entry = ::readdir(listing)) {
        const QByteArray name(entry->d_name);
        if (name.startsWith(temporaryPrefix))
            names.append(name);
    }
    ::closedir(listing);
    for (const QByteArray &name : names) {
        struct stat status
        { };
        // The prefix alone proves nothing in a shared temporary folder. Links, plain files and
        // folders of other users are passed over; AT_SYMLINK_NOFOLLOW makes a link show up as a
        // link.
        if (::fstatat(folder.get(), name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(status.st_mode)
            || status.st_uid != ::geteuid())
            continue;
        TreeRemover::removeEntry(folder.get(), name, status, Paths::join(root, NativePath::decode(name)));
    }
}

// --- Safari

BrowserPreview readSafari(const QString &home)
{
    const QString cookies = Paths::join(home, QStringLiteral("Library/Cookies/Cookies.binarycookies"));
    const QString downloads = Paths::join(home, QStringLiteral("Library/Safari/Downloads.plist"));
    const QString history = Paths::join(home, QStringLiteral("Library/Safari/History.db"));
    const auto readable = [](const QString &path) {
        return FileStat::leadsToFile(path) && ::access(NativePath::encode(path).constData(), R_OK) == 0;
    };
    BrowserPreview out;
    // One readable file is enough to go on. History.db takes part only in this access test; its
    // rows are not read. An unreadable file beside a readable one just leaves its own list empty.
    if (!readable(cookies) && !readable(downloads) && !readable(history)) {
        // Files that are there but cannot be read are blocked; none at all is an empty preview.
        if (exists(cookies) || exists(downloads) || exists(history)) {
            out.permissionLimited = true;
            out.note = QStringLiteral("无法读取 Safari 数据，请检查这些文件的访问权限");
        } else {
            out.note = QStringLiteral("Safari 没有可预览的站点或下载记录");
        }
        return out;
    }
    if (const auto data = FileIO::readAll(cookies, maximumSafariFileBytes))
        out.sites = parseBinaryCookies(data.value());
    if (const auto data = FileIO::readAll(downloads, maximumSafariFileBytes))
        out.downloads = parseDownloadsPlist(data.value());
    if (out.sites.isEmpty() && out.downloads.isEmpty())
        out.note = QStringLiteral("Safari 没有可预览的站点或下载记录");
    return out;
}

quint32 readUInt32BigEndian(const QByteArray &data, qint64 offset)
{
    // The four is subtracted from the size, not added to the offset, so a huge offset cannot
    // overflow. With three bytes of data the bound is -1 and every offset gives 0.
    if (offset < 0 || offset > qint64(data.size()) - 4)
        return 0;
    const auto *at = reinterpret_cast<const uchar *>(data.constData()) + offset;
    // The bytes are widened to unsigned before shifting, as a first byte of 0x80 or more would not
    // fit a signed int. The bytes 00 00 01 02 give 258.
    return (quint32(at[0]) << 24) | (quint32(at[1]) << 16) | (quint32(at[2]) << 8) | quint32(at[3]);
}

std::optional<QString> cString(const QByteArray &data, qint64 start, qint64 limit)
{
    // Clamping the limit to the data keeps the scan inside the buffer whatever the caller passes.
    // If no zero byte is found, the text runs up to the limit.
    limit = std::min(limit, qint64(data.size()));
    if (start < 0 || start >= qint64(data.size()) || start >= limit)
        return std::nullopt;
    qint64 end = start;
    while (end < limit && data.at(end) != '\0')
        ++end;
    const QByteArrayView bytes(data.constData() + start, end - start);
    // Checked beforehand because fromUtf8 would not fail on bad bytes but put replacement
    // characters into the host name.
    if (!bytes.isValidUtf8())
        return std::nullopt;
    return QString::fromUtf8(bytes);
}

QList<BrowserSiteLogin> parseBinaryCookies(const QByteArray &data)
{
    const qint64 size = data.size();
    if (size < 8 || !data.startsWith("cook"))
        return {};
    const qint64 pageCount = readUInt32BigEndian(data, 4);
    // The upper bound and the size test keep the table of page sizes inside the data. With 2 pages
    // the table takes bytes 8 to 15, so the first page starts at 16.
    if (pageCount < 1 || pageCount > 1999 || size < 8 + 4 * pageCount)
        return {};
    QHash<QString, qint64> counts;
    qint64 pageStart = 8 + 4 * pageCount;
    for (qint64 page = 0; page < pageCount; ++page) {
        const qint64 pageSize = readUInt32BigEndian(data, 8 + 4 * page);
        const qint64 pageEnd = pageStart + pageSize;
        // Pages follow one another, so a start is known only from the sizes before it. A page size
        // that cannot be right therefore ends the walk, whereas a bad record below is merely
        // skipped. Sites counted so far are kept.
        if (pageSize <= 12 || pageEnd > size)
            break;
        const qint64 cookieCount = readUInt32BigEndian(data, pageStart + 4);
        // A page whose count fails this test adds nothing, but pageStart still moves past it and
        // the next page is read.
        if (cookieCount >= 1 && cookieCount <= 4999 && 12 + 4 * cookieCount <= pageSize) {
            for (qint64 cookie = 0; cookie < cookieCount; ++cookie) {
                const qint64 recordStart = pageStart + readUInt32BigEndian(data, pageStart + 12 + 4 * cookie);
                if (recordStart + 32 > pageEnd)
                    continue;
                const qint64 domainOffset = readUInt32BigEndian(data, recordStart + 16);
                // The page's end is the limit, so a host without a closing zero byte cannot run on
                // into the next page.
                std::optional<QString> host = cString(data, recordStart + domainOffset, pageEnd);
                if (!host || host->isEmpty())
                    continue;
                // One leading dot goes (".example.com" is example.com); a lone "." names no site.
                if (host->startsWith(QLatin1Char('.')))
                    host->remove(0, 1);
                if (host->isEmpty())
                    continue;
                counts[*host] = saturatingAdd(counts.value(*host), 1);
            }
        }
        pageStart = pageEnd;
    }
    return siteList(counts);
}

QList<BrowserSiteLogin> siteList(const QHash<QString, qint64> &counts)
{
    QList<BrowserSiteLogin> sites;
    sites.reserve(counts.size());
    for (auto it = counts.begin(); it != counts.end(); ++it)
        sites.append({QUuid::createUuid(), it.key(), it.value()});
    // A hash has no fixed order. Hosts are unique here, so the tie-break on the host makes the
    // result the same for the same counts: b.org with 5 comes first, then a.org and c.org with 2
    // each.
    std::stable_sort(sites.begin(), sites.end(), [](const BrowserSiteLogin &a, const BrowserSiteLogin &b) {
        if (a.cookieCount != b.cookieCount)
            return a.cookieCount > b.cookieCount;
        return a.host < b.host;
    });
    return sites;
}

namespace {

// An empty list passes, since there is no entry to object to. In parseDownloadsPlist() an empty
// "Downloads" list thus ends the search before "Items" is tried.
bool isListOfDictionaries(const QVariant &value)
{
    if (value.typeId() != QMetaType::QVariantList)
        return false;
    const QVariantList list = value.toList();
    return std::all_of(list.begin(), list.end(),
                       [](const QVariant &entry) { return entry.typeId() == QMetaType::QVariantMap; });
}

} // namespace

QList<BrowserDownloadItem> parseDownloadsPlist(const QByteArray &data)
{
    const auto root = PropertyList::parse(data);
    if (!root)
        return {};
    QVariantList entries;
    if (isListOfDictionaries(*root)) {
        entries = root->toList();
    } else if (root->typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = root->toMap();
        for (const char *key : {"Downloads", "Items", "entries"}) {
            const QVariant value = map.value(QLatin1String(key));
            if (isListOfDictionaries(value)) {
                entries = value.toList();
                break;
            }
        }
    }
    QList<BrowserDownloadItem> items;
    // The limit counts entries looked at, so one that downloadItem() refuses still uses up a
    // place.
    for (qsizetype i = 0; i < entries.size() && i < maximumDownloads; ++i) {
        if (auto item = downloadItem(entries.at(i).toMap()))
            items.append(std::move(*item));
    }
    return items;
}

// For each field the first key holding a value of the expected type wins, and a value of another
// type is passed over. Only the path is required; a missing date stays empty and a missing size
// stays 0.
std::optional<BrowserDownloadItem> downloadItem(const QVariantMap &entry)
{
    BrowserDownloadItem item;
    std::optional<QString> path;
    for (const char *key : {"Path", "path", "DownloadEntryPath"}) {
        const QVariant value = entry.value(QLatin1String(key));
        if (value.typeId() == QMetaType::QString) {
            path = value.toString();
            break;
        }
    }
    if (!path || path->isEmpty())
        return std::nullopt;
    item.id = QUuid::createUuid();
    item.path = *path;
    for (const char *key : {"DateAdded", "date", "DownloadEntryDateAddedKey"}) {
        const QVariant value = entry.value(QLatin1String(key));
        if (value.typeId() == QMetaType::QDateTime) {
            item.date = value.toDateTime();
            break;
        }
    }
    for (const char *key : {"FileSize", "fileSize"}) {
        const QVariant value = entry.value(QLatin1String(key));
        if (value.typeId() == QMetaType::LongLong) {
            item.bytes = value.toLongLong();
            break;
        }
    }
    return item;
}

// --- Chromium

QStringList chromiumProfiles(const QString &root)
{
    // Depth is one level: only direct children of the root are examined. One database is enough to
    // make a folder a profile, and queryCopy() later decides whether that database can be used.
    QStringList profiles;
    for (const QString &name : FileIO::entryNames(root, std::numeric_limits<int>::max())) {
        if (name.startsWith(QLatin1Char('.')))
            continue;
        const QString folder = Paths::join(root, name);
        struct stat status
        { };
        if (::lstat(NativePath::encode(folder).constData(), &status) != 0 || !S_ISDIR(status.st_mode))
            continue;
        if (exists(Paths::join(folder, QStringLiteral("Cookies")))
            || exists(Paths::join(folder, QStringLiteral("Network/Cookies")))
            || exists(Paths::join(folder, QStringLiteral("History"))))
            profiles.append(folder);
    }
    return profiles;
}

std::optional<QList<QStringList>> queryCopy(const QString &database, const QString &sql, const QString &temporaryRoot)
{
    if (!isRegularFile(database))
        return std::nullopt;
    // Declared before the SQLite handle, which every path below closes before returning, so the
    // folder is removed only after the database is closed.
    const TemporaryFolder folder(temporaryRootOr(temporaryRoot));
    if (!folder.isValid())
        return std::nullopt;
    const QByteArray name = NativePath::encode(Paths::lastComponent(database));
    if (!copyFile(database, folder.fd(), name))
        return std::nullopt;
    // The companions keep the database's name plus their suffix, because SQLite looks for the log
    // under exactly that name. They are optional: a database without them is queried alone.
    for (const char *suffix : {"-wal", "-shm"}) {
        const QString companion = database + QLatin1String(suffix);
        if (isRegularFile(companion))
            copyFile(companion, folder.fd(), name + suffix);
    }

    // Read-only, yet not immutable: SQLite applies the copied write-ahead log, so rows the
    // browser has not checkpointed yet are read too. The folder is ours (0700), so SQLite
    // may open or create the "-shm" beside the copy, which a WAL database needs.
    const QString copy = Paths::join(folder.path(), Paths::lastComponent(database));
    // Percent-encoding keeps a "?" or "#" in the path from being read as the start of the URI's
    // query or fragment; slashes stay as they are.
    const QByteArray uri = "file:" + QUrl::toPercentEncoding(copy, "/") + "?mode=ro";
    sqlite3 *handle = nullptr;
    if (sqlite3_open_v2(uri.constData(), &handle, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) != SQLITE_OK) {
        // SQLite usually hands out a handle even when the open fails, and it has to be closed;
        // closing a null one does nothing.
        sqlite3_close(handle);
        return std::nullopt;
    }
    sqlite3_stmt *statement = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(handle, text.constData(), -1, &statement, nullptr) != SQLITE_OK || !statement) {
        sqlite3_finalize(statement);
        sqlite3_close(handle);
        return std::nullopt;
    }
    QList<QStringList> rows;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        const int columns = sqlite3_column_count(statement);
        QStringList row;
        row.reserve(columns);
        for (int column = 0; column < columns; ++column) {
            // The text is fetched before its length, since the fetch may convert the value and the
            // length must be that of the UTF-8 form. An SQL NULL becomes a null string, so the
            // column positions hold.
            const auto *value = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
            const int length = sqlite3_column_bytes(statement, column);
            row.append(value ? QString::fromUtf8(value, length) : QString());
        }
        rows.append(std::move(row));
    }
    // The statement goes first, because sqlite3_close refuses to close a connection that still has
    // one.
    sqlite3_finalize(statement);
    sqlite3_close(handle);
    return rows;
}

std::optional<qint64> wholeNumber(const QString &text)
{
    qsizetype at = 0;
    bool negative = false;
    if (at < text.size() && (text.at(at) == QLatin1Char('+') || text.at(at) == QLatin1Char('-'))) {
        negative = text.at(at) == QLatin1Char('-');
        ++at;
    }
    if (at == text.size())
        return std::nullopt;
    // Accumulated as a negative number, so the smallest value fits too.
    qint64 value = 0;
    for (; at < text.size(); ++at) {
        const QChar c = text.at(at);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        const int digit = c.unicode() - '0';
        // Tests before multiplying whether the next digit fits. At -922337203685477580 an 8 is
        // taken and gives the smallest qint64, while a 9 is refused.
        if (value < (std::numeric_limits<qint64>::min() + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }
    if (!negative) {
        // The smallest value has no positive counterpart, so "9223372036854775808" is refused
        // while the same digits with a minus sign are accepted.
        if (value == std::numeric_limits<qint64>::min())
            return std::nullopt;
        return -value;
    }
    return value;
}

std::optional<QDateTime> chromiumTime(const QString &text)
{
    if (text.isEmpty() || text.front().isSpace() || text.back().isSpace())
        return std::nullopt;
    // Whole microseconds are converted exactly: through a double, 13300000000123000 µs
    // would come out 1 ms early (and a whole minute as the minute before).
    const auto fromMicroseconds = [](qint64 microseconds) {
        constexpr qint64 unixEpochMilliseconds = 11'644'473'600'000LL;
        // Division truncates toward zero, so a negative remainder needs one step down: -1 µs gives
        // 0 and then -1 ms. For 13300000000123000 µs the quotient is 13300000000123, and less the
        // epoch shift 1655526400123 ms, on 18 June 2022.
        qint64 milliseconds = microseconds / 1000;
        if (microseconds % 1000 < 0)
            --milliseconds; // the earlier millisecond, as for any fraction
        return QDateTime::fromMSecsSinceEpoch(milliseconds - unixEpochMilliseconds, Qt::UTC);
    };
    if (const std::optional<qint64> whole = wholeNumber(text))
        return fromMicroseconds(*whole);
    bool ok = false;
    const double microseconds = text.toDouble(&ok);
    if (!ok || !std::isfinite(microseconds))
        return std::nullopt;
    const double wholeMicroseconds = std::floor(microseconds);
    // Below this bound, which lies under the qint64 maximum of about 9.22e18, the cast is defined
    // and the integer conversion can be shared. Larger values are worked out in floating point.
    if (std::fabs(wholeMicroseconds) < 9.0e18)
        return fromMicroseconds(qint64(wholeMicroseconds));
    const double seconds = microseconds / 1'000'000.0 - 11'644'473'600.0;
    // Beyond what a date can hold (about ±292 million years) there is no date.
    const double milliseconds = std::floor(seconds * 1000.0);
    if (std::fabs(milliseconds) > 8.0e18)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(qint64(milliseconds), Qt::UTC);
}

BrowserPreview readChromium(const QStringList &roots, const QString &browserName, const QString &temporaryRoot)
{
    QStringList profiles;
    for (const QString &root : roots)
        profiles += chromiumProfiles(root);
    BrowserPreview out;
    if (profiles.isEmpty()) {
        out.note = QStringLiteral("未检测到 ") + browserName + QStringLiteral(" 配置目录");
        return out;
    }
    QHash<QString, qint64> counts;
    QSet<QString> seenPaths;
    for (const QString &profile : profiles) {
        QString cookies = Paths::join(profile, QStringLiteral("Network/Cookies"));
        // Only one of the two places is read, so a profile holding both is not counted twice.
        if (!exists(cookies))
            cookies = Paths::join(profile, QStringLiteral("Cookies"));
        // A failed query is skipped without ending the reading: the profile's downloads and the
        // other profiles are still tried.
        if (const auto rows = queryCopy(cookies, QLatin1String(cookieStatement), temporaryRoot)) {
            for (const QStringList &row : *rows) {
                if (row.size() < 2)
                    continue;
                // Profiles are merged by host: 3 cookies in one and 2 in another give 5. A count
                // that does not parse adds 0.
                counts[row.at(0)] = saturatingAdd(counts.value(row.at(0)), wholeNumber(row.at(1)).value_or(0));
            }
        }
        if (const auto rows = queryCopy(Paths::join(profile, QStringLiteral("History")),
                                        QLatin1String(downloadStatement), temporaryRoot)) {
            for (const QStringList &row : *rows) {
                // The first row for a path wins. Rows come newest first within a profile, so that
                // is its latest download there; between profiles the earlier one in the list wins.
                if (row.size() < 3 || seenPaths.contains(row.at(0)))
                    continue;
                seenPaths.insert(row.at(0));
                out.downloads.append(
                    {QUuid::createUuid(), row.at(0), chromiumTime(row.at(1)), wholeNumber(row.at(2)).value_or(0)});
            }
        }
    }
    out.sites = siteList(counts);
    // The cut follows profile order, not dates. Two profiles with 20 distinct paths each give 40,
    // of which the first profile's 20 and 10 of the second remain.
    if (out.downloads.size() > maximumDownloads)
        out.downloads.resize(maximumDownloads);
    if (out.sites.isEmpty() && out.downloads.isEmpty())
        out.note = QStringLiteral("没有读取到站点或下载记录");
    return out;
}

} // namespace BrowserPreviewReader
