/*
 * Lists attachment files below the mail download folders, sorts them into kinds by extension, and
 * moves chosen ones to the Trash. The scan records each file's path, cleaned source folder and
 * identity; the move uses these later to confirm that the path still leads to the same file. Each
 * move is tied to a journal record, and each item ends in one record, moved or failed. Kinds are
 * worked out from the path alone and play no part in scanning or moving.
 */
#include "Services/MailAttachments.h"

#include "Foundation/Localization.h"
#include "Platform/FolderWalker.h"
#include "Platform/Paths.h"
#include "Services/ErrorText.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>

namespace MailAttachments {

namespace {

// Takes what follows the last dot: "a.tar.GZ" gives "gz". A name without a dot, or one ending in a
// dot, gives an empty string, which no kind but "other" and "all" accepts.
QString extensionOf(const QString &path)
{
    const QString name = Paths::lastComponent(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1).toLower();
}

// The MIME type registered for the extension; nothing when none is.
std::optional<QMimeType> typeOf(const QString &extension)
{
    if (extension.isEmpty())
        return std::nullopt;
    static const QMimeDatabase database;
    // The made-up name "x.pdf" is enough because matching goes by extension only, so the
    // attachment itself is never opened. The default type means the database knows nothing about
    // the extension.
    const QMimeType type = database.mimeTypeForFile(QStringLiteral("x.") + extension, QMimeDatabase::MatchExtension);
    if (!type.isValid() || type.isDefault())
        return std::nullopt;
    return type;
}

// Follows parent types as well as the type's own name, so a type derived from text/plain counts as
// text/plain.
bool inheritsAny(const QMimeType &type, std::initializer_list<const char *> names)
{
    return std::any_of(names.begin(), names.end(),
                       [&](const char *name) { return type.inherits(QString::fromLatin1(name)); });
}

bool isImage(const QString &extension)
{
    const auto type = typeOf(extension);
    return type && type->name().startsWith(QLatin1String("image/"));
}

bool isDocument(const QString &extension)
{
    if (const auto type = typeOf(extension)) {
        if (inheritsAny(*type, {"application/pdf", "text/plain", "application/vnd.oasis.opendocument.spreadsheet",
                                "application/vnd.ms-excel",
                                "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
                                "application/vnd.oasis.opendocument.presentation", "application/vnd.ms-powerpoint",
                                "application/vnd.openxmlformats-officedocument.presentationml.presentation"}))
            return true;
    }
    // Also reached when the type is known but not accepted above: word-processing types are absent
    // from that list, so "docx" is recognised here.
    static const QSet<QString> listed = {"doc", "docx", "pages", "rtf", "rtfd", "xls", "xlsx",
                                         "ppt", "pptx", "key",   "csv", "md",   "epub"};
    return listed.contains(extension);
}

bool isArchive(const QString &extension)
{
    if (const auto type = typeOf(extension)) {
        if (inheritsAny(*type, {"application/zip", "application/x-7z-compressed", "application/vnd.rar",
                                "application/x-rar", "application/x-tar", "application/gzip", "application/x-bzip2",
                                "application/x-xz", "application/x-compressed-tar", "application/x-bzip-compressed-tar",
                                "application/x-xz-compressed-tar", "application/zstd", "application/x-lzma",
                                "application/x-cpio", "application/x-archive"}))
            return true;
    }
    static const QSet<QString> listed = {"zip", "rar", "7z", "tar", "gz", "bz2", "xz", "tgz"};
    return listed.contains(extension);
}

// The result has no trailing slash except for the root itself. The prefix test in recheck relies
// on this, as it adds its own slash.
QString cleanFolder(const QString &folder)
{
    QString clean = QDir::cleanPath(folder);
    while (clean.size() > 1 && clean.endsWith(QLatin1Char('/')))
        clean.chop(1);
    return clean;
}

} // namespace

QList<Source> defaultSources(const QString &home)
{
    const QString base = cleanFolder(home);
    return {
        {QStringLiteral("Apple Mail"),
         base + QStringLiteral("/Library/Containers/com.apple.mail/Data/Library/Mail Downloads")},
        {QStringLiteral("Mail Downloads（旧版）"), base + QStringLiteral("/Library/Mail Downloads")},
    };
}

// The limit is shared by all sources and applies in walk order, before sorting by size. With a
// limit of 3 and two files in the first source, the second source can add only one.
ScanResult scan(const QList<Source> &sources, int limit, const std::function<bool()> &cancelled)
{
    ScanResult result;
    for (const Source &source : sources) {
        if (int(result.items.size()) >= limit)
            break;
        const QString folder = cleanFolder(source.folder);
        const auto status = FileStat::info(folder);
        // A missing folder is passed over here, so that a failed open below can be reported as a
        // permission problem.
        if (!status || !status->isDirectory())
            continue;
        FolderWalker::Options options;
        // A fixed name order makes repeated scans reach the limit at the same files and keeps
        // equal sizes in a steady order.
        options.sortByName = true;
        FolderWalker walker(folder, options);
        if (!walker.open()) {
            result.permissionLimited = true;
            continue;
        }
        walker.walk([&](const FolderWalker::Entry &entry) {
            // Stopping ends only this source's walk, and the outer loop goes on. While the
            // callback still answers true, the next walk stops at its first entry; items already
            // found are sorted and returned.
            if (int(result.items.size()) >= limit || (cancelled && cancelled()))
                return FolderWalker::Action::stop;
            // Tested before the directory check, so hidden folders are not entered either.
            if (entry.nameBytes().startsWith('.'))
                return FolderWalker::Action::next;
            const auto type = entry.type();
            if (type == FolderWalker::Type::directory)
                return FolderWalker::Action::enter;
            if (type != FolderWalker::Type::regular)
                return FolderWalker::Action::next;
            const struct stat *st = entry.status();
            if (!st)
                return FolderWalker::Action::next;
            const FileStat::Info info = FileStat::fromStat(*st);
            // Allocated space is counted, not length, so a file occupying no blocks is left out.
            if (info.allocatedSize <= 0)
                return FolderWalker::Action::next;
            Item item;
            item.id = QUuid::createUuid();
            item.path = entry.path();
            item.bytes = info.allocatedSize;
            if (info.modificationDate.isValid())
                item.modified = info.modificationDate;
            item.source = source.title;
            // The cleaned form is stored, since entry paths are later compared with it as a
            // prefix.
            item.sourceFolder = folder;
            item.identity = info.identity;
            result.items.append(item);
            return FolderWalker::Action::next;
        });
    }
    // A stable sort keeps ties in walk order: sizes 4096 (a), 8192 (b), 4096 (c) become b, a, c.
    std::stable_sort(result.items.begin(), result.items.end(),
                     [](const Item &a, const Item &b) { return a.bytes > b.bytes; });
    return result;
}

bool matches(MailAttachmentKind kind, const QString &path)
{
    if (kind == MailAttachmentKind::all)
        return true;
    const QString extension = extensionOf(path);
    switch (kind) {
    case MailAttachmentKind::image:
        return isImage(extension);
    case MailAttachmentKind::document:
        return isDocument(extension);
    case MailAttachmentKind::archive:
        return isArchive(extension);
    case MailAttachmentKind::other:
        // Defined as the remainder, so a change to any of the three tests above also changes what
        // lands here.
        return !isImage(extension) && !isDocument(extension) && !isArchive(extension);
    case MailAttachmentKind::all:
        break;
    }
    return true;
}

MailAttachmentKind kindOf(const QString &path)
{
    // Order decides when kinds overlap. The shared MIME database derives "docx" from
    // application/zip, so it matches both document and archive; asking for document first keeps it
    // out of the archives.
    for (const MailAttachmentKind kind :
         {MailAttachmentKind::image, MailAttachmentKind::document, MailAttachmentKind::archive}) {
        if (matches(kind, path))
            return kind;
    }
    return MailAttachmentKind::other;
}

QString title(MailAttachmentKind kind)
{
    switch (kind) {
    case MailAttachmentKind::all:
        return localizedText(QStringLiteral("全部"));
    case MailAttachmentKind::image:
        return localizedText(QStringLiteral("图片"));
    case MailAttachmentKind::document:
        return localizedText(QStringLiteral("文档"));
    case MailAttachmentKind::archive:
        return localizedText(QStringLiteral("压缩包"));
    case MailAttachmentKind::other:
        return localizedText(QStringLiteral("其他"));
    }
    return {};
}

// Checks the path as text first, then the file on disk. The error tells which failed: EPERM for
// the path, ENOENT when no status can be read, ESTALE when something else now sits there.
std::optional<PlatformError> recheck(const Item &item)
{
    const QString folder = cleanFolder(item.sourceFolder);
    const QString path = QDir::cleanPath(item.path);
    // The added slash keeps "/m/Mail Downloads2/a" from passing as a child of "/m/Mail Downloads".
    // Cleaning resolves "..", and the last comparison refuses a path that cleaning changed.
    if (folder.isEmpty() || !path.startsWith(folder + QLatin1Char('/')) || path != item.path)
        return PlatformError::posix(EPERM);
    const auto status = FileStat::info(path);
    if (!status)
        return PlatformError::posix(ENOENT);
    // A new file saved under the same name has another identity, so it is not moved in place of
    // the one listed.
    if (!status->isRegularFile() || status->identity != item.identity)
        return PlatformError::posix(ESTALE);
    return std::nullopt;
}

QList<CleanRecord> moveToTrash(const QList<Item> &items, const Trash &trash,
                               const std::function<void(int done, int total)> &progress, CleanJournal &journal)
{
    QList<CleanRecord> records;
    const int total = int(items.size());
    for (const Item &item : items) {
        CleanRecord record;
        record.id = QUuid::createUuid();
        record.originalPath = item.path;
        record.size = item.bytes;
        record.ruleID = QString::fromLatin1(ruleID);
        record.category = JunkCategory::mail;
        record.ruleTitle = QStringLiteral("邮件附件");
        record.displayName = Paths::lastComponent(item.path);
        // Asked again for each item, so a journal failure midway fails the remaining items without
        // touching them, and they still get records.
        std::optional<PlatformError> failure = journal.writeError();
        if (!failure)
            failure = recheck(item);
        if (!failure) {
            TrashMoveGuard guard;
            // Carries the identity seen by the scan into the move, because the file could change
            // between the recheck and the move.
            guard.expected = TrashMoveGuard::Identity{item.identity.device, item.identity.inode};
            // The journal passes its own guard to the callback, and that one, not the local guard,
            // must go to the Trash call.
            const auto moved =
                CleanJournal::moveWrittenAhead(journal, record, guard, [&](const TrashMoveGuard &written) {
                    return trash.moveToTrash(item.path, written);
                });
            if (moved) {
                record.state = CleanRecord::State::trashed;
                record.trashedPath = *moved;
            } else {
                failure = moved.error();
            }
        }
        // Journal errors, failed rechecks and failed moves all meet here, leaving one place that
        // sets the failed state.
        if (failure) {
            record.state = CleanRecord::State::failed;
            record.failureReason = diagnosticErrorText(*failure);
        }
        // Must follow the state changes above, as the record is handed over with its final
        // outcome, failures included.
        CleanJournal::finish(journal, record);
        records.append(record);
        // Failed items count as done too, so the last call reports total of total.
        if (progress)
            progress(int(records.size()), total);
    }
    return records;
}

} // namespace MailAttachments
