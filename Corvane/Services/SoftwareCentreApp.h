#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The desktop's software centre, where one application's page can be opened: GNOME Software
// (`gnome-software --details=ID`), found by its desktop entry.
namespace SoftwareCentreApp {

// The program of the first visible "org.gnome.Software" application entry in
// `applicationFolders` (its TryExec, else the first word of its Exec, looked up with
// `findExecutable` when it is not a full path); nothing when there is none or its program is
// not gnome-software.
std::optional<QString> find(const QStringList &applicationFolders,
                            const std::function<QString(const QString &name)> &findExecutable);

// The same for this session: the XDG data folders' "applications" folders and PATH.
std::optional<QString> findInstalled();

using Launcher = std::function<bool(const QString &executable, const QStringList &arguments)>;

// Starts `program --details=ID` through `launcher`; false for an id that FlatpakUpdates
// refuses or when it could not start.
bool openDetails(const QString &program, const QString &appId, const Launcher &launcher);

} // namespace SoftwareCentreApp
