#pragma once

#include "Models/ExtensionPurpose.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One app extension that pluginkit lists, or a GNOME Shell extension (GnomeShellExtensions).
struct AppExtension
{
    QString id;          // the bundle identifier as pluginkit prints it; a shell extension's uuid
    QString name;        // the .appex file name without its ".appex" suffix
    QString hostApp;     // the enclosing .app file name without its ".app" suffix, else "—"
    QString version;     // as pluginkit prints it in parentheses
    QString path;        // the .appex bundle; a shell extension's folder
    QString description; // a shell extension's own; empty for pluginkit's
    bool enabled = true;
    ExtensionPurpose purpose = ExtensionPurpose::other;

    bool operator==(const AppExtension &) const = default;
};

// The extensions of one purpose, in list order.
struct ExtensionGroup
{
    ExtensionPurpose purpose = ExtensionPurpose::other;
    QList<AppExtension> items;

    bool operator==(const ExtensionGroup &) const = default;
};

// Listing and switching app extensions through pluginkit (argv only, through the one process
// runner). The runs block their thread: call them off the main thread.
namespace AppExtensions {

struct Setup
{
    QString tool = QStringLiteral("/usr/bin/pluginkit");
    QString home; // empty: the account's real home folder
    double timeoutSeconds = 10;
    // Output beyond this is dropped; a tool that keeps writing is stopped at the time-out.
    qint64 maximumOutputBytes = 4 * 1024 * 1024;
};

// How one run of the tool ended.
struct ToolRun
{
    enum class Outcome { output, missing, failed };
    Outcome outcome = Outcome::failed;
    QString text; // stdout then stderr, valid UTF-8; only with `output`
};

struct Listing
{
    QList<AppExtension> items; // sorted
    bool toolMissing = false;  // no tool is there: nothing could be asked
    // What could not be found: tool paths, the shell's settings schema.
    QStringList missing;
    // GNOME Shell runs no user extension at all (disable-user-extensions).
    bool userExtensionsDisabled = false;
};

// Runs the tool with `arguments`: `output` when it exited with 0 within the time-out and
// printed valid UTF-8; `missing` when it is not there; `failed` otherwise.
ToolRun run(const Setup &setup, const QStringList &arguments);

// "-m", "-A", "-v"; the items of the two application folders, sorted. An empty list when
// the tool fails.
Listing list(const Setup &setup);

// "-e", "use" or "ignore", "-i", the identifier; true when the tool answered.
bool setEnabled(const Setup &setup, const QString &identifier, bool enabled);

// The lines of a listing kept (in output order, unsorted): a state mark, the identifier with
// its version in parentheses, then tab-separated fields of which the last is the bundle path,
// inside /Applications or home/Applications and not below /System; a path with "." or ".."
// components is not kept.
QList<AppExtension> parseListing(const QString &output, const QString &home);

// From the bundle's Contents/Info.plist: NSExtension / NSExtensionPointIdentifier.
ExtensionPurpose purposeOfBundle(const QString &path);

// By host name, then name (the user's locale, case ignored); a stable sort, so equal keys
// keep their order.
void sort(QList<AppExtension> &items);

// Items whose name, host, identifier, version, path or purpose title contains the trimmed
// query (case ignored); all of them for a blank query.
QList<AppExtension> filtered(const QList<AppExtension> &items, const QString &query);

// One group per purpose with items, in the purposes' order; items keep their order.
QList<ExtensionGroup> groups(const QList<AppExtension> &items);

} // namespace AppExtensions
