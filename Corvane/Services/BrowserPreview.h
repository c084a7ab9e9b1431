#pragma once

#include "Foundation/EnumText.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariantMap>

#include <optional>

// The browsers whose data can be previewed.
enum class BrowserKind { safari, chrome, edge };

template <>
struct EnumTraits<BrowserKind>
{
    static constexpr std::array<std::pair<BrowserKind, const char *>, 3> cases{{
        {BrowserKind::safari, "safari"},
        {BrowserKind::chrome, "chrome"},
        {BrowserKind::edge, "edge"},
    }};
};

// "Safari", "Chrome", "Edge".
QString title(BrowserKind kind);

// One site that holds cookies.
struct BrowserSiteLogin
{
    QUuid id;
    QString host; // Safari without leading dots; Chromium as stored
    qint64 cookieCount = 0;
};

// One download the browser remembers.
struct BrowserDownloadItem
{
    QUuid id;
    QString path;
    std::optional<QDateTime> date; // UTC
    qint64 bytes = 0;
};

// One reading of a browser's data.
struct BrowserPreview
{
    QList<BrowserSiteLogin> sites; // most cookies first
    QList<BrowserDownloadItem> downloads;
    bool permissionLimited = false; // Safari's files are there but none could be read
    std::optional<QString> note;    // source text, looked up by the sheet
};

// Read-only previews of browser data. Nothing here writes, moves or deletes a file of the
// browser: Safari's two files are read whole (regular files only, capped), and each Chromium
// database is copied with its "-wal" and "-shm" companions into a private temporary folder
// (mkdtemp, 0700) and the copy opened read-only, so that SQLite applies the copied
// write-ahead log; the folder goes as soon as its one query is done. Every failure ends in empty lists. Stateless apart
// from the one sweep of copies that a crashed run left; blocking, safe from any thread.
namespace BrowserPreviewReader {

// Folders below the home that hold a browser's profiles: the macOS one, then the Linux ones
// (Chrome's include Chromium's).
QStringList chromiumRoots(BrowserKind kind, const QString &home);

// Whether a browser's data folders exist below `home` (Safari's only in a macOS-shaped home).
bool hasData(BrowserKind kind, const QString &home);

// The name of the browser whose profiles lie below `home`: "Chromium" where only Chromium's
// folder is there, "Chrome / Chromium" where both are, otherwise the kind's own title.
QString profileTitle(BrowserKind kind, const QString &home);

// The reading for a kind, below `home`; temporary copies go below `temporaryRoot` (empty:
// the system's temporary folder).
BrowserPreview preview(BrowserKind kind, const QString &home, const QString &temporaryRoot = {});

BrowserPreview readSafari(const QString &home);
BrowserPreview readChromium(const QStringList &roots, const QString &browserName, const QString &temporaryRoot = {});

// The profile folders of a data folder, by name: real folders (not links) holding
// "Cookies", "Network/Cookies" or "History".
QStringList chromiumProfiles(const QString &root);

// The rows of one statement run on a private copy of the database; nothing when the file is
// not a regular file or the copy, the open or the statement fails.
std::optional<QList<QStringList>> queryCopy(const QString &database, const QString &sql,
                                            const QString &temporaryRoot = {});

// The prefix of the temporary folders.
inline constexpr char temporaryPrefix[] = "corvane-preview-";
// Removes this user's preview folders below the root (a crashed run's); preview() calls it
// once per root and process, before its first copy there.
void sweepStaleCopies(const QString &temporaryRoot = {});

// --- Safari's formats

// The sites of a binary cookie store. Every offset and count is checked against the data's
// size; a short, hostile or damaged store gives what could be read, never more.
QList<BrowserSiteLogin> parseBinaryCookies(const QByteArray &data);
// At most 30 downloads of a downloads property list, in file order.
QList<BrowserDownloadItem> parseDownloadsPlist(const QByteArray &data);
std::optional<BrowserDownloadItem> downloadItem(const QVariantMap &entry);

// One site per host, most cookies first (equal counts by host).
QList<BrowserSiteLogin> siteList(const QHash<QString, qint64> &counts);

// The big-endian number at the offset; 0 when fewer than four bytes remain.
quint32 readUInt32BigEndian(const QByteArray &data, qint64 offset);
// The UTF-8 text from `start` up to the first zero byte or `limit`; nothing when `start` is
// outside the data or at the limit, or the bytes are not UTF-8.
std::optional<QString> cString(const QByteArray &data, qint64 start, qint64 limit);

// A whole decimal integer with an optional sign; nothing when it is not one or does not fit.
std::optional<qint64> wholeNumber(const QString &text);
// A Chromium time (microseconds since 1601-01-01 UTC) as a date; nothing when not a number.
std::optional<QDateTime> chromiumTime(const QString &text);

} // namespace BrowserPreviewReader
