#pragma once

#include "Models/JunkItem.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The last duplicate-search result, "duplicate-results.json" in the application's cache folder: a
// JSON object {"savedAt": date, "items": [row…]}, each row {"path", "size", "relatedCount"}
// with "modified", "relatedPath" and "displayName" only when set. Dates are UTC with whole
// seconds and "Z"; reading also takes a numeric offset, never fractional seconds.
namespace DuplicateResultCache {

struct Row
{
    QString path;
    qint64 size = 0;
    std::optional<QDateTime> modified;
    std::optional<QString> relatedPath;
    qint64 relatedCount = 0;
    std::optional<QString> displayName;
    // The copy and its kept file as the search saw them ("foundAs", "relatedFoundAs"); rows
    // written without them, or with a malformed one, read as absent.
    std::optional<FileFingerprint> foundAs;
    std::optional<FileFingerprint> relatedFoundAs;

    bool operator==(const Row &) const = default;
};

struct Contents
{
    QDateTime savedAt;
    QList<Row> items;

    bool operator==(const Contents &) const = default;
};

// "duplicate-results.json" in the application's cache folder ($XDG_CACHE_HOME/Corvane): the
// result can always be searched again.
QString defaultFileURL();
// Where earlier versions kept it: "duplicate-results.json" in the application's data folder.
QString legacyFileURL();
// Takes over a result left at `legacyFileURL`: its contents move to `fileURL` unless a result
// is there already, and the old file is removed either way (a link or other non-regular file is
// removed unread; a folder is left alone). Nothing happens when there is no old file.
void adoptLegacyFile(const QString &legacyFileURL, const QString &fileURL);

// True when the environment holds "XCTestConfigurationFilePath" (any value): the cache is
// then neither read nor written.
bool disabledByEnvironment();

Row rowFor(const JunkItem &item);
// The copy a row stands for: a new id, the fixed duplicate texts of a restored result.
JunkItem itemFor(const Row &row);

// Compact JSON.
QByteArray encode(const Contents &contents);
// Nothing for anything but a well-formed file: not JSON, "savedAt" or "items" missing, a
// row without "path", "size" or "relatedCount", a value of the wrong type or a date in
// another form.
std::optional<Contents> decode(const QByteArray &data);

// Writes the items atomically, creating the folder; false when it could not.
bool save(const QString &fileURL, const QList<JunkItem> &items, const QDateTime &savedAt);
// The cached copies in file order, without the rows whose copy or kept file no longer
// exists; nothing when the file cannot be read or decoded.
std::optional<QList<JunkItem>> load(const QString &fileURL);

} // namespace DuplicateResultCache
