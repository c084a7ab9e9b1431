#pragma once

#include "Foundation/Expected.h"
#include "Models/CleanRecord.h"
#include "Platform/PlatformError.h"
#include "Platform/ProcessTable.h"
#include "Platform/Trash.h"
#include "Services/AppInventory.h"
#include "Services/AppLeftovers.h"
#include "Services/CleanJournal.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// The pieces of one application uninstall: the moves to the Trash as the user, the history
// records and the texts of the outcome. The model strings them together (the bundle first,
// through the privileged daemon after a permission refusal, then the ticked leftovers) and
// records one operation.
namespace AppUninstall {

inline constexpr const char *ruleID = "app.uninstall";

// Moves one item to the Trash as the user when it is still the entry that was found
// (device and inode, not followed); otherwise nothing moves and the move fails with ESTALE.
// Blocking.
Expected<QString, PlatformError> moveToTrash(const QString &path, const FileStat::Identity &identity,
                                             const Trash &trash);
// The same with the Trash's hooks (the expected identity is set here).
Expected<QString, PlatformError> moveToTrash(const QString &path, const FileStat::Identity &identity,
                                             const Trash &trash, const TrashMoveGuard &hooks);

// One move as the user with the Trash's hooks, as moveToTrash above does it (tests and the
// model replace it). Blocking.
using Move = std::function<Expected<QString, PlatformError>(const QString &path, const FileStat::Identity &identity,
                                                            const TrashMoveGuard &hooks)>;

// Records (fresh ids, rule "app.uninstall").
CleanRecord appMoved(const InstalledApp &app, const std::optional<QString> &trashedPath);
// The bundle's record before it moves, and the same record once it is in the Trash at
// `trashedPath`.
CleanRecord appIntent(const InstalledApp &app);
CleanRecord appMoved(const CleanRecord &intent, const QString &trashedPath);
CleanRecord appNotMoved(const InstalledApp &app, const QString &failureReason);
// A Flatpak removed by flatpak itself: state removed, nothing in the Trash to put back.
CleanRecord appRemoved(const InstalledApp &app);
CleanRecord leftoverMoved(const AppLeftover &leftover, const std::optional<QString> &trashedPath);
CleanRecord leftoverNotMoved(const AppLeftover &leftover, const PlatformError &error);

// Moves the leftovers in order as the user; one record each. Blocking.
QList<CleanRecord> moveLeftovers(const QList<AppLeftover> &leftovers, const Trash &trash, CleanJournal &journal);
// The same through `move`, each record written ahead to the journal (see CleanJournal); once
// the journal cannot be written nothing more moves.
QList<CleanRecord> moveLeftovers(const QList<AppLeftover> &leftovers, const Move &move, CleanJournal &journal);
// The bundle's move through `move`, written ahead: its record when it moved, else the error.
Expected<CleanRecord, PlatformError> moveApp(const InstalledApp &app, const Move &move, CleanJournal &journal);

// A Flatpak ref's removal through libflatpak, written ahead: its intent, the transaction, then
// its outcome (removed). Refused before anything runs with EBUSY while `isRunning` says yes or
// cannot tell, or while another journal beside `journal` holds an unsettled removal of the same
// ref. When the transaction fails or its helper dies, whether the ref is still installed
// decides: gone, it was removed; still there, the error (nothing recorded as removed); not
// known, an error that isUnsettled() tells: the intent stays in the journal for the recovery, and
// nothing may be recorded or discarded. `home` places the user installation. Blocking.
Expected<CleanRecord, PlatformError> removeFlatpak(const InstalledApp &app, const Flatpak::Environment &flatpak,
                                                   CleanJournal &journal,
                                                   const std::function<std::optional<bool>()> &isRunning,
                                                   const QString &home);
// The removal's outcome is not known yet (see removeFlatpak).
bool isUnsettled(const PlatformError &error);

// The user's processes; nothing when the table cannot be read.
using Processes = std::function<std::optional<QList<ProcessInfo>>()>;

// The recovery's answer for a Flatpak removal cut off before its outcome (see CleanJournal):
// removed when libflatpak no longer lists the ref in that installation, failed with the reason
// when it still does; not known while a removal of it still runs among the user's processes
// (the helper goes on after the program is killed), while those cannot be read, or while
// libflatpak cannot answer (fails or hangs). `processes` empty: /proc. Blocking.
CleanJournal::RemovalCheck flatpakRemovalCheck(const Flatpak::Environment &flatpak, const QString &home,
                                               const Processes &processes = {});

// One operation over the records in order; `bytes` sums the trashed and removed ones (saturating). Its
// id is `id` (a journal's) when given, else a fresh one.
CleanOperation makeOperation(const QList<CleanRecord> &records, const QDateTime &date = QDateTime::currentDateTimeUtc(),
                             const QUuid &id = {});

// "已移入废纸篓 %lld 项 · %@", with "，%lld 项失败" when some failed (looked up). An operation
// whose application was removed (a Flatpak) starts with "已卸载 %@。" and names its moves only
// when there were some.
QString resultMessage(const CleanOperation &operation);

// What a failed move of the bundle means.
struct Failure
{
    bool cancelled = false;
    bool requiresRetry = false;        // the next uninstall goes through the privileged daemon (bundles only)
    QString message;                   // the result line (looked up)
    std::optional<CleanRecord> record; // none for a cancellation
};
Failure failure(const InstalledApp &app, const PlatformError &error, bool authorized);

// The refusals before anything moves (looked up).
QString runningMessage();
QString changedMessage(const QString &appName);

} // namespace AppUninstall
