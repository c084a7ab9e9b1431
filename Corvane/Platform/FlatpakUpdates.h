#pragma once

// Flatpak applications with an update waiting, per installation (user, system):
//
//   installed   `corvane-flatpak list`      typed refs with name and version (see Flatpak.h)
//   waiting     `corvane-flatpak updates`   typed refs with an update in their remote, and the
//                                           remotes that could not be asked
//   versions    `flatpak remote-ls --user|--system --updates --app --columns=ref,version REMOTE`
//               libflatpak gives no remote version; the tool prints the remote's AppStream
//               version raw after the ref, one line per ref. Such a version is taken only when
//               the lines name exactly the waiting refs of that remote, each once: a line break
//               inside a version adds a line and drops every version of that remote. Each
//               remote is asked alone, so one that cannot be reached costs only its own.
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
    // The remotes are asked over the network: the helper names a remote that has not answered
    // within `answerSeconds` and goes on without it, well within `timeoutSeconds`.
    double timeoutSeconds = 60;
    int answerSeconds = 15;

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

// A remote that installed apps came from and that could not be asked for updates: its apps'
// updates are not known.
struct Unreachable
{
    Flatpak::Installation installation = Flatpak::Installation::user;
    QString remote; // control characters shown as spaces, as every text below
    QString url;
    bool answered = false; // false: no answer within `seconds`
    int seconds = 0;
    bool refused = false; // the connection was refused, or the host not found
    QString message;      // libflatpak's words

    bool operator==(const Unreachable &) const = default;
};

struct Result
{
    QList<Update> updates; // user installation first, each in libflatpak's order
    qint64 installedApps = 0;
    bool flatpakMissing = false;
    // Installations ("--user", "--system") whose apps or updates could not be read.
    QStringList unreadable;
    // Remotes that could not be asked, beside the updates the others gave.
    QList<Unreachable> unreachable;
};

// The refs of a `corvane-flatpak updates` answer (invalid ones left out), the remote each
// came from (empty when the answer does not say), the installations it could not read and the
// remotes it could not reach; nothing for an answer that is no such object.
struct Waiting
{
    QList<Flatpak::App> refs;
    QStringList remotes; // one for each ref
    QList<Flatpak::Installation> unreadable;
    QList<Unreachable> unreachable;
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

// A remote name that may stand in an argument list or a command shown to copy: letters,
// digits, ".", "_" and "-", not first.
bool isValidRemoteName(const QString &name);

// "flatpak remote-modify --user --disable NAME" (or --system); empty for a name that may not
// stand in a command.
QString disableCommand(const Unreachable &remote);
// "flatpak remote-modify --user --url=ADDRESS NAME", `address` standing for the new address.
QString urlCommand(const Unreachable &remote, const QString &address);

// Both installations; nothing is asked when the helper is missing.
Result check(const Environment &environment);

} // namespace FlatpakUpdates
