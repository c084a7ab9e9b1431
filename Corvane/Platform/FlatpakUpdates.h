#pragma once

// Flatpak applications with an update waiting, per installation (user, system):
//
//   installed   `corvane-flatpak list`      typed refs with name and version (see Flatpak.h)
//   waiting     `corvane-flatpak updates`   typed refs with an update in their remote
//   versions    `flatpak remote-ls --user|--system --updates --app --columns=ref,version`
//               libflatpak gives no remote version; the tool prints the remote's AppStream
//               version raw after the ref, one line per ref. Such a version is taken only when
//               the lines name exactly the waiting refs, each once: a line break inside a
//               version adds a line and drops every version of that installation.
//
// A ref whose id Flatpak::isValidAppID refuses is not taken (it never reaches an argument list
// or a command shown to copy). Every call that runs a tool blocks: call it off the UI thread.

#include "Platform/Flatpak.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace FlatpakUpdates {

struct Environment
{
    Flatpak::Environment helper; // not installed: Flatpak cannot be read here
    QString flatpakPath;         // empty: no remote versions
    // The remotes are asked over the network.
    double timeoutSeconds = 60;

    // The helper and flatpak as found on PATH.
    static Environment installed();
};

struct Update
{
    QString id;
    QString name;
    QString installedVersion; // empty when unknown
    QString newVersion;       // empty when unknown
    bool system = false;

    bool operator==(const Update &) const = default;
};

struct Result
{
    QList<Update> updates; // user installation first, each in libflatpak's order
    qint64 installedApps = 0;
    bool flatpakMissing = false;
    // Installations ("--user", "--system") whose apps or updates could not be read.
    QStringList unreadable;
};

// The refs of a `corvane-flatpak updates` answer (invalid ones left out) and the installations
// it could not read; nothing for an answer that is no such object.
struct Waiting
{
    QList<Flatpak::App> refs;
    QList<Flatpak::Installation> unreadable;
};
std::optional<Waiting> parseWaiting(const QByteArray &answer);

// The versions of a `remote-ls --columns=ref,version` output by ref text ("app/ID/ARCH/BRANCH"),
// when its lines name exactly `waiting`, each once; empty otherwise. Control characters in a
// version become spaces.
QHash<QString, QString> parseVersions(const QString &output, const QList<Flatpak::App> &waiting);

// The waiting refs with the installed ref's name and version and the remote's version.
QList<Update> join(const QList<Flatpak::App> &installed, const QList<Flatpak::App> &waiting,
                   const QHash<QString, QString> &versions);

// "flatpak update --user ID" (or --system).
QString updateCommand(const Update &update);

// Both installations; nothing is asked when the helper is missing.
Result check(const Environment &environment);

} // namespace FlatpakUpdates
