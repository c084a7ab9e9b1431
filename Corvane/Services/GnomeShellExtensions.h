#pragma once

// GNOME Shell extensions, the app extensions of this desktop:
//
//   folders      EXTENSIONS/UUID/metadata.json in the user's and the system's data folders
//                ($XDG_DATA_HOME, then $XDG_DATA_DIRS, each + "/gnome-shell/extensions"); a
//                uuid found in an earlier folder hides the same uuid in a later one
//   state        `gsettings get org.gnome.shell enabled-extensions`, `disabled-extensions`
//                and `disable-user-extensions`: on when enabled, not disabled, and user
//                extensions are not switched off as a whole
//   switching    `gnome-extensions enable|disable UUID` (argv), then the state read again
//
// A uuid reaches an argument list or a path only when validUuid accepts it. Every call that
// runs a tool blocks: call it off the UI thread.

#include "Services/AppExtensions.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace GnomeShellExtensions {

struct Environment
{
    QString gsettingsPath;       // empty: not installed
    QString gnomeExtensionsPath; // empty: not installed
    QStringList folders;         // extension folders, in the order they count
    double timeoutSeconds = 10;

    // The tools as found on PATH and the XDG data folders of `home` (empty: the real home).
    static Environment installed(const QString &home = {});
};

// The shell's switches as gsettings reports them.
struct ShellState
{
    QStringList enabled;
    QStringList disabled;
    bool userExtensionsDisabled = false;

    bool isOn(const QString &uuid) const;
};

struct Listing
{
    QList<AppExtension> items; // sorted like AppExtensions::sort
    // What could not be found or read ("gnome-extensions", "gsettings", "org.gnome.shell");
    // with any of them nothing is listed.
    QStringList missing;
    bool userExtensionsDisabled = false;
};

// Not empty, at most 255 characters, no "/", no ".." anywhere, no leading "-", no control
// characters or white space, not ".".
bool validUuid(const QString &uuid);

// A GVariant string array as gsettings prints it ("['a@b', 'c@d']", "@as []"), strings with
// GLib's escapes; an entry with an escape GLib never prints is left out, the rest stay. Nothing
// for anything else.
std::optional<QStringList> parseStringArray(const QString &text);

// "true" or "false" with white space around; nothing for anything else.
std::optional<bool> parseBoolean(const QString &text);

// The extension in FOLDER/NAME: its metadata.json must be a JSON object whose "uuid" equals
// NAME (and validUuid accepts it). Name falls back to the uuid; version is "version-name",
// else the number "version", else "—". Control characters in shown texts become spaces.
std::optional<AppExtension> readExtension(const QString &folder, const QString &name);

// The extensions of `folders`, unsorted, each with `state` applied.
QList<AppExtension> scanFolders(const QStringList &folders, const ShellState &state);

// The three keys through gsettings; nothing when a run fails or its output cannot be read.
std::optional<ShellState> readState(const Environment &environment);

Listing list(const Environment &environment);

// Runs `gnome-extensions enable|disable UUID`; true when it answered with status 0 and the
// state read again afterwards shows the extension as asked.
bool setEnabled(const Environment &environment, const QString &uuid, bool enabled);

} // namespace GnomeShellExtensions
