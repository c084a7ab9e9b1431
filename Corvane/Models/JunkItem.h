#pragma once

#include "Foundation/EnumText.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

enum class JunkCategory {
    developer,
    cache,
    log,
    trash,
    leftover,
    bigFile,
    duplicate,
    privacy,
    mail,
    application,
    commandLine,
};

template <>
struct EnumTraits<JunkCategory>
{
    static constexpr std::array<std::pair<JunkCategory, const char *>, 11> cases{{
        {JunkCategory::developer, "developer"},
        {JunkCategory::cache, "cache"},
        {JunkCategory::log, "log"},
        {JunkCategory::trash, "trash"},
        {JunkCategory::leftover, "leftover"},
        {JunkCategory::bigFile, "bigFile"},
        {JunkCategory::duplicate, "duplicate"},
        {JunkCategory::privacy, "privacy"},
        {JunkCategory::mail, "mail"},
        {JunkCategory::application, "application"},
        {JunkCategory::commandLine, "commandLine"},
    }};
};

enum class Risk { safe, caution, danger };

template <>
struct EnumTraits<Risk>
{
    static constexpr std::array<std::pair<Risk, const char *>, 3> cases{{
        {Risk::safe, "safe"},
        {Risk::caution, "caution"},
        {Risk::danger, "danger"},
    }};
};

enum class ItemKind { file, directory, package };

template <>
struct EnumTraits<ItemKind>
{
    static constexpr std::array<std::pair<ItemKind, const char *>, 3> cases{{
        {ItemKind::file, "file"},
        {ItemKind::directory, "directory"},
        {ItemKind::package, "package"},
    }};
};

// Titles are looked up on every read; symbol names are the platform symbol names.
QString title(JunkCategory category);
QString symbolName(JunkCategory category);
QString title(Risk risk);

// What a search saw of a file: its identity, length and modification time (milliseconds).
struct FileFingerprint
{
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    std::optional<QDateTime> modified;

    bool operator==(const FileFingerprint &) const = default;
};

// One file or folder that a scan or a feature found and that may be cleaned.
// `url` is the absolute path of the location.
struct JunkItem
{
    QUuid id;
    QString url;
    JunkCategory category = JunkCategory::cache;
    QString ruleID;
    QString ruleTitle;
    ItemKind kind = ItemKind::file;
    qint64 allocatedSize = 0;
    std::optional<QDateTime> lastModified;
    Risk risk = Risk::safe;
    QString reason;
    std::optional<QString> consequence;
    std::optional<QString> relatedPath;
    qint64 relatedCount = 0;
    std::optional<QString> displayName;
    std::optional<QString> groupTitle;
    // Duplicate copies: the copy and its kept file as the search saw them.
    std::optional<FileFingerprint> foundAs;
    std::optional<FileFingerprint> relatedFoundAs;
    // Why a clean would always refuse the item (a protected place): it is shown for review
    // only, never selected, and its size is left out of what a clean is said to free.
    std::optional<QString> reviewOnly;

    bool operator==(const JunkItem &other) const = default;

    // The space a clean of the item promises: its allocated size, 0 when review-only.
    qint64 promisedBytes() const { return reviewOnly ? 0 : allocatedSize; }

    // Whether a duplicate copy in one of the user's personal folders may still be offered
    // for removal (touches the disk).
    bool isRemovableDuplicate() const;
};

size_t qHash(const JunkItem &item, size_t seed = 0) noexcept;

// The saturating sum of the items' allocated sizes, review-only ones included: the size of any
// set of rows (totals, chips, lines, sidebar) and of the size order.
qint64 totalAllocatedSize(const QList<JunkItem> &items);
// The saturating sum of what a clean of the items frees (review-only ones count 0).
qint64 totalPromisedBytes(const QList<JunkItem> &items);
