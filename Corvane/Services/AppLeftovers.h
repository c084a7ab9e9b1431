#pragma once

#include "Platform/FileStat.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <array>
#include <functional>

// What an application left under the user's Library folder, found by its bundle identifier
// at eleven fixed places (never by pattern).
struct AppLeftover
{
    QUuid id; // new with every search
    QString path;
    qint64 bytes = 0; // allocated size, always above 0
    QString kind;     // the target's label, a text key
    bool selected = false;
    FileStat::Identity identity; // as found (not followed), checked again before it moves

    bool operator==(const AppLeftover &) const = default;
};

// Blocking (folder walks): run it off the main thread.
namespace AppLeftovers {

struct Target
{
    const char *folder; // below the home folder
    const char *suffix; // after the identifier
    const char *kind;   // label, a text key
};

// Folder names in ~/.config, ~/.cache and ~/.local/share that the desktop and its services
// share ("pulse", "autostart", "systemd", "keyrings", …), case-folded: never an app's by name.
const QSet<QString> &sharedFolderNames();

// The places searched, in order.
const std::array<Target, 11> &targets();

// Whether an identifier can stand as one path component: not empty, not "." or "..", and
// without "/" or NUL.
bool isUsableIdentifier(const QString &bundleID);

// The leftovers of the application with this identifier under `home`, largest first (equal
// sizes in target order), all unticked. Each place is examined without following a link:
// a link (at the place or in a folder on the way below the home folder) is never offered or
// sized; a folder counts the allocated bytes of its files, anything else its own; empty
// ones are not offered, nor anything the junk clean's PathProtector refuses. Nothing for an unusable identifier.
// `isCancelled` (may be empty) stops the search with an empty result.
QList<AppLeftover> find(const QString &home, const QString &bundleID, const std::function<bool()> &isCancelled = {});

// A Flatpak's leftovers: the places above under its id, and its sandbox home
// `home`/.var/app/ID ("容器"). Nothing for an id that is not a valid Flatpak id.
QList<AppLeftover> findFlatpak(const QString &home, const QString &appID,
                               const std::function<bool()> &isCancelled = {});

// What an application without an identifier left, found by name.
struct NameSearch
{
    QSet<QString> names;        // case-folded (AppImages::ownNames)
    QSet<QString> claimed;      // case-folded names other applications or running processes go by
    QString desktopEntry;       // the application's own entry below the home folder; may be empty
    bool includesIcons = false; // the claimed names are known, so the entry's icons may be offered
};

// Entries of `home`/.config ("偏好设置"), .cache ("缓存") and .local/share ("应用数据") whose
// name, case ignored, is one of the names and none of the claimed or shared ones; the desktop entry
// ("桌面入口") when it lies in `home`/.local/share/applications; and the icons its Icon key
// names in `home`/.local/share/icons (hicolor/SIZE/apps/ICON.png|svg|svgz|xpm, ICON.png|svg)
// ("图标") unless another application claims that name. Examined like find(): links are never
// offered, empty ones neither; largest first.
QList<AppLeftover> findByName(const QString &home, const NameSearch &search,
                              const std::function<bool()> &isCancelled = {});

// The names other applications go by (AppImages::claimedNames over the applications folders
// of `home`'s XDG data folders and Flatpak's exports, `ownEntry` left out) and the names and
// executable file names of the user's running processes, case-folded. Nothing when the process
// table cannot be read (then no folder is offered by name).
std::optional<QSet<QString>> namesInUse(const QString &home, const QString &ownEntry,
                                        const QString &procRoot = QStringLiteral("/proc"));

// The sum of the ticked rows' sizes (saturating).
qint64 selectedBytes(const QList<AppLeftover> &leftovers);

} // namespace AppLeftovers
