#pragma once

#include <QByteArrayView>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The system monitor the desktop ships (GNOME System Monitor, KDE's, Xfce's task manager, …),
// found among the installed desktop entries and opened as its own application.
namespace SystemMonitorApp {

struct Entry
{
    QString id;   // the desktop-entry id ("org.gnome.SystemMonitor")
    QString path; // the .desktop file

    bool operator==(const Entry &) const = default;
};

// The keys of a desktop entry's [Desktop Entry] group; later groups, comments and
// localised keys ("Name[de]") are left out.
QMap<QString, QString> desktopEntryKeys(QByteArrayView text);

// The first application entry whose Categories hold both "System" and "Monitor", that is
// neither hidden nor NoDisplay and whose OnlyShowIn / NotShowIn let it show on the running
// desktops (`currentDesktops`, XDG_CURRENT_DESKTOP's parts). An entry made for one of the
// running desktops (OnlyShowIn naming it, or its id naming it) comes first; then the
// folders' order (an id found twice counts where it is first found), then ids in order.
// `applicationFolders` are the XDG "applications" folders; sub-folders form ids with "-".
std::optional<Entry> find(const QStringList &applicationFolders, const QStringList &currentDesktops);

// The same for this session: the applications folders of the XDG data folders and
// XDG_CURRENT_DESKTOP.
std::optional<Entry> findInstalled();

// Starts a program detached; false when it could not start.
using Launcher = std::function<bool(const QString &executable, const QStringList &arguments)>;

// Opens the entry with `gio launch`, detached from this program; false when gio is missing
// or could not start.
bool open(const Entry &entry, const Launcher &launcher, const QString &gioPath = QStringLiteral("/usr/bin/gio"));

} // namespace SystemMonitorApp
