#pragma once

// The local copies of Mail attachments: the two download folders of Mail, the walk that
// lists the attachment files in them, their kinds, and their move to the Trash.
//
// The folders are macOS's ("Library/Containers/com.apple.mail/Data/Library/Mail Downloads",
// "Library/Mail Downloads" below the home folder); on Linux they are normally absent and
// nothing is listed.
//
// Everything here that touches files blocks: call it off the UI thread.

#include "Models/CleanRecord.h"
#include "Services/CleanJournal.h"
#include "Platform/FileStat.h"
#include "Platform/Trash.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

enum class MailAttachmentKind { all, image, document, archive, other };

namespace MailAttachments {

inline constexpr const char *ruleID = "mail.attachments";
// The walk stops after this many files.
inline constexpr int itemLimit = 1500;

struct Source
{
    QString title; // shown as is
    QString folder;
};

// "Apple Mail" and "Mail Downloads（旧版）" below `home`, in this order.
QList<Source> defaultSources(const QString &home);

// One attachment file as the walk found it.
struct Item
{
    QUuid id;
    QString path;
    qint64 bytes = 0; // allocated, above 0
    std::optional<QDateTime> modified;
    QString source;       // the source's title
    QString sourceFolder; // the folder it was found below
    FileStat::Identity identity;

    bool operator==(const Item &) const = default;
};

struct ScanResult
{
    QList<Item> items;              // largest first; equal sizes in the walk's order
    bool permissionLimited = false; // a source folder exists but cannot be read
};

// Walks the sources in order, without following links and without hidden entries (a name
// starting with "."), and lists regular files with allocated space, at most `limit` in all.
// A missing source is skipped; an unreadable one sets permissionLimited. `cancelled` is
// asked before each entry.
ScanResult scan(const QList<Source> &sources, int limit = itemLimit, const std::function<bool()> &cancelled = {});

// The kind filter: `all` matches everything; a file may be an image and a document at
// once; `other` only holds files that are neither image, document nor archive. Decided from
// the lower-cased extension through the shared MIME database, with the fixed document and
// archive extension lists as a fallback.
bool matches(MailAttachmentKind kind, const QString &path);
// The first of image, document, archive that matches; other when none does.
MailAttachmentKind kindOf(const QString &path);
// "全部", "图片", "文档", "压缩包", "其他" (looked up).
QString title(MailAttachmentKind kind);

// Why an item is not moved: it is no longer the regular file the walk found, or it is not
// below its download folder. Nothing when it may move. Checked right before each move; the
// move itself refuses a link on the way.
std::optional<PlatformError> recheck(const Item &item);

// Moves the items to the Trash one after another (each re-checked right before its move),
// reporting each finished one to `progress` (done, total); one record each. With a journal
// each record reaches it ahead of its move (see CleanJournal); once the journal cannot be
// written, nothing more moves.
QList<CleanRecord> moveToTrash(const QList<Item> &items, const Trash &trash,
                               const std::function<void(int done, int total)> &progress, CleanJournal &journal);

} // namespace MailAttachments
