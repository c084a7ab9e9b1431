#pragma once

// Flatpak applications with an update waiting, per installation (`--user`, `--system`):
//
//   installed   `flatpak list --user|--system --app --columns=application,name,version`
//   waiting     `flatpak remote-ls --user|--system --updates --app --columns=application,version`
//
// Both print one tab-separated line per application. An id that Flatpak::isValidAppID refuses is not
// taken (it never reaches an argument list or a command shown to copy). Every call that runs
// the tool blocks: call it off the UI thread.

#include <QList>
#include <QString>
#include <QStringList>

namespace FlatpakUpdates {

struct Environment
{
    QString flatpakPath; // empty: Flatpak is not installed
    // remote-ls asks the remotes over the network.
    double timeoutSeconds = 60;

    // flatpak as found on PATH.
    static Environment installed();
};

struct App
{
    QString id;
    QString name;    // the id when Flatpak gives none
    QString version; // empty when Flatpak gives none
    bool system = false;

    bool operator==(const App &) const = default;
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
    QList<Update> updates; // user installation first, each in Flatpak's order
    qint64 installedApps = 0;
    bool flatpakMissing = false;
    // Installations ("--user", "--system") whose apps or updates could not be read.
    QStringList unreadable;
};

// The lines of `flatpak list … --columns=application,name,version` (fewer columns are
// allowed; a header or a line with a refused id is skipped). Control characters in names and
// versions become spaces.
QList<App> parseApps(const QString &output, bool system);

// Installed apps with a waiting update, in `waiting`'s order; an update for an app that is
// not listed as installed keeps its id as name.
QList<Update> join(const QList<App> &installed, const QList<App> &waiting);

// "flatpak update --user ID" (or --system).
QString updateCommand(const Update &update);

// Both installations; nothing is asked when flatpak is missing.
Result check(const Environment &environment);

} // namespace FlatpakUpdates
