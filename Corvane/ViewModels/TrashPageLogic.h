#pragma once

#include "Services/TrashStore.h"
#include "Services/UninstallAuthorizationClient.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <optional>

// The Trash page's decisions and texts, apart from QML so tables of cases can test them:
// which main section shows, the confirmations, the action bar and message slot, the list's
// row texts and file symbols.
namespace TrashPage {

// What the page reads of its model at one moment.
struct PageState
{
    bool scansOnAppear = true;
    bool isScanning = false;
    bool hasScanned = false;
    bool isWorking = false;
    bool permissionLimited = false;
    bool lastMessageIsError = false;
    qsizetype itemCount = 0;
    qsizetype selectionCount = 0; // ids in the selection
    qsizetype selectedCount = 0;  // listed entries whose id is selected
    qint64 selectedBytes = 0;
    bool selectionMatchesPending = false;
    bool privilegedAvailable = true; // the privileged daemon is installed and trusted
    bool systemdRunning = true;      // systemd, whose socket units start the daemon, runs
    int deletionDone = 0;            // entries finished in the running deletion
    int deletionCount = 0;           // entries in it; 0 when none runs

    bool operator==(const PageState &) const = default;
};

bool isBusy(const PageState &state);
// A first listing (or one of an empty list) shows the loading panel; a re-scan of a listed
// Trash keeps the list.
bool showsLoading(const PageState &state);

enum class MainSection { loading, permission, list, empty };
MainSection mainSection(const PageState &state);

// The selection summary and the two buttons of the action bar.
struct ActionBar
{
    QString figure; // byte count of the selection, or "待读取"
    QString line;
    bool showsAuthorize = false; // "授权并继续删除" instead of the delete-selection button
    bool authorizeEnabled = false;
    bool deleteEnabled = false;
    bool emptyEnabled = false;

    bool operator==(const ActionBar &) const = default;
};
ActionBar actionBar(const PageState &state);

// True when the pending entries and the selected ones are the same set of standardized
// paths (order and duplicates aside); false without pending entries.
bool selectionMatchesPendingAuthorization(const QStringList &pendingPaths, const QStringList &selectedPaths);

// The confirmation before a permanent deletion; emptying wins over deleting the selection.
struct Confirmation
{
    QString title;
    QString message;
    QString confirmTitle;

    bool operator==(const Confirmation &) const = default;
};
Confirmation confirmation(bool emptyAll, qsizetype itemCount, qsizetype selectedCount, qint64 selectedBytes);

// "%lld 项需要管理员权限".
QString authorizationNoticeTitle(qsizetype pendingCount);
// The line under the notice: the offer to authorize, or, without the privileged daemon,
// how to enable it on this system (its units and the systemctl command).
QString authorizationNoticeDetail(bool privilegedAvailable, bool systemdRunning = true);
// "%lld 项", the count under the summary card's figure.
QString itemCountText(qsizetype count);

// The symbol of one Trash entry: "folder.fill" for a folder, else by the last extension of
// its name, in lower case.
QString fileSymbol(const QString &path, bool isDirectory);
// "文件夹" or "文件".
QString kindText(bool isDirectory);
// The row's size: its bytes, or "无法读取" for a folder that cannot be read. A folder with a
// part that could not be read shows what was counted as a lower bound ("至少 …"), or
// "无法读取" when nothing was.
QString sizeText(qint64 bytes, bool isUnreadable, bool isPartial = false);
// The row's dates: abbreviated month and day (with the year when it is not the year of
// `now`), and the same with the time of day; "—" for an absent date in the long form, empty
// in the short one.
QString shortModifiedText(const QDateTime &modified, const QTimeZone &zone = QTimeZone::systemTimeZone(),
                          const std::optional<QString> &language = std::nullopt,
                          const QDateTime &now = QDateTime::currentDateTimeUtc());
QString longModifiedText(const QDateTime &modified, const QTimeZone &zone = QTimeZone::systemTimeZone(),
                         const std::optional<QString> &language = std::nullopt,
                         const QDateTime &now = QDateTime::currentDateTimeUtc());
// The last path component.
QString entryName(const QString &path);
// Per item, what tells it apart from the other items the user knows by the same name (a name
// trashed twice): "删除于 …" with when it was trashed, and, where that is the same for two of
// them or unknown, the stored name, which the folder holds once. Empty for a name of its own.
QStringList nameDetails(const QList<TrashItem> &items, const QTimeZone &zone = QTimeZone::systemTimeZone(),
                        const std::optional<QString> &language = std::nullopt,
                        const QDateTime &now = QDateTime::currentDateTimeUtc());

// The wide list layout from this page width on.
inline constexpr double wideLayoutWidth = 700;

} // namespace TrashPage
